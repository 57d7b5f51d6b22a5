#include "doctor/masking.h"

#include <algorithm>
#include <cstdint>

#include "doctor/report.h"
#include "platform/unicode.h"

namespace quillane::doctor {

namespace {

std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ULL;
  }
  return hash;
}

// Scalar values of well-formed UTF-8; for other text, every byte that does not continue a
// sequence counts as one.
size_t characterCount(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  }));
}

bool isDriveName(std::string_view component) {
  return std::find(std::begin(kDriveNames), std::end(kDriveNames), component) !=
         std::end(kDriveNames);
}

// The part of `path` after `folder` and its "/", when `path` lies below `folder`.
bool below(std::string_view path, std::string_view folder, std::string_view& rest) {
  if (folder.empty() || !path.starts_with(folder)) {
    return false;
  }
  std::string_view after = path.substr(folder.size());
  if (folder.back() != '/') {
    if (!after.empty() && after.front() != '/') {
      return false;
    }
    if (!after.empty()) {
      after.remove_prefix(1);
    }
  }
  rest = after;
  return true;
}

}  // namespace

std::string maskOf(std::string_view name) {
  const std::string composed = canonicalComposition(name);
  const std::uint64_t hash = fnv1a64(composed);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits;
  for (int shift = 60; shift >= 40; shift -= 4) {  // the top 24 bits
    digits.push_back(kHex[(hash >> shift) & 0xf]);
  }
  std::string mask = "[";
  mask += std::to_string(characterCount(composed));
  mask += " chars #";
  mask += digits;
  mask += ']';
  return mask;
}

NameMask::NameMask(bool showNames, std::string home)
    : showNames_(showNames), home_(std::move(home)) {}

std::string NameMask::name(std::string_view name) const {
  return showNames_ || isDriveName(name) ? printable(name) : maskOf(name);
}

std::string NameMask::clear(std::string_view name) {
  return printable(name);
}

void NameMask::showEntriesOf(std::string folder) {
  clearEntryFolders_.push_back(std::move(folder));
}

std::string NameMask::maskedComponent(std::string_view component) const {
  if (isDriveName(component)) {
    return std::string(component);
  }
  if (component.starts_with(kMountPrefix) && component.size() > kMountPrefix.size()) {
    return std::string(kMountPrefix) + maskOf(component.substr(kMountPrefix.size()));
  }
  return maskOf(component);
}

std::string NameMask::location(std::string_view path) const {
  if (showNames_) {
    return printable(path);
  }
  std::string shown;  // "~", "/" or "", then the components, each after a "/" but the first
  std::string_view rest;
  size_t clearComponents = 0;  // leading components of `rest` shown as they are
  bool separateFirst = false;  // whether the first component comes after a "/"
  if (below(path, home_, rest) && home_ != "/") {
    shown.push_back('~');
    separateFirst = true;
  } else {
    rest = path;
    if (rest.starts_with('/')) {
      rest.remove_prefix(1);
      shown.push_back('/');
    } else {
      clearComponents = 1;  // a volume: "G:", or "//server"
    }
  }
  // Where the path runs through a folder whose entries are Drive's roots, the entry right below
  // it stays in the clear.
  size_t clearAfter = std::string_view::npos;
  for (const std::string& folder : clearEntryFolders_) {
    std::string_view inside;
    if (below(path, folder, inside) && !inside.empty()) {
      clearAfter = static_cast<size_t>(std::count(path.begin(), path.end(), '/') -
                                       std::count(inside.begin(), inside.end(), '/'));
    }
  }
  size_t index = 0;
  size_t absoluteIndex = static_cast<size_t>(std::count(path.begin(), path.end(), '/')) -
                         static_cast<size_t>(std::count(rest.begin(), rest.end(), '/'));
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view component = rest.substr(0, slash);
    if (index > 0 || separateFirst) {
      shown.push_back('/');
    }
    const bool keep = index < clearComponents || absoluteIndex == clearAfter;
    shown.append(keep ? std::string(component) : maskedComponent(component));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    ++index;
    ++absoluteIndex;
  }
  return printable(shown);
}

}  // namespace quillane::doctor
