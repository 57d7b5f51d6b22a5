#include "app/app_delegate.h"

#include <type_traits>
#include <variant>

#include "app/disk_findings.h"
#include "app/texts.h"
#include "platform/link.h"
#include "resolver/drive_resolver.h"

namespace quillane {

namespace {

constexpr char kHandledScheme[] = "tessaline";
constexpr char kIdentifierItem[] = "id";

std::string asciiLowercased(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

bool isIdentifierCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

}  // namespace

std::string linkIdentifier(const std::string& link) {
  const std::optional<LinkComponents> components = linkComponents(link);
  if (!components || !components->queryItems) {
    return "";
  }
  for (const QueryItem& item : *components->queryItems) {
    if (item.name == kIdentifierItem) {
      return item.value.value_or("");
    }
  }
  return "";
}

bool isAcceptedIdentifier(const std::string& identifier) {
  if (identifier == kRootIdentifier) {
    return true;
  }
  if (identifier.empty()) {
    return false;
  }
  for (const char c : identifier) {
    if (!isIdentifierCharacter(c)) {
      return false;
    }
  }
  return true;
}

AlertText notOnDiskText(const std::vector<std::string>& titles) {
  AlertText text(texts::kNotOnDiskTextPrefix);
  for (size_t i = 0; i < titles.size(); ++i) {
    if (i > 0) {
      text.appendWording(texts::kNotOnDiskTitleSeparator);
    }
    text.appendName(titles[i]);
  }
  return text;
}

AppDelegate::AppDelegate(Application& app, Workspace& workspace, AlertPresenter& alerts,
                         const FileManager& fm, std::chrono::milliseconds diskWorkLimit)
    : app_(app), workspace_(workspace), alerts_(alerts), fm_(fm), diskDeadline_(diskWorkLimit) {}

void AppDelegate::applicationDidFinishLaunching() {
  app_.asyncAfter(kLaunchDelay, [this] { welcomeTimerFired(); });
}

void AppDelegate::welcomeTimerFired() {
  if (receivedURL_) {
    return;  // the open-links path ends the application
  }
  alert(texts::kWelcomeTitle, texts::kWelcomeText);
  app_.terminate();
}

void AppDelegate::applicationOpenURLs(const std::vector<std::string>& links) {
  receivedURL_ = true;
  for (const std::string& link : links) {
    handle(link);
    if (diskDeadline_.abandonedWork()) {
      break;  // the drive has stopped answering: the links after this one would wait on it too
    }
  }
  app_.terminate();
}

void AppDelegate::handle(const std::string& link) {
  const std::optional<std::string> scheme = linkScheme(link);
  if (!scheme || asciiLowercased(*scheme) != kHandledScheme) {
    return;  // not meant for this application: nothing is shown
  }
  const std::string identifier = linkIdentifier(link);
  if (!isAcceptedIdentifier(identifier)) {
    alert(texts::kUnrecognisedLinkTitle, texts::kUnrecognisedLinkText);
    return;
  }
  // The file manager outlives any worker: the process never destroys it while work is abandoned.
  const std::optional<LinkFindings> findings =
      diskDeadline_.run([&fm = fm_, identifier] { return findOnDisk(fm, identifier); });
  if (!findings) {
    alert(texts::kDriveNotAnsweringTitle, texts::kDriveNotAnsweringText);
    return;
  }
  std::visit(
      [this, &findings](const auto& outcome) {
        using Case = std::decay_t<decltype(outcome)>;
        if constexpr (std::is_same_v<Case, ResolveResult::Exact> ||
                      std::is_same_v<Case, ResolveResult::Partial>) {
          showFolder(*findings->folder);
        } else if constexpr (std::is_same_v<Case, ResolveResult::File>) {
          workspace_.activateFileViewerSelectingURLs({outcome.url});
        } else if constexpr (std::is_same_v<Case, ResolveResult::NotOnDisk>) {
          alert(texts::kNotOnDiskTitle, notOnDiskText(outcome.titles));
        } else if constexpr (std::is_same_v<Case, ResolveResult::NotInDatabase>) {
          alert(texts::kNotInDatabaseTitle, texts::kNotInDatabaseText);
        } else {
          static_assert(std::is_same_v<Case, ResolveResult::DriveNotRunning>);
          alert(texts::kDriveNotRunningTitle, texts::kDriveNotRunningText);
        }
      },
      findings->result.value);
}

void AppDelegate::showFolder(const FolderDisplay& folder) {
  if (folder.opens) {
    workspace_.openURL(folder.url);
  } else {
    workspace_.activateFileViewerSelectingURLs({folder.url});
  }
}

void AppDelegate::alert(const std::string& title, const AlertText& text) {
  app_.activate();
  alerts_.runModal(title, text);
}

}  // namespace quillane
