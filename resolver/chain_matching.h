// Names that a title chain may use on disk.
#pragma once

#include <string_view>

#include "resolver/chain_bounds.h"

namespace quillane {

// Whether `title` may be appended to a folder as the name of something inside it. An empty title,
// "." and ".." never are: appending them would name the folder itself or its parent, a place
// outside the chain. Nor is a title longer than kMaxTitleBytes, which no disk holds (the lookup
// keeps such a title cut and marked, longer than that). Titles come from the metadata databases,
// so they are outside input.
inline bool namesAnEntry(std::string_view title) {
  return !title.empty() && title != "." && title != ".." &&
         title.size() <= static_cast<size_t>(kMaxTitleBytes);
}

}  // namespace quillane
