#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>

#include <string>
#include <system_error>
#include <vector>

#ifdef __linux__
#include <linux/magic.h>
#include <linux/openat2.h>
#endif

namespace corvane {

// ---- The policy ---------------------------------------------------------------------------------------------

struct FilePolicy::Folder {
  std::string path;
  int descriptor = -1;
  ~Folder() {
    if (descriptor >= 0) ::close(descriptor);
  }
};

FilePolicy FilePolicy::Beneath(const std::string& folder) {
  if (folder.find('\0') != std::string::npos) {
    throw std::system_error(std::make_error_code(std::errc::invalid_argument), "file folder");
  }
  const int descriptor = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) throw std::system_error(errno, std::generic_category(), "file folder " + folder);
  auto held = std::make_shared<Folder>();
  held->path = folder;
  held->descriptor = descriptor;
  FilePolicy policy;
  policy.reach_ = Reach::Beneath;
  policy.folder_ = std::move(held);
  return policy;
}

FilePolicy FilePolicy::NoFiles() {
  FilePolicy policy;
  policy.reach_ = Reach::None;
  return policy;
}

const std::string& FilePolicy::folder() const {
  static const std::string none;
  return folder_ ? folder_->path : none;
}

int FilePolicy::folderDescriptor() const { return folder_ ? folder_->descriptor : -1; }

// ---- Opening --------------------------------------------------------------------------------------------------

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

[[nodiscard]] bool HoldsNul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

// Read-only, never the controlling terminal, and without waiting for a FIFO's writer or a device.
constexpr int kReadFlags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
// A handle to examine what a path names, opening nothing for reading.
constexpr int kProbeFlags = O_PATH | O_CLOEXEC;

int OpenBeneath(int folder, const std::string& relative, int flags) {
#if defined(__linux__) && defined(SYS_openat2)
  open_how how{};
  how.flags = static_cast<unsigned>(flags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how);
  if (fd >= 0) return static_cast<int>(fd);
  if (errno != ENOSYS && errno != EPERM) return -1;  // EPERM: a seccomp filter that refuses the new call
#endif
  return OpenBeneathByWalking(folder, relative, flags);
}

int OpenUnder(const FilePolicy& policy, std::string_view path, int flags) {
  const std::string p(path);
  switch (policy.reach()) {
    case FilePolicy::Reach::Process: return ::open(p.c_str(), flags);
    case FilePolicy::Reach::Beneath: return OpenBeneath(policy.folderDescriptor(), p, flags);
    case FilePolicy::Reach::None: break;
  }
  errno = ENOENT;
  return -1;
}

// Beneath a folder, only ordinary file systems count: "/proc" and "/sys" files are regular files that tell
// about the process and the machine, not files kept with a project.
[[nodiscard]] bool OnReachableFileSystem(int fd, const FilePolicy& policy) {
#ifdef __linux__
  if (policy.reach() != FilePolicy::Reach::Beneath) return true;
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  const auto type = static_cast<unsigned long>(fs.f_type);
  return type != PROC_SUPER_MAGIC && type != SYSFS_MAGIC && type != DEBUGFS_MAGIC && type != SECURITYFS_MAGIC;
#else
  (void)fd;
  (void)policy;
  return true;
#endif
}

[[nodiscard]] bool IsRegularDescriptor(int fd, const FilePolicy& policy, struct stat* st) {
  return ::fstat(fd, st) == 0 && S_ISREG(st->st_mode) && OnReachableFileSystem(fd, policy);
}

[[nodiscard]] bool ReadAll(int fd, std::size_t expected, std::size_t maxBytes, std::string& content) {
  content.reserve(expected < maxBytes ? expected : maxBytes);
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // The size seen at open may be wrong (a growing file, a "/proc" file that reports 0): the limit holds on
    // what is actually read.
    if (static_cast<std::size_t>(n) > maxBytes - content.size()) return false;
    content.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

int OpenBeneathByWalking(int folder, std::string_view relative, int flags) {
  std::vector<std::string> parts;
  if (relative.empty() || relative.front() == '/') {
    errno = EXDEV;
    return -1;
  }
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t slash = relative.find('/', start);
    if (slash == std::string_view::npos) slash = relative.size();
    const std::string_view part = relative.substr(start, slash - start);
    if (part == "..") {
      errno = EXDEV;
      return -1;
    }
    if (!part.empty() && part != ".") parts.emplace_back(part);
    start = slash + 1;
  }
  if (parts.empty()) {
    errno = EISDIR;
    return -1;
  }
  int current = ::dup(folder);
  if (current < 0) return -1;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const int next =
        ::openat(current, parts[i].c_str(), last ? flags | O_NOFOLLOW : O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int saved = errno;
    ::close(current);
    if (next < 0) {
      errno = saved;
      return -1;
    }
    current = next;
  }
  return current;
}

bool IsRegularFile(std::string_view path, const FilePolicy& policy) {
  if (path.empty() || HoldsNul(path)) return false;
  const Descriptor fd(OpenUnder(policy, path, kProbeFlags));
  struct stat st {};
  return fd.valid() && IsRegularDescriptor(fd.get(), policy, &st);
}

FileRead ReadRegularFile(std::string_view path, const FilePolicy& policy, std::size_t maxBytes) {
  FileRead result;
  if (path.empty() || HoldsNul(path)) return result;
  const Descriptor fd(OpenUnder(policy, path, kReadFlags));
  if (!fd.valid()) {
    // A regular file that refuses reading (permissions) is unreadable; anything else names no file.
    if (IsRegularFile(path, policy)) result.status = FileRead::Status::Unreadable;
    return result;
  }
  struct stat st {};
  if (!IsRegularDescriptor(fd.get(), policy, &st)) return result;
  result.status = FileRead::Status::Unreadable;
  if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) > maxBytes) return result;
  if (!ReadAll(fd.get(), static_cast<std::size_t>(st.st_size), maxBytes, result.content)) {
    result.content.clear();
    return result;
  }
  result.status = FileRead::Status::Read;
  return result;
}

std::optional<std::string> ReadWholeFile(std::string_view path) {
  FileRead read = ReadRegularFile(path);
  if (read.status != FileRead::Status::Read) return std::nullopt;
  return std::move(read.content);
}

}  // namespace corvane
