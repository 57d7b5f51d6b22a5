#include "app/app_delegate.h"

#include <type_traits>
#include <variant>

#include "app/texts.h"
#include "platform/link.h"
#include "resolver/drive_resolver.h"

namespace quillane {

namespace {

constexpr char kHandledScheme[] = "tessaline";
constexpr char kIdentifierItem[] = "id";
constexpr char kRootIdentifier[] = "root";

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

// Open a plain folder; reveal anything else (a file, a package, an application bundle, or a
// location whose properties cannot be read), so that nothing is ever launched.
bool shouldOpen(const std::optional<ResourceValues>& values) {
  if (!values || values->isDirectory != true) {
    return false;
  }
  return values->isPackage != true && values->isApplication != true;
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
                         const FileManager& fm)
    : app_(app), workspace_(workspace), alerts_(alerts), fm_(fm) {}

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
  const ResolveResult result = DriveResolver(fm_).resolve(identifier);
  std::visit(
      [this](const auto& outcome) {
        using Case = std::decay_t<decltype(outcome)>;
        if constexpr (std::is_same_v<Case, ResolveResult::Exact> ||
                      std::is_same_v<Case, ResolveResult::Partial>) {
          showFolder(outcome.url);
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
      result.value);
}

void AppDelegate::showFolder(const FileURL& url) {
  const FileURL resolved = url.resolvingSymlinksInPath();
  if (shouldOpen(fm_.resourceValues(resolved))) {
    workspace_.openURL(resolved);
  } else {
    workspace_.activateFileViewerSelectingURLs({resolved});
  }
}

void AppDelegate::alert(const std::string& title, const AlertText& text) {
  app_.activate();
  alerts_.runModal(title, text);
}

}  // namespace quillane
