// The desktop tests' entry point. Run by CTest once per test, it first restarts itself under
// dbus-run-session with the tests' own bus configuration, so that every test has a private
// session bus that can start no service. Then it becomes a child subreaper, sets up the
// DesktopSession (display and scratch XDG folders) and runs the tests. Listing the tests needs
// none of it.

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/desktop/desktop_session.h"

namespace {

constexpr char kOnPrivateBus[] = "QUILLANE_DESKTOP_TESTS_ON_PRIVATE_BUS";

bool onlyListing(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) {
      return true;
    }
  }
  return false;
}

int restartOnPrivateBus(int argc, char** argv) {
  setenv(kOnPrivateBus, "1", 1);
  std::error_code error;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error) {
    std::fprintf(stderr, "cannot find this executable: %s\n", error.message().c_str());
    return 1;
  }
  std::vector<std::string> arguments{
      "dbus-run-session", std::string("--config-file=") + QUILLANE_TEST_BUS_CONFIG, "--", self};
  arguments.insert(arguments.end(), argv + 1, argv + argc);
  std::vector<char*> argvOut;
  for (std::string& argument : arguments) {
    argvOut.push_back(argument.data());
  }
  argvOut.push_back(nullptr);
  execvp("dbus-run-session", argvOut.data());
  std::perror("dbus-run-session");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!onlyListing(argc, argv) && std::getenv(kOnPrivateBus) == nullptr) {
    return restartOnPrivateBus(argc, argv);
  }
  ::testing::InitGoogleTest(&argc, argv);
  if (onlyListing(argc, argv)) {
    return RUN_ALL_TESTS();
  }
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    std::perror("prctl");
    return 1;
  }
  std::unique_ptr<quillane::testing::DesktopSession> session;
  try {
    session = std::make_unique<quillane::testing::DesktopSession>();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cannot set up the desktop: %s\n", error.what());
    return 1;
  }
  const int status = RUN_ALL_TESTS();
  session.reset();
  return status;
}
