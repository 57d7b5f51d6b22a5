// Reading the process's environment.
#pragma once

#include <cstdlib>
#include <string_view>

namespace quillane {

// The value of the environment variable `name`, or "" when it is not set. The view lasts until
// the variable is next changed.
inline std::string_view environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

}  // namespace quillane
