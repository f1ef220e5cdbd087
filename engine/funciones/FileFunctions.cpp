// LoadFile and cv_MemoRead: the whole content of a file named by a formula.
//
// Report templates keep their text files with the project, often under a "public" folder, and write paths
// with "/" whatever the platform; the path resolution below tries the places such a path may mean.
//
// Every search and read goes through the library's file policy (platform/FilePolicy.h): under a confining
// policy the candidates are resolved beneath the policy's folder, and with no file access every path names
// a missing file. A file larger than the cap on built texts is read as unreadable: it answers "".
#include <string>
#include <string_view>
#include <utility>

#include "funciones/TFuncFormulas.h"
#include "platform/FileSystem.h"
#include "platform/PathSeparator.h"

namespace corvane {

namespace {

[[nodiscard]] std::string WithPlatformSeparators(std::string path) {
  for (char& c : path) {
    if (c == '/') c = kPathSeparator;
  }
  return path;
}

[[nodiscard]] bool StartsWithPublicFolder(std::string_view path) {
  return path.size() >= 7 && LowerAscii(path.substr(0, 7)) == "public/";
}

// The path of an existing regular file that a formula's path names, or "". Candidates, in order: the path
// itself, the path inside "public", and, for a path that already begins with "public/" in any letter case,
// the rest of it inside "public". Relative candidates are taken from the working directory only.
[[nodiscard]] std::string ResolverRutaFichero(std::string_view path, const FilePolicy& policy) {
  const std::string p = Trim(path);
  if (p.empty()) return {};
  const std::string publicFolder = std::string("public") + kPathSeparator;
  std::string candidates[3] = {p, publicFolder + p, {}};
  if (StartsWithPublicFolder(p)) candidates[2] = publicFolder + p.substr(7);
  for (const std::string& candidate : candidates) {
    if (candidate.empty()) continue;
    std::string converted = WithPlatformSeparators(candidate);
    if (IsRegularFile(converted, policy)) return converted;
  }
  return {};
}

}  // namespace

Value TFuncFormulas::LoadFile(const Value& path, const Value& fallback) {
  ++outsideReads_;
  const std::string resolved = ResolverRutaFichero(ValorAString(path), host.files);
  if (resolved.empty()) return Value(ValorAString(fallback));
  // The read checks again what it opened: the file may have gone, or been replaced, since the search.
  FileRead read = ReadRegularFile(resolved, host.files, kMaxTextBytes);
  switch (read.status) {
    case FileRead::Status::Read: return Value(std::move(read.content));
    case FileRead::Status::NotAFile: return Value(ValorAString(fallback));
    case FileRead::Status::Unreadable: break;
  }
  // A file that exists but cannot be read answers "" rather than the fallback: the fallback means "absent".
  return Value("");
}

Value TFuncFormulas::cv_MemoRead(const Value& path) { return LoadFile(path, Value("")); }

}  // namespace corvane
