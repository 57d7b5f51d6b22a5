#include "platform/exact_paths_windows.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/wide_strings.h"

namespace quillane::windows {

namespace {

bool isForbiddenCharacter(unsigned char c) {
  return c < 0x20 ||
         std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos;
}

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// Whether `name`, up to its first dot, is one of the names that Win32 takes for a device.
bool isDeviceName(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') {
    stem.remove_suffix(1);  // "NUL .txt" is the device too
  }
  static constexpr std::array<std::string_view, 6> kWhole = {"CON", "PRN",    "AUX",
                                                             "NUL", "CONIN$", "CONOUT$"};
  if (std::any_of(kWhole.begin(), kWhole.end(),
                  [&](std::string_view device) { return equalsIgnoringASCIICase(stem, device); })) {
    return true;
  }
  if (stem.size() < 4 || !(equalsIgnoringASCIICase(stem.substr(0, 3), "COM") ||
                           equalsIgnoringASCIICase(stem.substr(0, 3), "LPT"))) {
    return false;
  }
  const std::string_view number = stem.substr(3);
  // A digit, or the superscripts one, two and three (U+00B9, U+00B2, U+00B3), which Win32 also
  // takes for port numbers.
  return (number.size() == 1 && std::isdigit(static_cast<unsigned char>(number[0]))) ||
         number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

// The length of the root of `path`: "G:" (2), "//server/share" (up to the share's end); 0 when
// the path has neither.
size_t rootLength(std::string_view path) {
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
      (path.size() == 2 || path[2] == '/')) {
    return 2;
  }
  if (path.starts_with("//")) {
    const size_t server = path.find('/', 2);
    if (server == std::string_view::npos || server == 2) {
      return 0;
    }
    const size_t share = path.find('/', server + 1);
    if (share == server + 1) {
      return 0;
    }
    return share == std::string_view::npos ? path.size() : share;
  }
  return 0;
}

}  // namespace

bool windowsKeepsName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") {
    return false;
  }
  if (std::any_of(name.begin(), name.end(),
                  [](char c) { return isForbiddenCharacter(static_cast<unsigned char>(c)); })) {
    return false;
  }
  if (name.back() == '.' || name.back() == ' ') {
    return false;
  }
  return !isDeviceName(name);
}

std::optional<std::wstring> exactWindowsPath(std::string_view path) {
  const size_t root = rootLength(path);
  if (root == 0) {
    return std::nullopt;
  }
  std::string_view rest = path.substr(root);
  if (!rest.empty()) {
    rest.remove_prefix(1);  // the "/" after the root
    for (size_t start = 0;;) {
      const size_t end = rest.find('/', start);
      if (!windowsKeepsName(rest.substr(start, end - start))) {
        return std::nullopt;
      }
      if (end == std::string_view::npos) {
        break;
      }
      start = end + 1;
    }
  }
  const bool share = path.starts_with("//");
  const std::wstring plain = windowsPath(share ? path.substr(2) : path);
  return (share ? L"\\\\?\\UNC\\" : L"\\\\?\\") + plain;
}

}  // namespace quillane::windows
