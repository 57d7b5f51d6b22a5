"""The AppKit shell, built against GNUstep, run as a user meets it: on an X display of its own
(Xvfb), with links on its command line, alerts read off screenshots by OCR and dismissed with the
keyboard, and what it opens or reveals read from its terminal lines.

What each link should give comes from Quillane's terminal build run on the same home: both shells
drive the same delegate, so the AppKit one must show the same outcomes in the same order, its
alerts as NSAlerts. Every test checks that nothing was written into the home, and ends every
process it started (the app, its notification daemon, the X server) by its PID, also on failure.

Run by scripts/test-appkit, which builds the programs and names them in the environment:
QUILLANE_APPKIT (the GNUstep executable), QUILLANE_TERMINAL (the terminal build),
QUILLANE_MAKE_SAMPLE_HOME, QUILLANE_DELIVER_LINK (hands a link to the running shell, as a second
click in the browser does), and QUILLANE_SCREENSHOTS (a folder for the alerts' screenshots).
"""

import base64
import difflib
import hashlib
import os
import signal
import subprocess
import tempfile
import time
import unittest

APPKIT = os.environ.get("QUILLANE_APPKIT", "")
TERMINAL = os.environ.get("QUILLANE_TERMINAL", "")
MAKE_SAMPLE_HOME = os.environ.get("QUILLANE_MAKE_SAMPLE_HOME", "")
DELIVER_LINK = os.environ.get("QUILLANE_DELIVER_LINK", "")
SCREENSHOTS = os.environ.get("QUILLANE_SCREENSHOTS", "")

WELCOME_TITLE = "Quillane est installé"
WELCOME_TEXT = (
    "L'app fonctionne en arrière-plan. Ouvrez un dossier ou un fichier sur drive.google.com, "
    "puis cliquez sur le bouton « Quillane » dans la barre d'outils de Chrome.\n\n"
    "Si l'ancienne app « Tessaline » est encore dans Applications, mettez-la à la corbeille."
)
# The terminal build speaks of the computer and the file manager where the Mac's alerts name the Mac
# and Finder: each of its titles and texts that differ, as the Mac says it.
MAC_WORDING = {
    "Dossier introuvable dans le gestionnaire de fichiers": "Dossier introuvable dans le Finder",
    "Dossier introuvable sur cet ordinateur": "Dossier introuvable sur ce Mac",
    "Le lecteur Google Drive de cet ordinateur ne répond plus. Quittez et relancez Google Drive "
    "pour ordinateur, puis réessayez.":
        "Le lecteur Google Drive de ce Mac ne répond plus. Quittez et relancez Google Drive pour "
        "ordinateur, puis réessayez.",
}
# The share of an alert's characters that OCR must find, in order. OCR misreads a few signs (the
# arrow, « »); another alert's text, or none, scores far below this.
OCR_MATCH = 0.9
LAUNCH_DELAY = 0.6
# AppKit's window levels and style flag, as GNUstep numbers them: the alert stands above floating
# windows (a browser's full-screen window among those it must be seen over).
FLOATING_WINDOW_LEVEL = 3
MODAL_PANEL_WINDOW_LEVEL = 100
NONACTIVATING_PANEL_STYLE = 1 << 7


def normalised(text):
    return " ".join(text.split())


def found_share(expected, seen):
    """The share of `expected`'s characters that appear, in order, in `seen`."""
    expected, seen = normalised(expected), normalised(seen)
    matcher = difflib.SequenceMatcher(None, expected, seen, autojunk=False)
    return sum(block.size for block in matcher.get_matching_blocks()) / max(len(expected), 1)


def unescaped(field):
    """A field of a terminal line as the user would read it."""
    out, i = [], 0
    while i < len(field):
        if field[i] == "\\" and i + 1 < len(field):
            out.append({"n": "\n", "t": "\t", "\\": "\\"}.get(field[i + 1], field[i + 1]))
            i += 2
        else:
            out.append(field[i])
            i += 1
    return "".join(out)


def snapshot(folder):
    """Every entry below `folder` with what a write would change."""
    entries = {}
    for parent, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(parent, name)
            info = os.lstat(path)
            entries[os.path.relpath(path, folder)] = (info.st_mode, info.st_size, info.st_mtime_ns)
    return entries


class Desktop:
    """One test's X display, GNUstep user folders and home, and the processes it started."""

    def __init__(self, test):
        self.test = test
        self.scratch = tempfile.mkdtemp(prefix="quillane-appkit-")
        test.addCleanup(subprocess.run, ["rm", "-rf", self.scratch], check=False)
        self.home = self.folder("home")
        self.display = self._start_display()
        self.environment = {
            "PATH": "/usr/bin:/bin",
            "HOME": self.home,
            "DISPLAY": self.display,
            "LANG": "C.UTF-8",
            "GNUSTEP_CONFIG_FILE": self._gnustep_config(),
            # GNUstep's temporary folder, where its local name server keeps the names of the
            # notification centre and of the app: one of the test's own, so that no other run of
            # a GNUstep program can answer for them.
            "TEMP": self._private_folder("gnustep-temporary"),
        }
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):  # a sanitizer build's settings
            if name in os.environ:
                self.environment[name] = os.environ[name]
        self._start_notification_centre()

    def _start_notification_centre(self):
        """GNUstep's apps post to a distributed notification centre and start its daemon, which
        outlives them, when none answers. One of the test's own serves them instead and ends
        with the test; the app must not start before it has registered its name (kept, base64
        encoded, by GNUstep's local name server in its temporary folder)."""
        gdnc = self.start(["/usr/bin/gdnc", "--no-fork"], "gdnc")
        deadline = time.monotonic() + 10
        name = os.path.join(self.environment["TEMP"], "NSMessagePort", "names",
                            base64.b64encode(b"GDNCServer").decode())
        while not os.path.exists(name) and gdnc.poll() is None:
            if time.monotonic() > deadline:
                raise RuntimeError("gdnc registered no name")
            time.sleep(0.05)

    def _private_folder(self, name):
        """A folder only its owner may enter, as GNUstep wants of its temporary folder."""
        path = self.folder(name)
        os.chmod(path, 0o700)
        return path

    def folder(self, name):
        path = os.path.join(self.scratch, name)
        os.makedirs(path, exist_ok=True)
        return path

    def start(self, command, name, environment=None):
        """Starts `command`; it is ended by its PID when the test ends, whatever the outcome."""
        out = open(os.path.join(self.scratch, name + ".out"), "wb")
        err = open(os.path.join(self.scratch, name + ".err"), "wb")
        process = subprocess.Popen(command, stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                                   env=environment or self.environment)
        self.test.addCleanup(end_process, process, out, err)
        return process

    def _start_display(self):
        # -noreset: Xvfb would otherwise reset, refusing connections for a moment, each time its
        # last client leaves, which is between two runs of the app.
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        self.test.addCleanup(end_process, xvfb)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb gave no display")
        return ":" + number

    def _gnustep_config(self):
        """A copy of the system's GNUstep configuration whose user folders are in the scratch
        folder: GNUstep reads its user folders from the password database, never from HOME."""
        user = self.folder("gnustep-user")
        lines = []
        with open("/etc/GNUstep/GNUstep.conf") as system:
            for line in system:
                key = line.split("=", 1)[0]
                if key.startswith("GNUSTEP_USER_") and "=" in line:
                    value = line.split("=", 1)[1].strip()
                    line = "%s=%s\n" % (key, os.path.join(user, value.replace("GNUstep/", "", 1)))
                lines.append(line)
        path = os.path.join(self.scratch, "GNUstep.conf")
        with open(path, "w") as conf:
            conf.writelines(lines)
        return path

    def x_tool(self, *arguments):
        """Runs an X tool on the test's display; its standard output, or "" on failure."""
        result = subprocess.run(list(arguments), capture_output=True, timeout=20,
                                env={"PATH": "/usr/bin:/bin", "DISPLAY": self.display})
        return result.stdout.decode() if result.returncode == 0 else ""

    def alert_windows(self):
        return self.x_tool("xdotool", "search", "--onlyvisible", "--name", "^Quillane$").split()

    def focused_window(self):
        return self.x_tool("xdotool", "getwindowfocus").strip()

    def window_attributes(self, window):
        """GNUstep's own attributes of `window` (_GNUSTEP_WM_ATTR): its style mask and its level,
        as the application set them."""
        line = self.x_tool("xprop", "-id", window, "_GNUSTEP_WM_ATTR")
        values = [int(value, 16) for value in line.split("=", 1)[1].split(",")]
        return {"style": values[1], "level": values[2]}

    def screen(self):
        """The screen's pixels, for telling whether anything on it changed."""
        result = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                                capture_output=True, timeout=20, env={"DISPLAY": self.display})
        return hashlib.sha256(result.stdout).hexdigest()

    def read_screen(self, name):
        """The text on the screen, read by OCR from a screenshot kept under `name`."""
        folder = SCREENSHOTS or self.scratch
        os.makedirs(folder, exist_ok=True)
        shot = os.path.join(folder, name + ".png")
        large = os.path.join(self.scratch, "large.png")
        self.x_tool("import", "-window", "root", shot)
        subprocess.run(["convert", shot, "-resize", "300%", large], check=True, timeout=30)
        result = subprocess.run(["tesseract", large, "-", "-l", "fra"], capture_output=True,
                                timeout=60)
        return result.stdout.decode()

    def press_return(self, window=None):
        """Presses Return in `window`, given the keyboard first; or, with no window, wherever the
        keyboard is."""
        if window is None:
            self.x_tool("xdotool", "key", "Return")
        else:
            self.x_tool("xdotool", "windowfocus", "--sync", window, "key", "Return")


def end_process(process, *files):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=2)
        except subprocess.TimeoutExpired:
            process.kill()  # a GNUstep app may leave SIGTERM unanswered
            process.wait()
    for file in files:
        file.close()


class GNUstepShellTest(unittest.TestCase):
    def setUp(self):
        for program in (APPKIT, TERMINAL, MAKE_SAMPLE_HOME, DELIVER_LINK):
            self.assertTrue(os.access(program, os.X_OK), "not built: %r" % program)
        self.desktop = Desktop(self)
        subprocess.run([MAKE_SAMPLE_HOME, self.desktop.home], check=True, capture_output=True)
        self.home_before = snapshot(self.desktop.home)

    def tearDown(self):
        self.assertEqual(snapshot(self.desktop.home), self.home_before, "the home was written to")

    def sample_links(self):
        listing = subprocess.run([MAKE_SAMPLE_HOME, self.desktop.folder("listing-home")],
                                 check=True, capture_output=True, text=True).stdout
        return [line.split("\t", 1)[1] for line in listing.splitlines()]

    def terminal_outcomes(self, links):
        """What the terminal build shows for `links` on the same home, in order: the lines of
        what it opens or reveals, and (title, text) for each alert in the Mac's wording."""
        environment = {"PATH": "/usr/bin:/bin", "HOME": self.desktop.home}
        result = subprocess.run([TERMINAL] + links, capture_output=True, text=True, timeout=60,
                                env=environment)
        self.assertEqual(result.returncode, 0, result.stderr)
        outcomes = []
        for line in result.stdout.splitlines():
            fields = line.split("\t")
            if fields[0] == "alert":
                title, text = unescaped(fields[1]), unescaped(fields[2])
                outcomes.append((MAC_WORDING.get(title, title), MAC_WORDING.get(text, text)))
            else:
                outcomes.append(line)
        return outcomes

    def start_app(self, links, name):
        return self.desktop.start([APPKIT] + links, name)

    def output(self, name):
        with open(os.path.join(self.desktop.scratch, name + ".out")) as out:
            return out.read().splitlines()

    def errors(self, name):
        with open(os.path.join(self.desktop.scratch, name + ".err")) as err:
            return err.read()

    def wait_for_alert(self, app, log, title, text, shot, previous=None, timeout=30):
        """Waits until the alert (title, text) is on the screen and gives its window. When the
        previous alert is still up, its Return was lost (no window manager): it is pressed again."""
        deadline = time.monotonic() + timeout
        seen = ""
        while time.monotonic() < deadline:
            windows = self.desktop.alert_windows()
            if windows:
                seen = self.desktop.read_screen(shot)
                if found_share(title, seen) >= OCR_MATCH and found_share(text, seen) >= OCR_MATCH:
                    return windows
                if previous and found_share(previous[0], seen) >= OCR_MATCH:
                    for window in windows:
                        self.desktop.press_return(window)
            elif app.poll() is not None:
                break
            time.sleep(0.2)
        self.fail("no alert %r; last seen on screen: %r; lines: %r; errors: %s"
                  % (title, seen, self.output(log), self.errors(log)))

    def dismiss(self, focus=True):
        """Presses Return on the alert until the screen changes. Without a window manager a key
        press can be lost on a loaded machine, and the window of an alert already dismissed can
        still be listed for a moment: each try presses every alert window listed. With `focus`
        false, Return goes wherever the keyboard is, as when the user just presses it."""
        before = self.desktop.screen()
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            for window in self.desktop.alert_windows():
                self.desktop.press_return(window if focus else None)
                pressed = time.monotonic()
                while time.monotonic() < pressed + 1.5:
                    if self.desktop.screen() != before:
                        return
                    time.sleep(0.2)
        self.fail("the alert stayed up after Return; windows: %r; on screen: %r"
                  % (self.desktop.alert_windows(), self.desktop.read_screen("stuck")))

    def test_without_a_link_the_welcome_comes_after_the_launch_delay_and_waits_for_ok(self):
        started = time.monotonic()
        app = self.start_app([], "welcome")
        windows = self.wait_for_alert(app, "welcome", WELCOME_TITLE, WELCOME_TEXT, "welcome")
        self.assertGreaterEqual(time.monotonic() - started, LAUNCH_DELAY)
        self.assertEqual(len(windows), 1, "one welcome, shown once")
        time.sleep(0.5)
        self.assertIsNone(app.poll(), "it waits for OK")

        self.dismiss()
        self.assertEqual(app.wait(timeout=30), 0, self.errors("welcome"))
        self.assertEqual(self.output("welcome"), [])

    def test_the_alert_takes_the_keyboard_itself_and_return_presses_ok(self):
        app = self.start_app([], "keyboard")
        (window,) = self.wait_for_alert(app, "keyboard", WELCOME_TITLE, WELCOME_TEXT, "keyboard")
        # No one but the application gave the alert the keyboard: it made the panel key.
        self.assertEqual(self.desktop.focused_window(), window)
        attributes = self.desktop.window_attributes(window)
        self.assertTrue(attributes["style"] & NONACTIVATING_PANEL_STYLE, attributes)
        self.assertGreaterEqual(attributes["level"], MODAL_PANEL_WINDOW_LEVEL, attributes)
        self.assertGreater(attributes["level"], FLOATING_WINDOW_LEVEL)

        self.dismiss(focus=False)
        self.assertEqual(app.wait(timeout=30), 0, self.errors("keyboard"))

    def test_the_sample_links_in_one_launch_show_each_outcome_in_order_and_no_welcome(self):
        links = self.sample_links()
        expected = self.terminal_outcomes(links)
        alerts = [outcome for outcome in expected if isinstance(outcome, tuple)]
        self.assertGreaterEqual(len(alerts), 2, "the sample has links of several alerts")
        started = time.monotonic()
        app = self.start_app(links, "sample-links")

        previous = None
        for index, outcome in enumerate(expected):
            if not isinstance(outcome, tuple):
                continue
            title, text = outcome
            self.wait_for_alert(app, "sample-links", title, text, "sample-links-%d" % index,
                                previous)
            # The alert holds the links after it back; the lines before it are out.
            self.assertEqual(self.output("sample-links"),
                             [line for line in expected[:index] if not isinstance(line, tuple)])
            if previous is None:
                # Held past the launch delay: a welcome would come up now, and must not.
                time.sleep(max(0, started + 2 * LAUNCH_DELAY - time.monotonic()))
                self.assertEqual(len(self.desktop.alert_windows()), 1)
                seen = self.desktop.read_screen("sample-links-held")
                self.assertLess(found_share(WELCOME_TITLE, seen), OCR_MATCH, seen)
            self.dismiss()
            previous = outcome

        self.assertEqual(app.wait(timeout=30), 0, self.errors("sample-links"))
        self.assertEqual(self.output("sample-links"),
                         [line for line in expected if not isinstance(line, tuple)])

    def deliver(self, link):
        """Hands `link` to the running shell, as a second click in the browser would."""
        result = subprocess.run([DELIVER_LINK, os.path.basename(APPKIT), link],
                                env=self.desktop.environment, capture_output=True, timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_links_handed_over_under_an_alert_are_handled_after_it_in_order(self):
        links = self.sample_links()
        first = None
        for link in links:
            outcomes = self.terminal_outcomes([link])
            if outcomes and isinstance(outcomes[0], tuple):
                first, first_alert = link, outcomes[0]
                break
        self.assertIsNotNone(first, "the sample has a link that gives an alert")
        folder = [link for link in links if link.endswith("id=1Rapport2026Id")]
        unrecognised = "tessaline://open?id=a.b"
        (folder_line,) = self.terminal_outcomes(folder)
        (last_alert,) = self.terminal_outcomes([unrecognised])
        self.assertNotEqual(first_alert[0], last_alert[0])

        app = self.start_app([first], "later-links")
        self.wait_for_alert(app, "later-links", *first_alert, "later-links-first")
        # Two more clicks while the first alert is up: a folder, then a link of another alert.
        self.deliver(folder[0])
        self.deliver(unrecognised)
        time.sleep(2 * LAUNCH_DELAY)
        self.assertIsNone(app.poll(), "the app waits for the first alert's OK")
        self.assertEqual(self.output("later-links"), [], "nothing else shows under the alert")
        self.assertEqual(len(self.desktop.alert_windows()), 1)

        self.dismiss()
        self.wait_for_alert(app, "later-links", *last_alert, "later-links-last", first_alert)
        self.assertEqual(self.output("later-links"), [folder_line], "the folder came before it")
        self.dismiss()
        self.assertEqual(app.wait(timeout=30), 0, self.errors("later-links"))
        self.assertEqual(self.output("later-links"), [folder_line])

    def test_a_link_without_an_alert_ends_the_app_at_once_with_nothing_on_screen(self):
        links = self.sample_links()
        cases = [
            ("a folder", [link for link in links if link.endswith("id=1Rapport2026Id")]),
            ("a file", [link for link in links if link.endswith("id=1PlanTxtFileId")]),
            ("another scheme", [link for link in links if not link.startswith("tessaline:")]),
            ("two folders", [link for link in links if link.endswith(("id=root",
                                                                       "id=1PhotosFolderId"))]),
        ]
        for name, case_links in cases:
            with self.subTest(name):
                self.assertTrue(case_links)
                expected = self.terminal_outcomes(case_links)
                self.assertFalse([outcome for outcome in expected if isinstance(outcome, tuple)])
                label = name.replace(" ", "-")
                app = self.start_app(case_links, label)
                deadline = time.monotonic() + 30
                while app.poll() is None and time.monotonic() < deadline:
                    self.assertEqual(self.desktop.alert_windows(), [], "no alert, no welcome")
                    time.sleep(0.2)
                self.assertEqual(app.wait(timeout=1), 0, self.errors(label))
                self.assertEqual(self.output(label), expected)

    def test_a_folder_named_app_is_revealed_here_and_opened_by_the_linux_shell(self):
        """The package rule is the Mac's: its shell, GNUstep included, reveals an application
        bundle (a folder named *.app), which the Linux shell opens like any other folder."""
        home = self.desktop.folder("bundle-home")
        bundle = os.path.join(home, "Tool.app")
        os.makedirs(os.path.join(bundle, "Contents"))
        mount = os.path.join(home, "Library", "CloudStorage", "GoogleDrive-x")
        os.makedirs(mount)
        os.symlink(bundle, os.path.join(mount, "My Drive"))
        link = "tessaline://open?id=root"
        app = self.desktop.start([APPKIT, link], "bundle", dict(self.desktop.environment,
                                                                HOME=home))
        self.assertEqual(app.wait(timeout=30), 0, self.errors("bundle"))
        self.assertEqual(self.output("bundle"), ["reveal\t" + bundle])
        linux = subprocess.run([TERMINAL, link], capture_output=True, text=True, timeout=60,
                               env={"PATH": "/usr/bin:/bin", "HOME": home})
        self.assertEqual(linux.stdout, "open\t" + bundle + "\n", linux.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
