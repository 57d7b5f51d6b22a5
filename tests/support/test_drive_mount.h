// TestDriveMount: the tests' own FUSE file system (quillane_test_drive_fs) mounted on a folder,
// live, dead or stalled, and always taken down again.
//
// Mounting waits until the kernel lists the mount, reading /proc/self/mountinfo only: nothing
// here touches the mount point itself, which a stalled file system would never answer. The
// destructor unmounts lazily (`fusermount3 -u -z`), which needs no answer from the file system,
// and then kills the file-system process by its PID and reaps it. Killing it fails every request
// still waiting on the mount, so no process that touched it is left waiting in the kernel.
#pragma once

#include <sys/types.h>

#include <string>

namespace quillane::testing {

class TestDriveMount {
 public:
  enum class Mode {
    answering,  // serves a root folder holding "My Drive"
    stalled,    // never answers a request after the start-up handshake
    // answers the first thread that asks (a process's disk worker) and stalls the first request
    // of any other thread: a drive that stops answering right after the worker's last test
    stallingOtherCallers,
  };

  // What the drive serves and how (quillane_test_drive_fs's options).
  struct Options {
    // The folder whose tree is served, read-only; empty for a root holding "My Drive" alone.
    std::string source;
    // How long each request waits before it is answered.
    int latencyMs = 0;
    // A file to which every request is written, one line each; empty for none.
    std::string log;
  };

  // Mounts `program` (the quillane_test_drive_fs executable) on the existing empty folder
  // `mountPoint`. Throws std::runtime_error when the file system does not come up within 10 s;
  // what was started is taken down again first.
  TestDriveMount(const std::string& program, const std::string& mountPoint, Mode mode,
                 const Options& options);
  TestDriveMount(const std::string& program, const std::string& mountPoint, Mode mode)
      : TestDriveMount(program, mountPoint, mode, Options{}) {}
  ~TestDriveMount();
  TestDriveMount(const TestDriveMount&) = delete;
  TestDriveMount& operator=(const TestDriveMount&) = delete;

  // Kills the file-system process and leaves the mount in place: from then on every access to
  // the mount point fails with ENOTCONN, as with a drive client that has crashed.
  void killServer();

  // Unmounts and kills the server now, as the destructor does; later calls do nothing.
  void takeDown();

 private:
  std::string mountPoint_;
  pid_t server_ = -1;
  bool mounted_ = false;
};

// Whether /proc/self/mountinfo lists a mount on `path` (an absolute path without "." or ".."
// components). Reads the kernel's table only, never the mount itself.
bool isMountPoint(const std::string& path);

}  // namespace quillane::testing
