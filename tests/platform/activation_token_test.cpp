#include "platform/activation_token.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace quillane {
namespace {

struct TokenCase {
  const char* name;
  const char* activationToken;  // null: unset
  const char* startupId;        // null: unset
  std::string expected;
};

void setOrUnset(const char* name, const char* value) {
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

class ActivationTokenTest : public testing::TestWithParam<TokenCase> {};

TEST_P(ActivationTokenTest, IsTakenOnceAndLeavesTheEnvironment) {
  const TokenCase& c = GetParam();
  setOrUnset("XDG_ACTIVATION_TOKEN", c.activationToken);
  setOrUnset("DESKTOP_STARTUP_ID", c.startupId);

  ActivationToken token = ActivationToken::fromEnvironment();
  EXPECT_EQ(std::getenv("XDG_ACTIVATION_TOKEN"), nullptr);
  EXPECT_EQ(std::getenv("DESKTOP_STARTUP_ID"), nullptr);
  EXPECT_EQ(token.take(), c.expected);
  EXPECT_EQ(token.take(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ActivationTokenTest,
    testing::Values(TokenCase{"both", "wayland-token", "x11-id", "wayland-token"},
                    TokenCase{"emptyWaylandToken", "", "x11-id", "x11-id"},
                    TokenCase{"startupIdOnly", nullptr, "x11-id", "x11-id"},
                    TokenCase{"bothEmpty", "", "", ""}, TokenCase{"neither", nullptr, nullptr, ""}),
    [](const testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillane
