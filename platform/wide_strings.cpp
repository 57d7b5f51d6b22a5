#include "platform/wide_strings.h"

#include <windows.h>

namespace quillane::windows {

namespace {

constexpr wchar_t kExtendedPrefix[] = L"\\\\?\\";
constexpr wchar_t kExtendedUncPrefix[] = L"\\\\?\\UNC\\";

}  // namespace

std::wstring wideFromUTF8(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (length <= 0) {
    return {};
  }
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string utf8FromWide(std::wstring_view text) {
  if (text.empty()) {
    return {};
  }
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) {
    return {};
  }
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::wstring windowsPath(std::string_view path) {
  std::wstring wide = wideFromUTF8(path);
  for (wchar_t& c : wide) {
    if (c == L'/') {
      c = L'\\';
    }
  }
  if (wide.size() == 2 && wide[1] == L':') {
    wide.push_back(L'\\');
  }
  return wide;
}

std::string corePath(std::wstring_view path) {
  std::wstring plain;
  if (path.starts_with(kExtendedUncPrefix)) {
    plain = L"\\\\" + std::wstring(path.substr(std::size(kExtendedUncPrefix) - 1));
  } else if (path.starts_with(kExtendedPrefix)) {
    plain = path.substr(std::size(kExtendedPrefix) - 1);
  } else {
    plain = path;
  }
  std::string narrow = utf8FromWide(plain);
  for (char& c : narrow) {
    if (c == '\\') {
      c = '/';
    }
  }
  while (narrow.size() > 1 && narrow.back() == '/' && !(narrow.size() == 3 && narrow[1] == ':')) {
    narrow.pop_back();
  }
  if (narrow.size() == 3 && narrow[1] == ':') {
    narrow.pop_back();  // "G:/" is kept as "G:", the way a FileURL keeps a drive root
  }
  return narrow;
}

}  // namespace quillane::windows
