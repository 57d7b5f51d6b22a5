// Sorting locations in path order (platform/unicode.h: pathOrderKey) with each path brought to
// its key once, and the sort then comparing bytes: never normalising inside the comparator.
#pragma once

#include <string>
#include <vector>

#include "platform/file_url.h"

namespace quillane {

// `urls` ascending by `keys` (one key for each URL, in the same order), compared byte by byte; a
// stable sort. `keys` must be as long as `urls`.
std::vector<FileURL> sortedByKeys(std::vector<FileURL> urls, const std::vector<std::string>& keys);

// `urls` ascending by the path order of their paths; a stable sort.
std::vector<FileURL> inPathOrder(std::vector<FileURL> urls);

}  // namespace quillane
