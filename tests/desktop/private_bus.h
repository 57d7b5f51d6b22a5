// A session bus of one test's own, for tests that need services the desktop session's bus must
// never start: a dbus-daemon whose only service folder is a scratch folder of the test's. Programs
// the bus starts get the environment the bus was started with, so everything they need (HOME,
// the XDG folders, DISPLAY) goes into that environment.
//
//   PrivateBus bus(session.scratch("fm-bus"), environment);
//   bus.addService("org.freedesktop.FileManager1", "/usr/bin/Thunar --gapplication-service");
//   environment["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
#pragma once

#include <memory>
#include <string>

#include "tests/desktop/desktop_session.h"

namespace quillane::testing {

class PrivateBus {
 public:
  // Makes `folder` (the configuration, the service folder and the daemon's output go there) and
  // starts the daemon with `environment`. Throws std::runtime_error when it does not start.
  PrivateBus(const std::string& folder, const Environment& environment);

  // The bus's address, as for DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return address_; }
  // Makes the bus able to start `name` with the command line `exec` (a service file's Exec key,
  // words split at spaces: dbus-daemon ignores a service file whose Exec holds quotes). The bus
  // reads its service folder again when a name is asked for.
  void addService(const std::string& name, const std::string& exec) const;
  // Copies the service file at `path` into the service folder under the name `name`.service.
  void copyService(const std::string& path, const std::string& name) const;

 private:
  std::string serviceFolder_;
  std::unique_ptr<ChildProcess> daemon_;
  std::string address_;
};

}  // namespace quillane::testing
