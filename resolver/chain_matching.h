// Names that a title chain may use on disk.
#pragma once

#include <string_view>

namespace quillane {

// Whether `title` may be appended to a folder as the name of something inside it. An empty title,
// "." and ".." never are: appending them would name the folder itself or its parent, a place
// outside the chain. Titles come from the metadata databases, so they are outside input.
inline bool namesAnEntry(std::string_view title) {
  return !title.empty() && title != "." && title != "..";
}

}  // namespace quillane
