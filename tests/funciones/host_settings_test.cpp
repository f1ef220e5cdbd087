// Each library's own clock and file policy: set on one library, seen by no other.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "funciones/TFuncFormulas.h"
#include "value/Limits.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

std::string Text(const Value& v) { return v.IsText() ? v.Text() : "<not a text>"; }

TEST(HostSettings, EachLibraryReadsItsOwnClock) {
  TFuncFormulas june;
  TFuncFormulas december;
  june.host.clock = [] { return LocalTime{{2026, 6, 29}, 14 * 3'600'000}; };
  december.host.clock = [] { return LocalTime{{2025, 12, 31}, 23 * 3'600'000}; };
  EXPECT_EQ(Text(june.Date()), "29/06/26");
  EXPECT_EQ(Text(december.Ejecutar("DATE", Value())), "31/12/25");
  EXPECT_NE(Text(june.Date()), Text(december.Date()));
  EXPECT_EQ(june.Hour(Value()).Number(), 14);
  EXPECT_EQ(december.Hour(Value()).Number(), 23);
  EXPECT_EQ(Text(december.Now()), Text(december.Date()));
}

class FilePolicyTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "corvane-policy-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "project" / "public" / "docs");
    std::ofstream(root_ / "secret.txt") << "secret";
    std::ofstream(root_ / "project" / "public" / "docs" / "a.txt") << "public a";
    fs::create_symlink("../../secret.txt", root_ / "project" / "public" / "escape.txt");
    fs::current_path(root_ / "project");
  }
  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path previous_;
  fs::path root_;
};

TEST_F(FilePolicyTest, ConfinedReadsKeepThePublicFolderSearch) {
  TFuncFormulas lib;
  lib.host.files = FilePolicy::Beneath((root_ / "project").string());
  const struct {
    const char* path;
    const char* expected;
  } rows[] = {
      {"docs/a.txt", "public a"},         // inside "public"
      {"PUBLIC/docs/a.txt", "public a"},  // the third candidate
      {"../secret.txt", "F"},
      {"public/escape.txt", "F"},  // a symbolic link out of the folder
      {"/proc/self/environ", "F"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(Text(lib.LoadFile(row.path, "F")), row.expected);
  }
  // The library next to it keeps the process's reach.
  TFuncFormulas other;
  EXPECT_EQ(Text(other.LoadFile("../secret.txt", "F")), "secret");
  EXPECT_EQ(Text(other.cv_MemoRead("public/escape.txt")), "secret");
}

TEST_F(FilePolicyTest, NoFileAccessAnswersTheFallback) {
  TFuncFormulas lib;
  lib.host.files = FilePolicy::NoFiles();
  EXPECT_EQ(Text(lib.LoadFile("docs/a.txt", "F")), "F");
  EXPECT_EQ(Text(lib.cv_MemoRead("docs/a.txt")), "");
}

// A file beyond the cap on built texts is never read: it answers what an unreadable file answers.
TEST_F(FilePolicyTest, AFileBeyondTheTextCapIsUnreadable) {
  const int fd = ::open("big.txt", O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  const bool sized = ::ftruncate(fd, static_cast<off_t>(kMaxTextBytes) + 1) == 0;
  ::close(fd);
  if (!sized) GTEST_SKIP() << "cannot size the file";
  TFuncFormulas lib;
  EXPECT_EQ(Text(lib.LoadFile("big.txt", "F")), "");
  EXPECT_EQ(Text(lib.Ejecutar("LOADFILE", Value::NewArray({Value("big.txt"), Value("F")}))), "");
}

}  // namespace
}  // namespace corvane
