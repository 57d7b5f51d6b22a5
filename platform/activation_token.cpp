#include "platform/activation_token.h"

#include <cstdlib>
#include <utility>

namespace quillane {

namespace {

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

ActivationToken ActivationToken::fromEnvironment() {
  std::string token = environmentValue("XDG_ACTIVATION_TOKEN");
  if (token.empty()) {
    token = environmentValue("DESKTOP_STARTUP_ID");
  }
  unsetenv("XDG_ACTIVATION_TOKEN");
  unsetenv("DESKTOP_STARTUP_ID");
  return ActivationToken(std::move(token));
}

std::string ActivationToken::take() {
  return std::exchange(token_, std::string());
}

}  // namespace quillane
