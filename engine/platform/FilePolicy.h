// Which files a formula may read: the per-engine policy of LoadFile and cv_MemoRead.
//
// By default a formula reads what the process can read, relative paths taken from the working directory.
// A host that runs templates it did not write confines the reads to one folder, or turns file reads off:
//
//   engine.oFuncFormulas->host.files = FilePolicy::Beneath("/srv/reports/acme");  // reads stay inside
//   engine.oFuncFormulas->host.files = FilePolicy::NoFiles();                     // every file is absent
//
// Beneath a folder, a path is resolved by the kernel beneath the folder's descriptor (openat2 with
// RESOLVE_BENEATH): no ".." out of it, no absolute path, no symbolic link leading out, no "/proc"-style magic
// link; and what is opened must be a regular file on an ordinary file system (not a device, not "/proc" or
// "/sys"). Where openat2 is missing the folder is walked one component at a time without following any
// symbolic link and without "..", which is stricter but never wider.
#pragma once

#include <memory>
#include <string>

namespace corvane {

class FilePolicy {
 public:
  enum class Reach {
    Process,  // what the process can read; relative paths from the working directory
    Beneath,  // only regular files resolved beneath one folder
    None,     // no file at all: every path names a missing file
  };

  // The process's reach (the default).
  FilePolicy() = default;
  [[nodiscard]] static FilePolicy Process() { return FilePolicy(); }
  // Reads confined to `folder`, opened now: renaming or replacing the path later does not move the
  // confinement. Throws std::system_error when the folder cannot be opened as a directory.
  [[nodiscard]] static FilePolicy Beneath(const std::string& folder);
  [[nodiscard]] static FilePolicy NoFiles();

  [[nodiscard]] Reach reach() const { return reach_; }
  // The folder as given to Beneath; "" otherwise.
  [[nodiscard]] const std::string& folder() const;
  // The open descriptor of the folder (Beneath only), -1 otherwise.
  [[nodiscard]] int folderDescriptor() const;

 private:
  struct Folder;
  Reach reach_ = Reach::Process;
  std::shared_ptr<const Folder> folder_;  // shared by copies; closed with the last one
};

}  // namespace corvane
