#include "platform/path_order.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "platform/unicode.h"

namespace quillane {

std::vector<FileURL> sortedByKeys(std::vector<FileURL> urls, const std::vector<std::string>& keys) {
  std::vector<size_t> order(urls.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  std::vector<FileURL> sorted;
  sorted.reserve(urls.size());
  for (const size_t index : order) {
    sorted.push_back(std::move(urls[index]));
  }
  return sorted;
}

std::vector<FileURL> inPathOrder(std::vector<FileURL> urls) {
  std::vector<std::string> keys;
  keys.reserve(urls.size());
  for (const FileURL& url : urls) {
    keys.push_back(pathOrderKey(url.path()));
  }
  return sortedByKeys(std::move(urls), keys);
}

}  // namespace quillane
