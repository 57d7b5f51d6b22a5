#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/native_files.h"

namespace quillane {

bool readFileStart(const std::string& path, unsigned char* buffer, size_t size) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  const ssize_t read = pread(fd, buffer, size, 0);
  close(fd);
  return read == static_cast<ssize_t>(size);
}

std::optional<std::uint64_t> fileSize(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || status.st_size < 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

std::optional<std::uint64_t> allocatedSize(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || status.st_blocks < 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(status.st_blocks) * 512;  // st_blocks counts 512-byte units
}

bool isReadableRegularFile(const std::string& path) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat status {};
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  close(fd);
  return regular;
}

bool entryIsMissing(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

std::optional<std::string> resolvedPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> buffer(realpath(path.c_str(), nullptr), &std::free);
  if (!buffer) {
    return std::nullopt;
  }
  return std::string(buffer.get());
}

}  // namespace quillane
