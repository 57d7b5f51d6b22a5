// The folders that Windows names for the user (the profile, local app data), as the core's paths:
// the known folder's path where the shell gives one, else an environment variable's value. Shared
// by the Windows backends that need such a folder (the home folder, Drive's account folders).
#pragma once

#include <windows.h>
// windows.h first: the shell headers rely on its types.
#include <knownfolders.h>
#include <shlobj.h>

#include <optional>
#include <string>

#include "platform/wide_strings.h"

namespace quillane::windows {

// The path of the known folder `id` (SHGetKnownFolderPath), with "/" between components; nothing
// when the shell gives none.
inline std::optional<std::string> knownFolderPath(const KNOWNFOLDERID& id) {
  PWSTR known = nullptr;
  std::optional<std::string> path;
  if (SHGetKnownFolderPath(id, 0, nullptr, &known) == S_OK) {
    path = corePath(known);
  }
  CoTaskMemFree(known);  // also when the call failed, as its documentation asks
  return path;
}

// The value of the environment variable `name`; nothing when it is not set or is empty.
inline std::optional<std::wstring> environmentValue(const wchar_t* name) {
  const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
  if (length == 0) {
    return std::nullopt;
  }
  std::wstring value(length, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), length));
  return value.empty() ? std::nullopt : std::optional(value);
}

}  // namespace quillane::windows
