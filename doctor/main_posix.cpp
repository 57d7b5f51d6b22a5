// quillane-doctor's entry on Linux and macOS: the real file system and the home folder's layout,
// as Quillane's own entries use them (doctor.h).

#include <string>
#include <vector>

#include "doctor/doctor.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
  using namespace quillane;
  const RealFileSystem fileSystem;
  const doctor::DoctorPlatform platform{fileSystem, nullptr, std::nullopt};
  return doctor::doctorMain(std::vector<std::string>(argv + 1, argv + argc), platform, stdout,
                            stderr);
}
