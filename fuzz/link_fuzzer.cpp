// Fuzz target for incoming links: the scheme, the query items and the identifier, and then the
// delegate's handling of a whole command line of them.
//
// The input is split on NUL bytes into links, the way the desktop hands them over as separate
// arguments (an argument cannot hold a NUL). Besides running under the sanitizers, it checks:
//   - a scheme, when one is read, is the text before the first ":";
//   - an accepted identifier is "root" or made only of [A-Za-z0-9_-]: a NUL or any other byte
//     that a percent-escape brings in never passes;
//   - on a home with no drive, each link of the scheme "tessaline" (any letter case) gives
//     exactly one alert (after bringing the application to the front), the one its identifier calls
//     for, and a link of any other scheme gives nothing; then the application ends, once.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_delegate.h"
#include "app/texts.h"
#include "platform/file_manager.h"
#include "platform/link.h"
#include "tests/support/fake_desktop.h"

namespace {

using namespace quillane;

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

bool isPlainIdentifier(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  for (const char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) {
      return false;
    }
  }
  return true;
}

bool isTessalineScheme(const std::string& link) {
  const std::optional<std::string> scheme = linkScheme(link);
  if (!scheme || scheme->size() != 9) {
    return false;
  }
  std::string lower = *scheme;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower == "tessaline";
}

// The alert that one tessaline link must give on a home without a drive.
std::string expectedEvent(const std::string& link) {
  const std::string identifier = linkIdentifier(link);
  if (isAcceptedIdentifier(identifier)) {
    return std::string("alert ") + texts::kDriveNotRunningTitle + " | " +
           texts::kDriveNotRunningText;
  }
  return std::string("alert ") + texts::kUnrecognisedLinkTitle + " | " +
         texts::kUnrecognisedLinkText;
}

void checkOneLink(const std::string& link) {
  if (const std::optional<std::string> scheme = linkScheme(link)) {
    require(!scheme->empty());
    require(link.compare(0, scheme->size(), *scheme) == 0);
    require(link.size() > scheme->size() && link[scheme->size()] == ':');
    require(scheme->find(':') == std::string::npos);
  }
  if (const std::optional<LinkComponents> components = linkComponents(link)) {
    if (components->queryItems) {
      for (const QueryItem& item : *components->queryItems) {
        // Decoding only ever shortens the text.
        require(item.name.size() <= link.size());
        require(!item.value || item.value->size() <= link.size());
      }
    }
  }
  const std::string identifier = linkIdentifier(link);
  if (isAcceptedIdentifier(identifier)) {
    require(identifier == "root" || isPlainIdentifier(identifier));
  }
  require(isAcceptedIdentifier(identifier) ==
          (identifier == "root" || isPlainIdentifier(identifier)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> links;
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t end = std::min(input.find('\0', start), input.size());
    links.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }

  std::vector<std::string> expected;
  for (const std::string& link : links) {
    checkOneLink(link);
    if (isTessalineScheme(link)) {
      expected.push_back("activate");  // an alert is brought to the front first
      expected.push_back(expectedEvent(link));
    }
  }
  expected.push_back("terminate");

  testing::DesktopLog log;
  testing::FakeApplication app(log);
  testing::RecordingWorkspace workspace(log);
  testing::RecordingAlerts alerts(log);
  // Nothing below this home exists, so every accepted identifier meets "drive not running"
  // without a database being read.
  RealFileManager fm(FileURL("/nonexistent/quillane-fuzz-home", true));
  AppDelegate delegate(app, workspace, alerts, fm);
  delegate.applicationOpenURLs(links);
  require(log.events == expected);
  return 0;
}
