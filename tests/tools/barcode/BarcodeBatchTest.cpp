#include "barcode/BarcodeBatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/ToolTestSupport.h"

namespace corvane_tool {
namespace {

using namespace tool_test;
namespace fs = std::filesystem;

fs::path FreshFolder(const std::string& name) {
  const fs::path folder = fs::path(::testing::TempDir()) / name;
  fs::remove_all(folder);
  return folder;
}

TEST(BarcodeBatch, DrawsEverySymbolOfTheFileAndNamesTheRefusedOnes) {
  const fs::path out = FreshFolder("batch_jsonl");
  const std::string batch =
      WriteTempFile("batch.jsonl",
                    "{\"content\": \"400638133393\", \"type\": \"EAN13\", \"file\": \"label-1\"}\n"
                    "\n"
                    "{\"content\": \"Hola\"}\n"
                    "{\"content\": \"4006381333930\", \"type\": \"EAN13\"}\n"
                    "{\"content\": \"1\", \"file\": \"../escape\"}\n"
                    "{\"type\": \"QR\"}\n"
                    "not json\n");
  const Outcome run = RunCli({"barcode", "--batch", batch, "--out-dir", out.string(), "--type", "QR"});
  EXPECT_EQ(run.code, 2);
  EXPECT_TRUE(fs::is_regular_file(out / "label-1.svg"));
  EXPECT_TRUE(fs::is_regular_file(out / "000003.svg"));  // named by its line
  EXPECT_FALSE(fs::exists(out / "000004.svg"));
  EXPECT_FALSE(fs::exists(out.parent_path() / "escape.svg"));
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2);
  const std::string prefix = "corvane barcode: batch file '" + batch + "': line ";
  EXPECT_EQ(run.err, prefix +
                         "4: Digito de control EAN-13 no valido. (hint: the check digit of 400638133393 is 1, "
                         "not 0; or give the 12 digits alone and the check digit is added)\n" +
                         prefix +
                         "5: \"file\" must be a plain name (letters, digits, '.', '-', '_'; not starting "
                         "with '.')\n" +
                         prefix + "6: the record has no \"content\"\n" + prefix +
                         "7: column 1: syntax error while parsing value - invalid literal\n"
                         "corvane barcode: 2 written, 4 refused\n");
  // The batch's SVG is the single command's.
  EXPECT_EQ(ReadFileBytes((out / "label-1.svg").string()),
            RunCli({"barcode", "--type", "EAN13", "--content", "400638133393", "--svg", "-"}).out);
}

TEST(BarcodeBatch, CsvRecordsAndPngDrawings) {
  const fs::path out = FreshFolder("batch_csv");
  const std::string batch =
      WriteTempFile("batch.csv", "content,type,file\n400638133393,EAN13,a\n\"(01)09501101530003\",GS1-128,b\n");
  const Outcome run = RunCli({"barcode", "--batch", batch, "--out-dir", out.string(), "--format", "png", "--gs1"});
  // --gs1 applies to every record: EAN-13 has no GS1 form.
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(
      run.err.find("line 2: --gs1 needs a type with a GS1 form, EAN128 (GS1-128) or GS1DATAMATRIX; EAN13 has none"),
      std::string::npos)
      << run.err;
  EXPECT_TRUE(fs::is_regular_file(out / "b.png"));
  EXPECT_EQ(ReadFileBytes((out / "b.png").string()).substr(1, 3), "PNG");
}

// Links in the folder are never written through, existing files are kept unless --overwrite is given, and
// two records naming one file are an error naming both.
TEST(BarcodeBatch, OutputFilesAreWrittenSafely) {
  const fs::path out = FreshFolder("batch_safe");
  const fs::path outside = FreshFolder("batch_safe_outside");
  fs::create_directories(out);
  fs::create_directories(outside);
  std::ofstream(outside / "target.svg") << "kept";
  fs::create_symlink(outside / "target.svg", out / "linked.svg");
  fs::create_symlink(outside / "missing.svg", out / "dangling.svg");
  std::ofstream(out / "old.svg") << "old";
  const std::string symbol = R"("content": "400638133393", "type": "EAN13")";
  const std::string batch =
      WriteTempFile("batch_safe.jsonl", "{" + symbol + ", \"file\": \"linked\"}\n{" + symbol +
                                            ", \"file\": \"dangling\"}\n{" + symbol + ", \"file\": \"old\"}\n{" +
                                            symbol + ", \"file\": \"twice\"}\n{" + symbol + ", \"file\": \"twice\"}\n");
  const Outcome run = RunCli({"barcode", "--batch", batch, "--out-dir", out.string()});
  EXPECT_EQ(run.code, 2);
  const std::string prefix = "corvane barcode: batch file '" + batch + "': line ";
  const std::string folder = out.string() + "/";
  EXPECT_EQ(run.err, prefix + "1: '" + folder + "linked.svg' is a link, which the batch never writes through\n" +
                         prefix + "2: '" + folder + "dangling.svg' is a link, which the batch never writes through\n" +
                         prefix + "3: '" + folder + "old.svg' exists (--overwrite replaces it)\n" + prefix +
                         "5: the record names the file 'twice.svg', as the record of line 4 does\n"
                         "corvane barcode: 1 written, 4 refused\n");
  EXPECT_EQ(ReadFileBytes((outside / "target.svg").string()), "kept");
  EXPECT_FALSE(fs::exists(outside / "missing.svg"));
  EXPECT_TRUE(fs::is_symlink(out / "linked.svg"));
  EXPECT_EQ(ReadFileBytes((out / "old.svg").string()), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 4);  // no temporary is left

  const Outcome again = RunCli({"barcode", "--batch", batch, "--out-dir", out.string(), "--overwrite"});
  EXPECT_EQ(again.code, 2);
  EXPECT_NE(again.err.find("linked.svg' is a link"), std::string::npos) << again.err;
  EXPECT_NE(ReadFileBytes((out / "old.svg").string()).find("<svg"), std::string::npos);
  EXPECT_EQ(ReadFileBytes((outside / "target.svg").string()), "kept");
  EXPECT_NE(again.err.find("corvane barcode: 2 written, 3 refused\n"), std::string::npos) << again.err;
}

TEST(BarcodeBatch, UsageAndFileNames) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"barcode", "--batch", "x.jsonl"},
                                             {"barcode", "--batch", "x.jsonl", "--out-dir", "d", "--svg", "a.svg"},
                                             {"barcode", "--batch", "x.jsonl", "--out-dir", "d", "--format", "gif"},
                                             {"barcode", "--content", "1", "--svg", "-"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const Outcome run = RunCli(args);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err, "");
  }
  const Outcome empty = RunCli({"barcode", "--batch", "-", "--out-dir", FreshFolder("batch_empty").string()}, "\n");
  EXPECT_EQ(empty.err, "corvane barcode: batch file (standard input) holds no symbols\n");
  for (const char* name : {"label-1", "A_b.c", "000001"}) EXPECT_TRUE(IsSafeFileStem(name)) << name;
  for (const char* name : {"", ".hidden", "..", "a/b", "a\\b", "c:x", "sp ace", "\xC3\xA9"}) {
    EXPECT_FALSE(IsSafeFileStem(name)) << name;
  }
}

}  // namespace
}  // namespace corvane_tool
