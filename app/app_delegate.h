// AppDelegate: the application's delegate. It greets the user when no link comes, and turns each
// incoming link into exactly one thing the user sees: a folder in the file manager, an item
// selected in its folder, or an alert that says why neither is possible. Then it ends the
// application.
//
// All of it runs on the main thread. The delegate holds references to the platform services it is
// given; they must outlive it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/file_manager.h"
#include "platform/file_url.h"

namespace quillane {

class AppDelegate final : public ApplicationDelegate {
 public:
  // How long after the end of launch the welcome waits for links.
  static constexpr std::chrono::milliseconds kLaunchDelay{600};

  AppDelegate(Application& app, Workspace& workspace, AlertPresenter& alerts,
              const FileManager& fm);

  // Arms the welcome timer and returns at once.
  void applicationDidFinishLaunching() override;

  // Handles each link in order, each outcome shown (and any alert dismissed) before the next, then
  // ends the application. Marks the launch as having received links before anything else.
  void applicationOpenURLs(const std::vector<std::string>& links) override;

  // Whether links have been handed over during this launch. Never goes back to false.
  bool receivedURL() const { return receivedURL_; }

 private:
  void welcomeTimerFired();
  void handle(const std::string& link);
  void showFolder(const FileURL& url);
  void alert(const std::string& title, const AlertText& text);

  Application& app_;
  Workspace& workspace_;
  AlertPresenter& alerts_;
  const FileManager& fm_;
  bool receivedURL_ = false;
};

// The identifier carried by `link`: the value of its first query item named "id", or "" when
// the link cannot be split, has no query, has no such item, or that item has no value.
std::string linkIdentifier(const std::string& link);

// Whether `identifier` is "root" or one or more of [A-Za-z0-9_-] and nothing else.
bool isAcceptedIdentifier(const std::string& identifier);

// The informative text of the not-on-disk alert for `titles`: each title a name piece, the
// prefix and the separators wording.
AlertText notOnDiskText(const std::vector<std::string>& titles);

}  // namespace quillane
