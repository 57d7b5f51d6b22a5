#include "resolver/my_drive_names.h"

#include <string>

#include "platform/unicode.h"
#include "resolver/drive_resolver.h"

namespace quillane {

bool namesMyDrive(std::string_view title) {
  std::string spaced;
  spaced.reserve(title.size());
  for (size_t i = 0; i < title.size(); ++i) {
    if (title.compare(i, 2, "\xC2\xA0") == 0) {
      spaced.push_back(' ');
      ++i;
    } else {
      spaced.push_back(title[i]);
    }
  }
  for (const std::string_view name : kMyDriveNames) {
    if (canonicallyEqual(spaced, name)) {
      return true;
    }
  }
  return false;
}

}  // namespace quillane
