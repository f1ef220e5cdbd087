// The file layer under each policy: what is opened is checked on its descriptor, reads stop at their limit,
// and a confined read cannot leave its folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/FileSystem.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using Status = FileRead::Status;

// A scratch tree: <root>/outside.txt and <root>/inside/{a.txt, sub/b.txt, link-in -> a.txt,
// link-out -> ../outside.txt, fifo}.
class FileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "corvane-fs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    inside_ = root_ / "inside";
    fs::create_directories(inside_ / "sub");
    Write(root_ / "outside.txt", "outside");
    Write(inside_ / "a.txt", "A");
    Write(inside_ / "sub" / "b.txt", "B");
    fs::create_symlink("a.txt", inside_ / "link-in");
    fs::create_symlink("../outside.txt", inside_ / "link-out");
    ASSERT_EQ(mkfifo((inside_ / "fifo").c_str(), 0600), 0);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  static void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

  fs::path root_;
  fs::path inside_;
};

// A FIFO with no writer would block a blocking open for ever; a path swapped for one after the search
// meets the same open.
TEST_F(FileSystemTest, AFifoIsRefusedWithoutBlocking) {
  const std::string fifo = (inside_ / "fifo").string();
  EXPECT_FALSE(IsRegularFile(fifo));
  EXPECT_EQ(ReadRegularFile(fifo).status, Status::NotAFile);
  EXPECT_EQ(ReadRegularFile("fifo", FilePolicy::Beneath(inside_.string())).status, Status::NotAFile);
  EXPECT_EQ(ReadRegularFile("/dev/null").status, Status::NotAFile);  // a device
}

TEST_F(FileSystemTest, ReadsStopAtTheirLimit) {
  const std::string path = (inside_ / "ten.txt").string();
  Write(path, "0123456789");
  EXPECT_EQ(ReadRegularFile(path, FilePolicy(), 9).status, Status::Unreadable);
  const FileRead whole = ReadRegularFile(path, FilePolicy(), 10);
  EXPECT_EQ(whole.status, Status::Read);
  EXPECT_EQ(whole.content, "0123456789");

  // A sparse file far beyond the limit is refused from its size, before any byte is read.
  const std::string huge = (inside_ / "huge.bin").string();
  const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  const bool sized = ::ftruncate(fd, off_t{20} << 30) == 0;
  ::close(fd);
  if (!sized) GTEST_SKIP() << "no sparse files here";
  EXPECT_EQ(ReadRegularFile(huge).status, Status::Unreadable);
  EXPECT_EQ(ReadWholeFile(huge), std::nullopt);
}

// The same table through openat2 and through the component walk that stands in for it; the walk refuses
// every symbolic link and "..", which openat2 allows while they stay inside.
TEST_F(FileSystemTest, ConfinedReadsStayBeneathTheirFolder) {
  const FilePolicy policy = FilePolicy::Beneath(inside_.string());
  const struct {
    const char* path;
    Status kernel;  // openat2 (or the walk, on kernels without it)
    bool walkOpens;
  } rows[] = {
      {"a.txt", Status::Read, true},
      {"./sub//b.txt", Status::Read, true},
      {"sub/../a.txt", Status::Read, false},
      {"link-in", Status::Read, false},
      {"link-out", Status::NotAFile, false},
      {"../outside.txt", Status::NotAFile, false},
      {"sub/../../outside.txt", Status::NotAFile, false},
      {"missing.txt", Status::NotAFile, false},
      {"sub", Status::NotAFile, true},  // opens, but a directory is not a file
  };
  const std::string absolute = (root_ / "outside.txt").string();
  EXPECT_EQ(ReadRegularFile(absolute, policy).status, Status::NotAFile);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(ReadRegularFile(row.path, policy).status, row.kernel);
    EXPECT_EQ(IsRegularFile(row.path, policy), row.kernel == Status::Read);
    const int fd = OpenBeneathByWalking(policy.folderDescriptor(), row.path, O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(fd >= 0, row.walkOpens);
    if (fd >= 0) ::close(fd);
  }
  EXPECT_LT(OpenBeneathByWalking(policy.folderDescriptor(), absolute, O_RDONLY | O_CLOEXEC), 0);
}

TEST_F(FileSystemTest, ConfinedReadsRefuseKernelFileSystems) {
  const FilePolicy wholeTree = FilePolicy::Beneath("/");
  if (!IsRegularFile("/proc/self/environ")) GTEST_SKIP() << "no /proc";
  EXPECT_EQ(ReadRegularFile("proc/self/environ", wholeTree).status, Status::NotAFile);
  EXPECT_EQ(ReadRegularFile("dev/null", wholeTree).status, Status::NotAFile);
  EXPECT_EQ(ReadRegularFile((inside_ / "a.txt").string().substr(1), wholeTree).content, "A");
}

TEST_F(FileSystemTest, PoliciesAnswerTheirReach) {
  EXPECT_THROW((void)FilePolicy::Beneath((root_ / "missing").string()), std::system_error);
  EXPECT_THROW((void)FilePolicy::Beneath((inside_ / "a.txt").string()), std::system_error);
  const FilePolicy none = FilePolicy::NoFiles();
  EXPECT_FALSE(IsRegularFile((inside_ / "a.txt").string(), none));
  EXPECT_EQ(ReadRegularFile((inside_ / "a.txt").string(), none).status, Status::NotAFile);
  // The folder is held open: renaming the path afterwards does not move the confinement.
  const FilePolicy policy = FilePolicy::Beneath(inside_.string());
  fs::rename(inside_, root_ / "moved");
  EXPECT_EQ(ReadRegularFile("a.txt", policy).content, "A");
  EXPECT_EQ(policy.folder(), inside_.string());
}

}  // namespace
}  // namespace corvane
