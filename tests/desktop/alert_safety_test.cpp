// The desktop alert against what a hostile drive or an unusual desktop puts in its way: texts of
// any length, titles long enough to push the OK button off the screen, a home without ~/.cache, a
// helper started without its parent or its message, and a Quillane that is killed while its alert
// is up.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/activation_token.h"
#include "platform/linux/alert_launcher.h"
#include "platform/linux/alert_message.h"
#include "platform/linux/event_loop.h"
#include "tests/desktop/desktop_session.h"
#include "tests/desktop/lagging_display.h"
#include "tests/desktop/private_bus.h"
#include "tests/desktop/process_sweep.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/process_table.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::DesktopSession;
using testing::Environment;
using testing::kAlertWindowTitle;
using testing::ScratchDir;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

class RecordingFallback final : public AlertPresenter {
 public:
  void runModal(const std::string& title, const AlertText&) override { titles.push_back(title); }
  std::vector<std::string> titles;
};

struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Where window `id` stands on `display`, from xdotool.
std::optional<Geometry> windowGeometry(const testing::XDisplay& display, const std::string& id) {
  const testing::ProcessResult shown =
      testing::runProcess("/usr/bin/xdotool", {"getwindowgeometry", "--shell", id},
                          {{"DISPLAY", display.name()}, {"PATH", "/usr/bin:/bin"}});
  std::map<std::string, int> values;
  for (const std::string& line : testing::lines(shown.standardOutput)) {
    const std::string::size_type equals = line.find('=');
    if (equals != std::string::npos) {
      values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
    }
  }
  if (shown.exitStatus != 0 || values.count("WIDTH") == 0 || values.count("HEIGHT") == 0) {
    return std::nullopt;
  }
  return Geometry{values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

// Every entry below `root` with its kind and, for a file, its bytes (its size and time of change
// alone past 4 KiB, such as a font's).
testing::FolderSnapshot entries(const std::string& root) {
  return testing::snapshotFolder(root, 4096);
}

// Whether `pid` has ended (reaping it when it is a child of this process) within `timeout`.
bool endsWithin(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    waitpid(pid, nullptr, WNOHANG);
    if (!testing::isRunning(pid)) {
      waitpid(pid, nullptr, WNOHANG);
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
}

// Where the dialog of `text` stands on `display` (the session's unless given), shown through the
// launcher and dismissed; nothing when no dialog was seen or the launcher fell back.
std::optional<Geometry> dialogGeometry(const AlertText& text, const std::string& screenshot,
                                       testing::XDisplay* display = nullptr) {
  DesktopSession& session = DesktopSession::current();
  testing::XDisplay& shownOn = display ? *display : session.x();
  // The launcher starts the alert program with this process's environment.
  setenv("DISPLAY", shownOn.name().c_str(), 1);
  RecordingFallback fallback;
  ActivationToken noToken("");
  EventLoop loop;
  const auto alerts = makeAlertLauncher({std::string(QUILLANE_BUILD_DIR) + "/quillane-alert"},
                                        fallback, noToken, loop);
  std::optional<Geometry> geometry;
  bool dismissed = false;
  std::thread user([&] {
    const auto window = shownOn.waitForWindow(kAlertWindowTitle, 30s);
    if (window) {
      geometry = windowGeometry(shownOn, *window);
      shownOn.screenshot(screenshot);
      dismissed = shownOn.pressReturn(*window);
    }
  });
  alerts->runModal("Dossier introuvable", text);
  user.join();
  setenv("DISPLAY", session.display().c_str(), 1);
  EXPECT_EQ(fallback.titles, std::vector<std::string>{}) << "the alert program must show it";
  EXPECT_TRUE(dismissed);
  return dismissed && fallback.titles.empty() ? geometry : std::nullopt;
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    out += text;
  }
  return out;
}

// Texts far past what one argument can hold, titles of thousands of characters, many long titles,
// titles past what the alert program reads, and one unbreakable cluster: the dialog still comes,
// and stays narrow with OK on the screen.
TEST(AlertSafetyTest, TextsOfAnyLengthReachTheAlertProgramAndTheDialogStaysOnTheScreen) {
  AlertText manyNames("Chemin cherché : ");
  for (int i = 0; i < 64; ++i) {
    manyNames.appendName(std::string(120, static_cast<char>('a' + i % 26))).appendWording(" / ");
  }
  // 64 titles of 32 KiB of ill-formed bytes, as kept (each byte a U+FFFD): 6.3 MB, more than the
  // alert program reads.
  AlertText manyIllFormedNames("Chemin cherché : ");
  for (int i = 0; i < 64; ++i) {
    manyIllFormedNames.appendName(repeated("\uFFFD", 32 * 1024)).appendWording(" / ");
  }
  const struct {
    const char* name;
    AlertText text;
  } cases[] = {
      {"many-ill-formed-titles", manyIllFormedNames},
      {"long-titles", AlertText("Chemin cherché : ")
                          .appendName(std::string(5000, 'W'))
                          .appendWording(" / ")
                          .appendName(std::string(200 * 1024, 'n'))},
      // 3,359 px high on a 1,080 px screen before the whole text had a bound
      {"many-long-titles", manyNames},
      // two titles of wide characters, 1,860 px high when the bound counted characters alone
      {"wide-titles", AlertText("Chemin cherché : ")
                          .appendName(repeated("\uFDFD", 120))
                          .appendWording(" / ")
                          .appendName(repeated("\uFDFD", 120))},
      // one grapheme cluster, 2,110 px wide before clusters were broken
      {"one-long-cluster",
       AlertText("Chemin cherché : ").appendName(repeated("\u1100", 120)).appendWording(" / ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Geometry> geometry = dialogGeometry(c.text, c.name);
    ASSERT_TRUE(geometry) << "no dialog seen";
    EXPECT_LE(geometry->width, 700);
    EXPECT_GE(geometry->x, 0);
    EXPECT_GE(geometry->y, 0);
    EXPECT_LE(geometry->x + geometry->width, kScreenWidth);
    EXPECT_LE(geometry->y + geometry->height, kScreenHeight);
  }
}

// A letter under 119 combining marks drew its tower over the heading and out of the dialog, which
// kept the height of one line: the dialog now holds what the text draws (each mark stacks at
// least two pixels above the one below), and on a screen lower than that, it fits by shorter
// names, as it does whatever makes the text draw high (a title of wide characters, U+FDFD).
TEST(AlertSafetyTest, TowersOfCombiningMarksDrawWithinTheDialog) {
  const auto path = [](const std::string& first, const std::string& last) {
    return AlertText("Chemin cherché : ").appendName(first).appendWording(" / ").appendName(last);
  };
  const std::optional<Geometry> plain = dialogGeometry(path("a", "a"), "towerless");
  const std::optional<Geometry> rising = dialogGeometry(
      path("a" + repeated("\u0301", 119), "a" + repeated("\u0301", 119)), "rising-towers");
  ASSERT_TRUE(plain && rising);
  EXPECT_GE(rising->height, plain->height + 119 * 2);

  // On a screen lower than that dialog, the names are shortened until it fits.
  constexpr int kLowScreenHeight = 400;
  testing::XDisplay low(DesktopSession::current().scratch("low-screen"),
                        "1024x" + std::to_string(kLowScreenHeight) + "x24");
  const std::optional<Geometry> fitted = dialogGeometry(
      path("a" + repeated("\u0301", 119), "a" + repeated("\u0301", 119)), "low-screen", &low);
  ASSERT_TRUE(fitted);
  ASSERT_GT(rising->height, kLowScreenHeight);
  EXPECT_GE(fitted->y, 0);
  EXPECT_LE(fitted->y + fitted->height, kLowScreenHeight);
}

// A title of blanks before a sentence put that sentence on a line of its own, as if the alert
// said it: the run now takes the room of one character, and the dialog is as high as with a
// plain short title.
TEST(AlertSafetyTest, ARunOfBlanksInATitleMakesNoLineOfItsOwn) {
  const std::string blanks =
      std::string(60, ' ') + repeated("\u3000", 20) + repeated("\u2800", 20) + "\u00A0\u2003";
  const auto text = [](const std::string& second) {
    return AlertText("Chemin cherché : ")
        .appendName("Rapport")
        .appendWording(" / ")
        .appendName(second);
  };
  const std::optional<Geometry> plain =
      dialogGeometry(text("x Google Drive ne répond pas."), "plain-title");
  const std::optional<Geometry> blank =
      dialogGeometry(text(blanks + "Google Drive ne répond pas."), "blank-run-title");
  ASSERT_TRUE(plain && blank);
  EXPECT_EQ(blank->height, plain->height);
}

// FONTCONFIG_FILE naming a file that is not there left the alert without a font: every character
// a box, and a dialog 20,000 px high. It now has the system's fonts, and the dialog of a plain
// text is as high as with no FONTCONFIG_FILE.
TEST(AlertSafetyTest, AFontconfigFileThatIsNotThereLeavesTheSystemsFonts) {
  const AlertText text =
      AlertText("Chemin cherché : ").appendName("Rapport").appendWording(" / ").appendName("B");
  const std::optional<Geometry> plain = dialogGeometry(text, "fonts-plain");
  setenv("FONTCONFIG_FILE", "/nonexistent/fonts.conf", 1);
  const std::optional<Geometry> missing = dialogGeometry(text, "fonts-missing-file");
  unsetenv("FONTCONFIG_FILE");
  ASSERT_TRUE(plain && missing);
  EXPECT_EQ(missing->height, plain->height);
  EXPECT_EQ(missing->width, plain->width);
}

// Hands `root` and everything below it to the unprivileged user "nobody".
void handToNobody(const std::string& root) {
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(chown(root.c_str(), kNobody, kNobody), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
  }
}

// GLib takes ~/.cache for the runtime folder when XDG_RUNTIME_DIR is not set, and creates it;
// fontconfig writes a cache for fonts of the user's own in ~/.cache/fontconfig when it may not
// write into /var/cache/fontconfig, as an unprivileged user. The alert must leave the home, and
// the temporary folder, as they were, and still be shown. A display that goes away ends the alert
// program at once, without its clean-up.
//
// With a session bus that starts the desktop's services (the accessibility bus, dconf, GVfs) and
// no XDG_RUNTIME_DIR, as under a bare window manager or dbus-run-session, each service that the
// bus starts at the alert's or the module's request takes ~/.cache for its runtime folder.
TEST(AlertSafetyTest, AnAlertWritesNothingInTheHomeOrTheTemporaryFolder) {
  static const struct {
    const char* name;
    std::vector<const char*> unset;
    bool displayLost;
    bool unprivileged;
    bool desktopServices = false;
  } cases[] = {
      {"the session's folders", {}, false, false},
      {"no runtime or cache folder", {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}, false, false},
      {"no XDG folder at all",
       {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"},
       false,
       false},
      {"no runtime folder, display lost", {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}, true, false},
      {"an unprivileged user with a font of their own",
       {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"},
       false,
       true},
      {"a bus that starts the desktop's services, no runtime folder",
       {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "NO_AT_BRIDGE",
        "GSETTINGS_BACKEND"},
       false,
       false,
       true},
  };
  DesktopSession& session = DesktopSession::current();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir home;
    home.makeFile("Documents/notes.txt", "notes");
    home.makeFolder(".config");
    ScratchDir temporary;
    if (c.unprivileged) {
      // A font that no system cache knows under this path: fontconfig has to scan it.
      home.makeFolder(".local/share/fonts");
      std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 home.at(".local/share/fonts/Mine.ttf"));
      handToNobody(home.path());
      handToNobody(temporary.path());
    }
    const auto homeBefore = entries(home.path());
    std::optional<testing::XDisplay> ownDisplay;
    Environment environment = session.environment(home.path());
    if (c.displayLost) {
      ownDisplay.emplace(session.scratch("short-lived-display"));
      environment["DISPLAY"] = ownDisplay->name();
    }
    for (const char* name : c.unset) {
      environment.erase(name);
    }
    environment["TMPDIR"] = temporary.path();
    // The services the bus starts carry this entry, so that they can be ended by their ids.
    const std::string serviceMarker = "QUILLANE_TEST_SERVICES=" + temporary.path();
    std::optional<testing::PrivateBus> bus;
    if (c.desktopServices) {
      Environment busEnvironment = environment;
      busEnvironment["QUILLANE_TEST_SERVICES"] = temporary.path();
      bus.emplace(session.scratch("desktop-services-bus"), busEnvironment);
      for (const char* name : {"org.a11y.Bus", "ca.desrt.dconf", "org.gtk.vfs.Daemon"}) {
        bus->copyService(std::string("/usr/share/dbus-1/services/") + name + ".service", name);
      }
      environment["DBUS_SESSION_BUS_ADDRESS"] = bus->address();
    }
    std::vector<std::string> command = {QUILLANE_EXECUTABLE, "tessaline://open?id=root"};
    if (c.unprivileged) {
      command.insert(command.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    }
    ChildProcess quillane(
        c.unprivileged ? "/usr/bin/setpriv" : command.front(),
        c.unprivileged ? command : std::vector<std::string>(command.begin() + 1, command.end()),
        environment, session.scratch("no-writes"));
    testing::XDisplay& display = ownDisplay ? *ownDisplay : session.x();
    const auto window = display.waitForWindow(kAlertWindowTitle, 30s);
    ASSERT_TRUE(window) << quillane.standardError();
    if (c.displayLost) {
      // The alert program removes its private folder once the dialog is up, which can be a
      // moment after the window is mapped; a display lost before that ends the alert program with
      // the folder still there. The loss that matters comes later, while the user reads the alert.
      const auto removedBy = std::chrono::steady_clock::now() + 10s;
      while (!entries(temporary.path()).empty() && std::chrono::steady_clock::now() < removedBy) {
        std::this_thread::sleep_for(20ms);
      }
      display.stop();
    } else {
      EXPECT_TRUE(display.pressReturn(*window));
    }
    EXPECT_EQ(quillane.waitForExit(30s), 0) << quillane.standardError();
    EXPECT_EQ(quillane.standardOutput().empty(), !c.displayLost)
        << "the dialog, or the terminal form once the display has gone";
    testing::endProcessesWithEnvironmentEntry(serviceMarker);
    bus.reset();
    EXPECT_EQ(entries(home.path()), homeBefore);
    EXPECT_EQ(entries(temporary.path()), (std::map<std::string, std::string>{}));
  }
}

// With 50 ms of latency each way, GTK's start takes over ten seconds, all of it answers; the
// start's deadline ended it at ten seconds, and Quillane gave the terminal form. The dialog now
// comes, and waits for OK.
TEST(AlertSafetyTest, TheAlertComesOnADisplayThatAnswersSlowly) {
  DesktopSession& session = DesktopSession::current();
  const testing::LaggingDisplay slow(session.display(), 50ms);
  ScratchDir home;
  Environment environment = session.environment(home.path());
  environment["DISPLAY"] = slow.name();
  ChildProcess quillane(QUILLANE_EXECUTABLE, {"tessaline://open?id=root"}, environment,
                        session.scratch("slow-display"));
  const auto window = session.waitForWindow(kAlertWindowTitle, 100s);
  ASSERT_TRUE(window) << quillane.standardError();
  EXPECT_FALSE(quillane.waitForExit(0ms)) << "it must wait for OK";
  EXPECT_TRUE(session.pressReturn(*window));
  EXPECT_EQ(quillane.waitForExit(100s), 0) << quillane.standardError();
  EXPECT_EQ(quillane.standardOutput(), "") << "the dialog, not the terminal form";
}

// The alert program shows nothing for a command line or message it cannot use, nor for a process
// that is not its parent (its parent ended before it could ask to end with it, and it was
// reparented).
TEST(AlertSafetyTest, TheAlertProgramShowsNothingWithoutItsParentOrAMessage) {
  DesktopSession& session = DesktopSession::current();
  const std::string helper = std::string(QUILLANE_BUILD_DIR) + "/quillane-alert";
  const Environment environment = session.environment(session.scratch("alert-program-home"));
  static const struct {
    const char* name;
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {"no argument", {}, 2},
      {"not a process id", {"12x"}, 2},
      {"another process", {std::to_string(session.x().serverPid())}, 3},
      {"its parent, but no message", {std::to_string(getpid())}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(testing::runProcess(helper, c.arguments, environment).exitStatus, c.status);
  }
}

// The alert program, started by this process with `environment`, its standard input the end of a
// socket pair whose other end `input` holds.
struct StartedAlertProgram {
  pid_t pid = -1;
  int input = -1;
};
StartedAlertProgram startAlertProgram(const Environment& environment) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    return {};
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, ends[1], 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  std::string program = std::string(QUILLANE_BUILD_DIR) + "/quillane-alert";
  std::string parent = std::to_string(getpid());
  char* argv[] = {program.data(), parent.data(), nullptr};
  std::vector<std::string> variables;
  for (const auto& [name, value] : environment) {
    variables.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) {
    envp.push_back(variable.data());
  }
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int started = posix_spawn(&pid, program.c_str(), &files, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&files);
  close(ends[1]);
  if (started != 0) {
    close(ends[0]);
    return {};
  }
  return {pid, ends[0]};
}

// The exit status of the child `pid` once it has ended within `timeout` (-1 for a signal), or
// nothing, after which it is killed and reaped.
std::optional<int> exitWithin(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(20ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whatever holds it up, the alert program ends: on SIGTERM while it waits for its message, on a
// message without end (it reads no further than its bound), and on a display that takes the
// connection and never answers (its start has a deadline).
TEST(AlertSafetyTest, TheAlertProgramEndsWhateverHoldsItUp) {
  DesktopSession& session = DesktopSession::current();
  const Environment environment = session.environment(session.scratch("alert-program-home"));
  // Each signal that ends a program, while it reads its message: SIGTERM with the status of a
  // parent that has gone, the others as they end any program; the private folder goes with it.
  for (const auto& [signal, status] :
       {std::pair{SIGTERM, 3}, std::pair{SIGINT, -1}, std::pair{SIGHUP, -1}, std::pair{SIGQUIT, -1},
        std::pair{SIGPIPE, -1}}) {
    SCOPED_TRACE(strsignal(signal));
    ScratchDir temporary;
    Environment reading = environment;
    reading["TMPDIR"] = temporary.path();
    const StartedAlertProgram program = startAlertProgram(reading);
    ASSERT_GT(program.pid, 0);
    const auto madeBy = std::chrono::steady_clock::now() + 10s;
    while (entries(temporary.path()).empty() && std::chrono::steady_clock::now() < madeBy) {
      std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(entries(temporary.path()).empty()) << "no private folder";
    ASSERT_EQ(kill(program.pid, signal), 0);
    EXPECT_EQ(exitWithin(program.pid, 5s), status);
    close(program.input);
    EXPECT_EQ(entries(temporary.path()), (std::map<std::string, std::string>{}));
  }
  {
    // As GDK ends it when the display goes away, during GTK's start too: no clean-up of its own.
    SCOPED_TRACE("ended with no clean-up");
    ScratchDir temporary;
    Environment reading = environment;
    reading["TMPDIR"] = temporary.path();
    const StartedAlertProgram program = startAlertProgram(reading);
    ASSERT_GT(program.pid, 0);
    const auto madeBy = std::chrono::steady_clock::now() + 10s;
    while (entries(temporary.path()).empty() && std::chrono::steady_clock::now() < madeBy) {
      std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(entries(temporary.path()).empty()) << "no private folder";
    ASSERT_EQ(kill(program.pid, SIGKILL), 0);
    EXPECT_EQ(exitWithin(program.pid, 5s), -1);
    close(program.input);
    const auto removedBy = std::chrono::steady_clock::now() + 10s;
    while (!entries(temporary.path()).empty() && std::chrono::steady_clock::now() < removedBy) {
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(entries(temporary.path()), (std::map<std::string, std::string>{}));
  }
  {
    SCOPED_TRACE("a message without end");
    const StartedAlertProgram program = startAlertProgram(environment);
    ASSERT_GT(program.pid, 0);
    const std::string chunk(1 << 20, 'x');
    size_t sent = 0;
    std::string start = "t99999999999:";
    send(program.input, start.data(), start.size(), MSG_NOSIGNAL);
    while (sent < 64 * chunk.size()) {
      const ssize_t n = send(program.input, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      if (n <= 0) {
        break;  // the alert program has stopped reading
      }
      sent += static_cast<size_t>(n);
    }
    EXPECT_LT(sent, 2 * kMaxAlertMessageBytes);
    EXPECT_EQ(exitWithin(program.pid, 10s), 2);
    close(program.input);
  }
  {
    SCOPED_TRACE("a display that never answers");
    int number = 800;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) {
      ++number;
    }
    const std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(number);
    const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listening, 8), 0);
    Environment silent = environment;
    silent["DISPLAY"] = ":" + std::to_string(number);
    // Its private folder goes with it, also when the deadline ends it.
    ScratchDir temporary;
    silent["TMPDIR"] = temporary.path();
    silent.erase("XDG_RUNTIME_DIR");
    const auto started = std::chrono::steady_clock::now();
    const StartedAlertProgram program = startAlertProgram(silent);
    ASSERT_GT(program.pid, 0);
    const std::string message = encodedAlertMessage({"Titre", AlertText("Texte"), ""});
    send(program.input, message.data(), message.size(), MSG_NOSIGNAL);
    shutdown(program.input, SHUT_WR);
    EXPECT_EQ(exitWithin(program.pid, 30s), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    EXPECT_EQ(entries(temporary.path()), (std::map<std::string, std::string>{}));
    close(program.input);
    close(listening);
    unlink(socketPath.c_str());
  }
}

// Killed while its alert is up, Quillane takes the alert with it: the alert program goes, and so
// does its window.
TEST(AlertSafetyTest, TheAlertEndsWhenQuillaneIsKilled) {
  DesktopSession& session = DesktopSession::current();
  ScratchDir home;
  ChildProcess quillane(QUILLANE_EXECUTABLE, {"tessaline://open?id=root"},
                        session.environment(home.path()), session.scratch("killed"));
  ASSERT_TRUE(session.waitForWindow(kAlertWindowTitle, 30s)) << quillane.standardError();
  const std::vector<pid_t> helpers = testing::childrenOf(quillane.pid());
  ASSERT_EQ(helpers.size(), 1u);

  ASSERT_EQ(kill(quillane.pid(), SIGTERM), 0);
  EXPECT_EQ(quillane.waitForExit(10s), -1) << "ended by the signal";
  const bool programEnded = endsWithin(helpers.front(), 10s);
  EXPECT_TRUE(programEnded) << "the alert outlived Quillane";
  EXPECT_EQ(session.visibleWindows(kAlertWindowTitle), std::vector<std::string>{});
  if (!programEnded) {  // still there: it is ours to end, and its pid cannot have been reused
    kill(helpers.front(), SIGKILL);
    endsWithin(helpers.front(), 10s);
  }
}

}  // namespace
}  // namespace quillane
