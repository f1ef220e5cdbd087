// LoadFile and cv_MemoRead against files in a scratch working directory.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "funciones/TFuncFormulas.h"
#include "platform/FileSystem.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Runs each test inside a fresh directory, made the working directory, and restores the previous one after.
class FileFunctionsTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "corvane-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::current_path(root_);
  }

  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  static void Write(const fs::path& relative, const std::string& bytes) {
    if (relative.has_parent_path()) fs::create_directories(relative.parent_path());
    std::ofstream(relative, std::ios::binary) << bytes;
  }

  static std::string Text(const Value& v) { return v.IsText() ? v.Text() : "<not a text>"; }

  TFuncFormulas lib_;
  fs::path previous_;
  fs::path root_;
};

TEST_F(FileFunctionsTest, ReturnsTheBytesUnchanged) {
  const std::string bytes("line 1\r\nl\xF1nea \xFF\x00 2\r\n\x1A", 22);
  Write("raw.txt", bytes);
  EXPECT_EQ(Text(lib_.LoadFile("raw.txt", "")), bytes);
  EXPECT_EQ(Text(lib_.cv_MemoRead("raw.txt")), bytes);
  EXPECT_EQ(Text(lib_.LoadFile("  raw.txt  ", "F")), bytes);  // the path is trimmed
}

TEST_F(FileFunctionsTest, EmptyFileIsItsContentNotTheFallback) {
  Write("empty.txt", "");
  EXPECT_EQ(Text(lib_.LoadFile("empty.txt", "F")), "");
}

TEST_F(FileFunctionsTest, NoFileGivesTheFallback) {
  fs::create_directories("dir");
  fs::create_directories("public/pdir");
  Write("a.txt", "A");
  const struct {
    const char* label;
    Value path;
    Value fallback;
    const char* expected;
  } rows[] = {
      {"missing", "fichero_que_no_existe.txt", "NO EXISTE", "NO EXISTE"},
      {"missing, nil fallback", "fichero_que_no_existe.txt", Value(), ""},
      {"empty path", "", "x", "x"},
      {"blank path", "   ", "x", "x"},
      {"nil path", Value(), "x", "x"},
      {"number fallback", "fichero_que_no_existe.txt", 5, "5"},
      {"directory", "dir", "F", "F"},
      {"directory inside public", "pdir", "F", "F"},
      {"NUL inside the path", Value(std::string("a.txt\0.bak", 10)), "F", "F"},
      {"NUL at the end", Value(std::string("a.txt\0", 6)), "F", "F"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(Text(lib_.LoadFile(row.path, row.fallback)), row.expected);
  }
  EXPECT_EQ(Text(lib_.cv_MemoRead("fichero_que_no_existe.txt")), "");
  EXPECT_EQ(Text(lib_.cv_MemoRead("dir")), "");
}

TEST_F(FileFunctionsTest, LooksInsideThePublicFolder) {
  Write("public/docs/a.txt", "public a");
  Write("public/docs/b.txt", "public b");
  EXPECT_EQ(Text(lib_.LoadFile("docs/a.txt", "F")), "public a");         // second candidate
  EXPECT_EQ(Text(lib_.LoadFile("public/docs/a.txt", "F")), "public a");  // first candidate
  // Only the third candidate exists: "PUBLIC/" dropped in any letter case, the rest inside "public".
  EXPECT_EQ(Text(lib_.LoadFile("PUBLIC/docs/b.txt", "F")), "public b");
  EXPECT_EQ(Text(lib_.LoadFile("Public/docs/missing.txt", "F")), "F");
}

TEST_F(FileFunctionsTest, ThePathAsWrittenComesFirst) {
  Write("docs/a.txt", "outside");
  Write("public/docs/a.txt", "inside");
  EXPECT_EQ(Text(lib_.LoadFile("docs/a.txt", "")), "outside");
}

TEST_F(FileFunctionsTest, RelativeToTheWorkingDirectoryOrAbsolute) {
  Write("IBANfras.txt", "ES00 0000");
  fs::create_directories("cache");
  EXPECT_EQ(Text(lib_.LoadFile("cache/../IBANfras.txt", "")), "ES00 0000");
  EXPECT_EQ(Text(lib_.LoadFile((root_ / "IBANfras.txt").string(), "")), "ES00 0000");
}

TEST_F(FileFunctionsTest, UnreadableFileGivesTheEmptyText) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Write("secret.txt", "x");
  fs::permissions("secret.txt", fs::perms::none);
  EXPECT_EQ(Text(lib_.LoadFile("secret.txt", "F")), "");
}

// A regular file whose reading fails after it opened (Linux: offset 0 of the process's memory is unmapped).
TEST_F(FileFunctionsTest, FailedReadGivesTheEmptyText) {
  if (!IsRegularFile("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
  EXPECT_EQ(Text(lib_.LoadFile("/proc/self/mem", "F")), "");
}

TEST_F(FileFunctionsTest, PlatformLayer) {
  Write("a.txt", "A");
  fs::create_directories("dir");
  EXPECT_TRUE(IsRegularFile("a.txt"));
  EXPECT_FALSE(IsRegularFile("dir"));
  EXPECT_FALSE(IsRegularFile(""));
  EXPECT_FALSE(IsRegularFile(std::string("a.txt\0", 6)));
  EXPECT_EQ(ReadWholeFile("a.txt"), "A");
  EXPECT_EQ(ReadWholeFile("missing.txt"), std::nullopt);
  EXPECT_EQ(ReadWholeFile(std::string("a.txt\0", 6)), std::nullopt);
}

}  // namespace
}  // namespace corvane
