#include "platform/windows/command_line.h"

#include "platform/wide_strings.h"

namespace quillane::windows {

namespace {

bool isBlank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

size_t skipBlanks(std::wstring_view text, size_t at) {
  while (at < text.size() && isBlank(text[at])) {
    ++at;
  }
  return at;
}

// Whether the `"` at `quote` closes a quoted link: only blanks follow it, or blanks and a `"`.
bool closesLink(std::wstring_view text, size_t quote) {
  const size_t next = skipBlanks(text, quote + 1);
  return next == text.size() || (next > quote + 1 && text[next] == L'"');
}

}  // namespace

std::vector<std::string> linksFromCommandLine(std::wstring_view commandLine) {
  size_t at = 0;
  if (!commandLine.empty() && commandLine[0] == L'"') {
    const size_t end = commandLine.find(L'"', 1);
    at = end == std::wstring_view::npos ? commandLine.size() : end + 1;
  } else {
    while (at < commandLine.size() && !isBlank(commandLine[at])) {
      ++at;
    }
  }
  std::vector<std::string> links;
  for (at = skipBlanks(commandLine, at); at < commandLine.size();
       at = skipBlanks(commandLine, at)) {
    size_t start = at;
    size_t end = at;
    if (commandLine[at] == L'"') {
      start = at + 1;
      end = start;
      while (end < commandLine.size() &&
             !(commandLine[end] == L'"' && closesLink(commandLine, end))) {
        ++end;
      }
      at = end < commandLine.size() ? end + 1 : end;  // an unclosed quote runs to the end
    } else {
      while (end < commandLine.size() && !isBlank(commandLine[end])) {
        ++end;
      }
      at = end;
    }
    links.push_back(utf8FromWide(commandLine.substr(start, end - start)));
  }
  return links;
}

}  // namespace quillane::windows
