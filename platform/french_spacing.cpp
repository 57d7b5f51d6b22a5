#include "platform/french_spacing.h"

#include <initializer_list>

namespace quillane {

namespace {

constexpr std::string_view kNoBreakSpace = "\u00A0";
constexpr std::string_view kOpeningGuillemet = "\u00AB";

bool startsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  for (const std::string_view prefix : prefixes) {
    if (text.starts_with(prefix)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string typesetWording(std::string_view wording) {
  std::string out;
  out.reserve(wording.size());
  for (size_t i = 0; i < wording.size(); ++i) {
    if (wording[i] == ' ' &&
        (std::string_view(out).ends_with(kOpeningGuillemet) ||
         startsWithAny(wording.substr(i + 1), {"\u00BB", ":", ";", "?", "!"}))) {
      out += kNoBreakSpace;
      continue;
    }
    out.push_back(wording[i]);
  }
  return out;
}

}  // namespace quillane
