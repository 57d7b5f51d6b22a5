// quillane_test_drive_fs: a tiny FUSE file system that stands in for a drive mount.
//
//   quillane_test_drive_fs [--stall | --stall-other-callers] [--source DIR] [--latency-ms N]
//                          [--log FILE] MOUNTPOINT
//
// It mounts MOUNTPOINT and serves, read-only, a root folder that holds one empty folder,
// "My Drive", or with --source the tree below DIR (folders, files and symbolic links, as they
// are). It runs in the foreground and single-threaded until it is killed or unmounted. It caches
// nothing and lets the kernel cache nothing, as a streaming drive whose every request is a round
// trip: each lookup, attribute read, listing and link read reaches it.
//
// With --latency-ms every request is answered N ms after it is read, one at a time. With --log
// every request is written to FILE as it is read, one line each: its kind ("getattr", which also
// answers the kernel's lookups, "opendir", "readdir", "readlink", "access"), a tab, the path
// below the mount ("/" for its root). Counting the lines counts the requests.
//
// With --stall it answers the kernel's start-up handshake and then nothing: the first request it
// reads (the first stat or listing below MOUNTPOINT) is never answered, so the caller waits in
// the kernel for good, as with a drive client that hangs. Every later request queues behind it.
// Killing this process (SIGKILL) ends the wait: the kernel fails every open request with
// ENOTCONN, and the mount point itself then fails every access that way until it is unmounted
// (`fusermount3 -u -z MOUNTPOINT`), which is also how a dead mount is made on purpose.
//
// With --stall-other-callers it answers every request of the first thread that makes one (the
// kernel names the calling thread), and stalls as above on the first request of any other thread:
// a drive that stops answering right after one thread's tests, for whoever asks next.

#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kMyDrive = "/My Drive";

bool stalled = false;
bool stallOtherCallers = false;
pid_t firstCaller = 0;
const char* source = nullptr;  // with --source: the folder whose tree is served
useconds_t latency = 0;
FILE* requestLog = nullptr;

// Never returns: the request that got here is never answered.
[[noreturn]] void stallForever() {
  for (;;) {
    pause();
  }
}

// Whether the request being served is to stall: all of them with --stall, those of any thread but
// the first caller with --stall-other-callers.
bool stalls() {
  if (stallOtherCallers) {
    const pid_t caller = fuse_get_context()->pid;
    if (firstCaller == 0) {
      firstCaller = caller;
    }
    return caller != firstCaller;
  }
  return stalled;
}

// Every request starts here: logged, stalled or made to wait as the options say.
void receive(const char* kind, const char* path) {
  if (requestLog != nullptr) {
    std::fprintf(requestLog, "%s\t%s\n", kind, path);
    std::fflush(requestLog);
  }
  if (stalls()) {
    stallForever();
  }
  if (latency > 0) {
    usleep(latency);
  }
}

// With --source: the requests answered from the served tree.
std::string sourcePath(const char* path) {
  return std::string(source) + path;
}

int sourceAttributes(const char* path, struct stat* info) {
  return lstat(sourcePath(path).c_str(), info) == 0 ? 0 : -errno;
}

int sourceFolder(const char* path, void* buffer, fuse_fill_dir_t fill) {
  DIR* folder = opendir(sourcePath(path).c_str());
  if (folder == nullptr) {
    return -errno;
  }
  while (const dirent* entry = readdir(folder)) {
    struct stat kind {};
    kind.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
    fill(buffer, entry->d_name, &kind, 0, static_cast<fuse_fill_dir_flags>(0));
  }
  closedir(folder);
  return 0;
}

int sourceIsFolder(const char* path) {
  struct stat info {};
  if (lstat(sourcePath(path).c_str(), &info) != 0) {
    return -errno;
  }
  return S_ISDIR(info.st_mode) ? 0 : -ENOTDIR;
}

int readLink(const char* path, char* buffer, size_t size) {
  receive("readlink", path);
  const ssize_t length = readlink(sourcePath(path).c_str(), buffer, size - 1);
  if (length < 0) {
    return -errno;
  }
  buffer[length] = '\0';
  return 0;
}

int getAttributes(const char* path, struct stat* info, fuse_file_info*) {
  receive("getattr", path);
  if (source != nullptr) {
    return sourceAttributes(path, info);
  }
  std::memset(info, 0, sizeof(*info));
  if (path == std::string_view("/") || path == kMyDrive) {
    info->st_mode = S_IFDIR | 0755;
    info->st_nlink = 2;
    info->st_uid = getuid();
    info->st_gid = getgid();
    return 0;
  }
  return -ENOENT;
}

int readFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags) {
  receive("readdir", path);
  if (source != nullptr) {
    return sourceFolder(path, buffer, fill);
  }
  if (path == std::string_view("/")) {
    fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, kMyDrive.data() + 1, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    return 0;
  }
  if (path == kMyDrive) {
    fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    return 0;
  }
  return -ENOENT;
}

int openFolder(const char* path, fuse_file_info*) {
  receive("opendir", path);
  if (source != nullptr) {
    return sourceIsFolder(path);
  }
  return path == std::string_view("/") || path == kMyDrive ? 0 : -ENOENT;
}

int checkAccess(const char* path, int) {
  receive("access", path);
  if (source != nullptr) {
    struct stat info {};
    return sourceAttributes(path, &info);
  }
  return path == std::string_view("/") || path == kMyDrive ? 0 : -ENOENT;
}

void* initialise(fuse_conn_info*, fuse_config* config) {
  // No caching of attributes or names: every stat reaches this process, so a stalled mount
  // stalls its first caller whatever was asked before.
  config->attr_timeout = 0;
  config->entry_timeout = 0;
  config->negative_timeout = 0;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const char* mountPoint = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--stall") == 0) {
      stalled = true;
    } else if (std::strcmp(argv[i], "--stall-other-callers") == 0) {
      stallOtherCallers = true;
    } else if (std::strcmp(argv[i], "--source") == 0 && i + 1 < argc) {
      source = argv[++i];
    } else if (std::strcmp(argv[i], "--latency-ms") == 0 && i + 1 < argc) {
      latency = static_cast<useconds_t>(std::strtoul(argv[++i], nullptr, 10) * 1000);
    } else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
      requestLog = std::fopen(argv[++i], "a");
      if (requestLog == nullptr) {
        std::perror(argv[i]);
        return 2;
      }
    } else if (mountPoint == nullptr) {
      mountPoint = argv[i];
    } else {
      mountPoint = nullptr;
      break;
    }
  }
  if (mountPoint == nullptr) {
    std::fprintf(stderr,
                 "usage: %s [--stall | --stall-other-callers] [--source DIR] [--latency-ms N] "
                 "[--log FILE] MOUNTPOINT\n",
                 argv[0]);
    return 2;
  }

  fuse_operations operations{};
  operations.getattr = getAttributes;
  operations.readdir = readFolder;
  operations.opendir = openFolder;
  operations.access = checkAccess;
  operations.readlink = readLink;
  operations.init = initialise;

  // Foreground, one thread, read-only, named so that a leftover mount is easy to recognise.
  std::vector<char*> arguments = {argv[0],
                                  const_cast<char*>("-f"),
                                  const_cast<char*>("-s"),
                                  const_cast<char*>("-o"),
                                  const_cast<char*>("ro,fsname=quillane-test-drive"),
                                  const_cast<char*>(mountPoint)};
  return fuse_main(static_cast<int>(arguments.size()), arguments.data(), &operations, nullptr);
}
