// The Windows workspace when File Explorer cannot be opened on the place: an alert, never nothing.

#include "platform/windows/windows_workspace.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace quillane {
namespace {

class RecordedAlerts final : public AlertPresenter {
 public:
  void runModal(const std::string& title, const AlertText& text) override {
    shown.emplace_back(title, text);
  }
  std::vector<std::pair<std::string, AlertText>> shown;
};

TEST(WindowsWorkspaceTest, AFolderThatExplorerCannotOpenIsSaidInAnAlert) {
  RecordedAlerts alerts;
  const auto workspace = makeWindowsWorkspace(alerts);
  // Gone since the disk work found it.
  EXPECT_FALSE(workspace->open(FileURL("C:/Quillane absent/\xC3\x89t\xC3\xA9", true)));
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0].first, kExplorerFailedTitle);
  EXPECT_EQ(alerts.shown[0].second,
            AlertText(kExplorerFailedText).appendName("C:\\Quillane absent\\\xC3\x89t\xC3\xA9"));

  // A file whose folder cannot be opened either.
  workspace->reveal({FileURL("C:/Quillane absent/notes.txt")});
  ASSERT_EQ(alerts.shown.size(), 2u);
  EXPECT_EQ(alerts.shown[1].second,
            AlertText(kExplorerFailedText).appendName("C:\\Quillane absent"));
}

}  // namespace
}  // namespace quillane
