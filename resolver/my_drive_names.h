// Whether a title names the user's own drive.
#pragma once

#include <string_view>

namespace quillane {

// Whether `title` is one of kMyDriveNames (drive_resolver.h) under canonical equivalence, a
// no-break space between its words counting as a space for this test only.
bool namesMyDrive(std::string_view title);

}  // namespace quillane
