#include "app/app_delegate.h"

#include <type_traits>
#include <variant>

#include "app/answered_requests.h"
#include "app/disk_findings.h"
#include "app/texts.h"
#include "platform/link.h"
#include "resolver/drive_resolver.h"
#include "resolver/lookup_hooks.h"

namespace quillane {

// The accounts' turns end with the lookup's time, which leaves the walk on disk the last stall
// limit of the disk deadline's total.
static_assert(std::chrono::milliseconds(kLookupTimeMs) + kDiskWorkLimit <=
                  kDiskWorkLimit * kDiskWorkTotalFactor,
              "the lookup's time must leave the walk its time");

namespace {

constexpr char kHandledScheme[] = "tessaline";

bool isIdentifierCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

}  // namespace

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

AlertText notOnDiskText(const Texts& texts, const std::vector<std::string>& titles) {
  AlertText text(texts.notOnDiskTextPrefix);
  for (size_t i = 0; i < titles.size(); ++i) {
    if (i > 0) {
      text.appendWording(texts.notOnDiskTitleSeparator);
    }
    text.appendName(titles[i]);
  }
  return text;
}

AppDelegate::AppDelegate(Application& app, Workspace& workspace, AlertPresenter& alerts,
                         const FileSystem& fm, const Texts& texts,
                         std::chrono::milliseconds diskWorkLimit, const DriveLayout* layout)
    : app_(app),
      workspace_(workspace),
      alerts_(alerts),
      fm_(fm),
      texts_(texts),
      layout_(layout),
      diskDeadline_(diskWorkLimit) {
  // The lookups run on the deadline's worker: their lock waits and scans are progress, and work
  // that is no longer waited for stops.
  setLookupHooks({&DiskDeadline::progress, &DiskDeadline::abandoned});
}

void AppDelegate::applicationDidFinishLaunching() {
  app_.asyncAfter(kLaunchDelay, [this] { welcomeTimerFired(); });
}

void AppDelegate::welcomeTimerFired() {
  if (receivedURL_) {
    return;  // the open-links path ends the application
  }
  busy_ = true;
  alert(texts_.welcomeTitle, AlertText(texts_.welcomeText).withKind(AlertKind::information));
  busy_ = false;
  handleQueueThenTerminate();  // links that came while the welcome was up, if any
}

void AppDelegate::applicationOpenLinks(const std::vector<std::string>& links) {
  receivedURL_ = true;
  queue_.insert(queue_.end(), links.begin(), links.end());
  if (busy_) {
    return;  // the call that is showing an outcome takes them in turn
  }
  handleQueueThenTerminate();
}

void AppDelegate::handleQueueThenTerminate() {
  busy_ = true;
  while (!queue_.empty() && !diskDeadline_.abandonedWork()) {
    const std::string link = std::move(queue_.front());
    queue_.pop_front();
    handle(link);
  }
  // With the drive no longer answering, the links still waiting would wait on it too.
  queue_.clear();
  busy_ = false;
  app_.terminate();
}

void AppDelegate::handle(const std::string& link) {
  const std::optional<Link> parsed = parseLink(link);
  if (!parsed || parsed->scheme != kHandledScheme) {
    return;  // not meant for this application: nothing is shown
  }
  const std::string& identifier = parsed->identifier;
  if (!isAcceptedIdentifier(identifier)) {
    alert(texts_.unrecognisedLinkTitle, texts_.unrecognisedLinkText);
    return;
  }
  // The file system (fm_) outlives any worker: the process never destroys it while work is
  // abandoned. Meanwhile the workspace gets ready to show the outcome (withdrawn again before any
  // alert).
  const std::optional<LinkFindings> findings = diskDeadline_.run(
      [&fm = fm_, layout = layout_, identifier] {
        // Every request that the drive answers is progress: only one that it does not answer
        // lets the deadline pass.
        const AnsweredRequestsAreProgress answering(fm);
        return findOnDisk(answering, identifier, layout);
      },
      [this] { workspace_.prepare(); });
  if (!findings) {
    alert(texts_.driveNotAnsweringTitle, texts_.driveNotAnsweringText);
    return;
  }
  std::visit(
      [this, &findings](const auto& outcome) {
        using Case = std::decay_t<decltype(outcome)>;
        if constexpr (std::is_same_v<Case, ResolveResult::Exact> ||
                      std::is_same_v<Case, ResolveResult::Partial>) {
          showFolder(*findings->folder);
        } else if constexpr (std::is_same_v<Case, ResolveResult::File>) {
          workspace_.reveal({outcome.url});
        } else if constexpr (std::is_same_v<Case, ResolveResult::NotOnDisk>) {
          alert(texts_.notOnDiskTitle, notOnDiskText(texts_, outcome.titles));
        } else if constexpr (std::is_same_v<Case, ResolveResult::NotInDatabase>) {
          alert(texts_.notInDatabaseTitle, texts_.notInDatabaseText);
        } else {
          static_assert(std::is_same_v<Case, ResolveResult::DriveNotRunning>);
          alert(texts_.driveNotRunningTitle, texts_.driveNotRunningText);
        }
      },
      findings->result.value);
}

void AppDelegate::showFolder(const FolderDisplay& folder) {
  if (folder.opens) {
    workspace_.open(folder.url);
  } else {
    workspace_.reveal({folder.url});
  }
}

void AppDelegate::alert(const std::string& title, const AlertText& text) {
  workspace_.withdraw();  // whatever the disk work's wait prepared will not be shown
  app_.activate();
  alerts_.runModal(title, text);
}

}  // namespace quillane
