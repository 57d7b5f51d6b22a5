// The desktop services that the application shell uses: the application object with its event
// loop, the workspace that shows locations in the file manager, and modal alerts.
//
// Every call happens on the main thread. Each shell has its desktop backends (on Linux its own
// event loop, the FileManager1 module on the session bus and the quillane-alert program; AppKit
// on macOS; Win32 on Windows) and Linux also a terminal backend (lines on standard output); the
// delegate sees only these interfaces, so the same delegate serves them all.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_url.h"

namespace quillane {

// Receives the application's launch and open-links events, on the main thread.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  // Once, at the end of launch, before any links are handed over.
  virtual void applicationDidFinishLaunching() = 0;
  // With the links the process was started for, in order. Not called when there are none. A
  // platform that receives more links while the application runs (another open event) calls it
  // again with them, also from inside a modal alert's loop.
  virtual void applicationOpenLinks(const std::vector<std::string>& links) = 0;
};

class Application {
 public:
  virtual ~Application() = default;

  // Runs the event loop: delivers the end of launch to `delegate`, then the links (if any) from
  // the loop, and returns once terminate() has been called. `delegate` must outlive the call.
  virtual void run(ApplicationDelegate& delegate, std::vector<std::string> links) = 0;

  // Runs `task` once on the main thread when `delay` has passed, also inside a nested loop (a
  // modal alert). Tasks still pending at terminate() never run.
  virtual void asyncAfter(std::chrono::milliseconds delay, std::function<void()> task) = 0;

  // Ends the event loop. Nothing of the application runs after the current callback returns.
  virtual void terminate() = 0;

  // Makes the application the active one, so that its next alert stands in front.
  virtual void activate() = 0;
};

// What is shown comes from the caller's disk work, which ran under its deadline: open() is given a
// folder that the disk work found to be one, reveal() items that it found on disk. A workspace
// reads nothing on disk itself (a drive that has stopped answering would hold the main thread
// with no deadline).
class Workspace {
 public:
  virtual ~Workspace() = default;
  // Shows the contents of the folder at `url` in the file manager. False when that failed; the
  // caller may ignore it.
  virtual bool open(const FileURL& url) = 0;
  // Shows the folders that hold `urls`, with those items selected. Never opens or launches them.
  virtual void reveal(const std::vector<FileURL>& urls) = 0;
  // Called while the disk work of a link runs, so that what showing its outcome needs (loading
  // code, connecting to the file manager) is under way by the time it is known; returns at once.
  // Nothing is shown. The default does nothing.
  virtual void prepare() {}
  // The outcome is not shown here (an alert instead): what prepare() started is withdrawn, a
  // connection being made cancelled or closed, before the caller goes on. Also when nothing was
  // prepared. The default does nothing.
  virtual void withdraw() {}
};

// An alert's informative text, as pieces: the application's own wording, and names that come
// from elsewhere (Drive titles, which whoever shares a folder chooses). A presenter shows the
// wording as it stands, but may have to make a name harmless before showing it (line breaks,
// direction overrides), so it must know which piece is which.
// What an alert tells the user: that something did not work (the default), or only information
// (the welcome). A desktop alert shows it as its icon.
enum class AlertKind { warning, information };

struct AlertText {
  struct Piece {
    bool isName = false;
    std::string text;
    bool operator==(const Piece&) const = default;
  };

  AlertText() = default;
  // Wording alone. Implicit, so that a fixed text stands wherever an alert text is wanted.
  AlertText(std::string wording) { appendWording(std::move(wording)); }
  AlertText(const char* wording) : AlertText(std::string(wording)) {}

  AlertText& appendWording(std::string wording) {
    pieces.push_back({false, std::move(wording)});
    return *this;
  }
  AlertText& appendName(std::string name) {
    pieces.push_back({true, std::move(name)});
    return *this;
  }

  AlertText& withKind(AlertKind newKind) {
    kind = newKind;
    return *this;
  }

  // Every piece joined, exactly as it stands.
  std::string plain() const {
    std::string joined;
    for (const Piece& piece : pieces) {
      joined.append(piece.text);
    }
    return joined;
  }

  bool operator==(const AlertText&) const = default;

  std::vector<Piece> pieces;
  AlertKind kind = AlertKind::warning;
};

class AlertPresenter {
 public:
  virtual ~AlertPresenter() = default;
  // Shows a modal alert with `title` (the application's own wording) as its message, `text` as
  // its informative text and a single "OK" button; returns when OK has been pressed.
  virtual void runModal(const std::string& title, const AlertText& text) = 0;
};

}  // namespace quillane
