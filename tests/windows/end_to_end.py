#!/usr/bin/env python3
"""End to end, Quillane for Windows under Wine: quillane.exe, its installer and its uninstaller
in a fresh Wine prefix of the test's own, on an Xvfb display of its own, with a scratch HOME.

    tests/windows/end_to_end.py BUILD_DIR

The drive: a scratch folder mapped as G: (the prefix's dosdevices) and labelled "Google Drive"
(Wine takes a drive's label from a .windows-label file in its root), holding My Drive; a second
folder mapped as D:, labelled otherwise, that must never be taken for a drive unless Drive's own
DefaultMountPoint setting names it. The account database sits under the prefix's LOCALAPPDATA. Windows are found and alerts read and dismissed by
window_probe.exe, in the same prefix. Every process the test starts is ended by its PID, and
wineserver -k ends the prefix's own, also when a check fails.
"""

import os
import pathlib
import pwd
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

BUILD = pathlib.Path(sys.argv[1]).resolve()
QUILLANE = BUILD / "quillane.exe"
PROBE = BUILD / "tests" / "window_probe.exe"
INSTALLER = next(BUILD.glob("Quillane-*-setup.exe"))

failures = []
started = []  # every process this test started, ended by PID at the end


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        failures.append(what)


class Wine:
    """One fresh prefix, its own display, its own HOME; output of every program to a file, never
    a pipe (a program Explorer starts would inherit it and hold it open)."""

    def __init__(self, scratch):
        self.scratch = scratch
        self.home = scratch / "home"
        self.home.mkdir()
        self.prefix = scratch / "prefix"
        self.logs = scratch / "logs"
        self.logs.mkdir()
        self.env = {
            "PATH": os.environ["PATH"],
            "HOME": str(self.home),
            "USER": pwd.getpwuid(os.getuid()).pw_name,
            "WINEPREFIX": str(self.prefix),
            "WINEDEBUG": "-all",
            # No Mono or Gecko installer window in a fresh prefix: Quillane uses neither. No
            # desktop menus made of the Start menu's entries (Wine's winemenubuilder), which
            # would write into the scratch HOME and HKCU\Software\Wine.
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
            "LANG": "C.UTF-8",
        }
        self.counter = 0

    def start_display(self):
        read, write = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started.append(xvfb)
        os.close(write)
        with os.fdopen(read) as displays:
            self.env["DISPLAY"] = ":" + displays.readline().strip()

    def popen(self, *args):
        self.counter += 1
        log = open(self.logs / f"{self.counter:02d}-{pathlib.Path(str(args[0])).name}.log", "wb")
        process = subprocess.Popen(["wine", *map(str, args)], env=self.env, stdout=log,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        process.log = log.name
        started.append(process)
        return process

    def run(self, *args, timeout=60):
        process = self.popen(*args)
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        return process.returncode, pathlib.Path(process.log).read_bytes().decode(
            "utf-8", "replace").replace("\r", "")

    def server(self, *args):
        subprocess.run(["wineserver", *args], env=self.env, timeout=60)

    def windows(self):
        _, out = self.run(PROBE, "list")
        return [line.split("\t") for line in out.splitlines() if "\t" in line]

    def explorer_titles(self):
        return sorted(fields[1] for fields in self.windows() if fields[0] == "ExplorerWClass")

    def wait_explorer(self, title, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if title in self.explorer_titles():
                return True
            time.sleep(0.3)
        print(f"      no Explorer window {title!r}; the windows: {self.windows()}")
        return False

    def close_explorers(self):
        """Closes every Explorer window, and waits for its process to end (the desktop's own
        explorer.exe stays): an Explorer still ending takes the next request for the same folder
        and shows nothing. One that does not end within 10 s is ended by its PID."""
        self.run(PROBE, "close", "ExplorerWClass")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and (self.explorer_titles() or self.folder_explorers()):
            time.sleep(0.2)
        for pid in self.folder_explorers():
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass

    def folder_explorers(self):
        pids = []
        for pid in prefix_processes(self, b"explorer.exe"):
            try:
                if b"/desktop" not in pathlib.Path(f"/proc/{pid}/cmdline").read_bytes():
                    pids.append(pid)
            except OSError:
                pass  # ended meanwhile
        return pids

    def alert(self, timeout_ms=20000):
        """The message of the next alert (dismissed with OK), or None; its icon ("warning",
        "information", …) in self.icon."""
        code, out = self.run(PROBE, "alert", timeout_ms, timeout=timeout_ms / 1000 + 30)
        lines = [line for line in out.splitlines() if not line.startswith("wine:")]
        self.icon = lines[1].removeprefix("icon: ") if code == 0 and len(lines) > 1 else None
        return lines[0] if code == 0 and lines else None

    def windows_path(self, path):
        """The Z: path of a Unix path, as Wine's programs take it."""
        return "Z:" + str(path).replace("/", "\\")

    def reg_export(self, key):
        target = self.scratch / "export.reg"
        target.unlink(missing_ok=True)
        self.run("reg", "export", key, "Z:" + str(target).replace("/", "\\"), "/y")
        if not target.exists():
            return None
        return target.read_bytes().decode("utf-16", "replace")

    def c_drive(self, windows_path):
        """The Unix path of a C:\\… path inside the prefix."""
        return self.prefix / "drive_c" / windows_path[3:].replace("\\", "/")


def prefix_processes(wine, name):
    """The PIDs of this prefix's processes whose command line holds `name`."""
    pids = []
    marker = b"WINEPREFIX=" + str(wine.prefix).encode() + b"\0"
    for entry in pathlib.Path("/proc").iterdir():
        try:
            if (entry.name.isdigit() and marker in (entry / "environ").read_bytes() and
                    name in (entry / "cmdline").read_bytes()):
                pids.append(int(entry.name))
        except OSError:
            pass
    return pids


def make_drive(root, label, names):
    root.mkdir(parents=True)
    (root / ".windows-label").write_text(label)
    for name in names:
        path = root / name
        if name.endswith("/"):
            path.mkdir(parents=True, exist_ok=True)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text("x")


PROJECTS = "Projets « été » #1 %"
NOTES = "Notes 100% « brouillon ».txt"  # a quote cannot be in a Windows name


def make_account(wine):
    user = wine.env["USER"]
    folder = wine.prefix / "drive_c" / "users" / user / "AppData" / "Local" / "Google" / "DriveFS"
    (folder / "104857").mkdir(parents=True)
    db = sqlite3.connect(folder / "104857" / "metadata_sqlite_db")
    db.executescript(
        "CREATE TABLE items (stable_id INTEGER PRIMARY KEY, id TEXT, trashed INTEGER,"
        " is_folder INTEGER, local_title TEXT);"
        "CREATE TABLE stable_parents (item_stable_id INTEGER, parent_stable_id INTEGER);")
    db.executemany("INSERT INTO items VALUES (?, ?, 0, ?, ?)", [
        (1, "top", 1, "My Drive"), (2, "projets", 1, PROJECTS), (3, "notes", 0, NOTES),
        (4, "parti", 1, "Rapport\u202efdp.exe"), (5, "vide", 1, "Vide")])
    db.executemany("INSERT INTO stable_parents VALUES (?, ?)", [(2, 1), (3, 2), (4, 1), (5, 1)])
    db.commit()
    db.close()
    return folder


def ended(process, timeout=30):
    """Whether `process` ended with status 0 within `timeout` seconds."""
    try:
        return process.wait(timeout) == 0
    except subprocess.TimeoutExpired:
        return False


def quillane_cases(wine, quillane):
    # A file link opens its folder (Wine's Explorer selects nothing: a real Windows shows the
    # selection).
    run = wine.popen(quillane, "tessaline://open?id=notes")
    check(wine.wait_explorer(PROJECTS), "file link: an Explorer window on the file's folder")
    check(ended(run), "file link: quillane.exe exits with status 0")

    # A folder link opens Explorer on the folder, and nothing else shows.
    wine.close_explorers()
    run = wine.popen(quillane, "tessaline://open?id=projets")
    check(wine.wait_explorer(PROJECTS), "folder link: an Explorer window on the folder")
    check(ended(run), "folder link: quillane.exe exits with status 0")

    # Several links in order, each alert dismissed before the next link is handled.
    wine.close_explorers()
    began = time.monotonic()
    run = wine.popen(quillane, "tessaline://open?id=inconnu", "tessaline://open?id=a%20b",
                     "tessaline://open?id=parti", "tessaline://open?id=vide")
    first = wine.alert()
    check(first is not None and first.startswith("Dossier introuvable sur cet ordinateur\\n\\n"),
          f"several links: first the unknown item's alert, by its French title ({first!r})")
    check(wine.icon == "warning", f"several links: a failure's alert shows the warning icon "
          f"({wine.icon})")
    check(not wine.explorer_titles(), "several links: nothing opens while an alert is up")
    second = wine.alert()
    check(second is not None and second.startswith("Aucun dossier Drive reconnu\\n\\n"),
          f"several links: then the unrecognised link's alert ({second!r})")
    third = wine.alert()
    # The title from the drive, defanged: its direction override removed, the name between
    # marks that the message box draws as nothing; "Chemin cherché :" kept on one line.
    check(third == "Dossier introuvable dans l'Explorateur de fichiers\\n\\n"
          "Chemin cherché\u00a0: \u200e\u202aMy Drive\u202c\u200e / "
          "\u200e\u202aRapportfdp.exe\u202c\u200e",
          f"several links: then the not-on-disk alert, its Drive titles defanged ({third!r})")
    check(wine.wait_explorer("Vide"), "several links: the last one opens its folder")
    check(ended(run), "several links: quillane.exe exits with status 0")
    check(time.monotonic() - began < 60, "several links: well within a minute")

    # No link: the welcome (its 0.6 s are the delegate's, tested in the portable suites), then
    # the end.
    wine.close_explorers()
    run = wine.popen(quillane)
    welcome = wine.alert()
    check(welcome is not None and welcome.startswith("Quillane est installé\\n\\n"),
          f"no link: the welcome ({welcome!r})")
    check(wine.icon == "information", f"no link: the welcome shows the information icon "
          f"({wine.icon})")
    check(welcome is not None and "dans la barre d'outils de votre navigateur" in welcome,
          "no link: the welcome names the browser's toolbar")
    check(ended(run), "no link: quillane.exe exits with status 0")


def drive_letter_cases(wine, quillane):
    # Without the Drive letter, Google Drive for desktop is not running; the letter labelled
    # otherwise (D:, which holds a My Drive too) is never taken for it.
    wine.server("-k")
    (wine.prefix / "dosdevices" / "g:").unlink()
    run = wine.popen(quillane, "tessaline://open?id=projets")
    message = wine.alert()
    check(message is not None and
          message.startswith("Google Drive pour ordinateur n'est pas lancé\\n\\n"),
          f"no Drive letter: Drive not running, D: left alone ({message!r})")
    check(ended(run), "no Drive letter: quillane.exe exits with status 0")

    # Drive's own setting names the letter: D:, whatever its label, holds the drive.
    key = r"HKCU\Software\Google\DriveFS"
    code, _ = wine.run("reg", "add", key, "/v", "DefaultMountPoint", "/t", "REG_SZ", "/d", "D",
                       "/f")
    check(code == 0, "DefaultMountPoint: set to D in HKCU")
    run = wine.popen(quillane, "tessaline://open?id=projets")
    check(wine.wait_explorer(PROJECTS), "DefaultMountPoint D: the folder opens on D:")
    check(ended(run), "DefaultMountPoint D: quillane.exe exits with status 0")
    wine.close_explorers()
    code, _ = wine.run("reg", "delete", key, "/f")
    check(code == 0, "DefaultMountPoint: its key removed")


def wait_texts(wine, title, wanted, timeout=60):
    """The texts of the window titled `title` once they hold `wanted`, or None."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        code, out = wine.run(PROBE, "texts", title)
        if code == 0 and wanted in out:
            return out
        time.sleep(0.3)
    print(f"      no window {title!r} with {wanted!r}; the windows: {wine.windows()}")
    return None


def installer_pages(wine):
    """The installer run as a user runs it: its pages in French, each kept as a screenshot in
    BUILD/screens for a look by hand; then ended by its PID, before it installs anything."""
    screens = BUILD / "screens"
    screens.mkdir(exist_ok=True)
    setup = wine.popen(INSTALLER)
    title = "Installation de Quillane"
    pages = [("welcome", "Bienvenue dans le programme d'installation de Quillane", "&Suivant >"),
             ("directory", "Choisissez le dossier d'installation", None)]
    for name, wanted, button in pages:
        texts = wait_texts(wine, title, wanted)
        check(texts is not None, f"installer pages: the {name} page, in French")
        shot = screens / f"installer-{name}.png"
        shot.unlink(missing_ok=True)
        subprocess.run(["import", "-display", wine.env["DISPLAY"], "-window", "root", str(shot)],
                       timeout=60, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        check(shot.exists() and shot.stat().st_size > 0,
              f"installer pages: the {name} page's screenshot ({shot.name})")
        if button is not None and texts is not None:
            wine.run(PROBE, "click", title, button)
    setup.kill()
    setup.wait()


def installer_cases(wine, drive_root):
    local = wine.c_drive(f"C:\\users\\{wine.env['USER']}\\AppData\\Local")
    installed = local / "Programs" / "Quillane"
    user_folder = wine.c_drive(f"C:\\users\\{wine.env['USER']}")
    installer_pages(wine)
    check(not installed.exists(), "installer pages: nothing installed when ended on a page")
    # A previous handler of the scheme, which the uninstaller must put back.
    wine.run("reg", "add", r"HKCU\Software\Classes\tessaline\shell\open\command", "/ve", "/d",
             r'"C:\Other\handler.exe" "%1"', "/f")
    classes_before = wine.reg_export(r"HKCU\Software")
    folders_before = sorted(str(p.relative_to(local)) for p in local.rglob("*"))

    code, _ = wine.run(INSTALLER, "/S", timeout=120)
    check(code == 0 and (installed / "quillane.exe").exists() and
          (installed / "uninstall.exe").exists(),
          "installer /S: quillane.exe and its uninstaller in %LOCALAPPDATA%\\Programs\\Quillane")
    _, command = wine.run("reg", "query", r"HKCU\Software\Classes\tessaline\shell\open\command",
                          "/ve")
    expected = ('"C:\\users\\' + wine.env["USER"] +
                '\\AppData\\Local\\Programs\\Quillane\\quillane.exe" "%1"')
    check(expected in command, "installer: shell\\open\\command is the quoted path and \"%1\"")
    _, protocol = wine.run("reg", "query", r"HKCU\Software\Classes\tessaline", "/v",
                           "URL Protocol")
    check("URL Protocol" in protocol, "installer: the URL Protocol value")

    # The program that users get: stripped, named and versioned, with its manifest.
    check((installed / "quillane.exe").read_bytes() == (BUILD / "dist" / "quillane.exe").read_bytes(),
          "installer: the stripped quillane.exe installed")
    version = INSTALLER.name.removeprefix("Quillane-").removesuffix("-setup.exe")
    _, info = wine.run(PROBE, "version", wine.windows_path(installed / "quillane.exe"))
    for line in ["FileDescription=Quillane", f"FileVersion={version}",
                 f"ProductVersion={version}", f"Fixed={version}.0", "OriginalFilename=quillane.exe"]:
        check(line in info.splitlines(), f"installed quillane.exe: version resource {line}")
    check(any(line.startswith("CompanyName=") and len(line) > len("CompanyName=")
              for line in info.splitlines()), "installed quillane.exe: version resource CompanyName")
    _, manifest = wine.run(PROBE, "manifest", wine.windows_path(installed / "quillane.exe"))
    for part in ['name="Microsoft.Windows.Common-Controls" version="6.0.0.0"',
                 ">PerMonitorV2</dpiAwareness>", ">true</longPathAware>",
                 'level="asInvoker"', '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>']:
        check(part in " ".join(manifest.split()), f"installed quillane.exe: manifest {part}")

    # The Start menu's entry greets the user.
    entries = list(user_folder.rglob("Start Menu/Programs/Quillane.lnk"))
    check(len(entries) == 1, "installer: a Start menu entry")
    if entries:
        wine.run("start", "/unix", entries[0], timeout=60)
        welcome = wine.alert()
        check(welcome is not None and welcome.startswith("Quillane est installé\\n\\n"),
              f"installer: the Start menu entry shows the welcome ({welcome!r})")

    # Wine 8's `start` looks a scheme up in the machine's classes only, not in the user's (a
    # real Windows merges both into HKEY_CLASSES_ROOT), so the test copies the command there to
    # let `start` reach the installed program; it removes the copy before comparing the registry.
    wine.run("reg", "add", r"HKLM\Software\Classes\tessaline", "/v", "URL Protocol", "/d", "",
             "/f")
    wine.run("reg", "add", r"HKLM\Software\Classes\tessaline\shell\open\command", "/ve", "/d",
             expected, "/f")
    wine.close_explorers()
    wine.run("start", "tessaline://open?id=projets", timeout=60)
    check(wine.wait_explorer(PROJECTS), "wine start tessaline://…: the installed program opens "
          "the folder")
    # Windows puts the link into the command verbatim: a link with a quote reaches Quillane
    # whole, and its raw quote makes it unsplittable. Split as arguments, it would have lost the
    # quotes and opened the folder.
    wine.close_explorers()
    wine.run("start", 'tessaline://open?x="&id=projets', timeout=60)
    message = wine.alert()
    check(message is not None and message.startswith("Aucun dossier Drive reconnu"),
          f"wine start with a quote in the link: taken whole from the raw command line "
          f"({message!r})")
    check(not wine.explorer_titles(), "wine start with a quote in the link: nothing opened")
    wine.run("reg", "delete", r"HKLM\Software\Classes\tessaline", "/f")

    wine.run(installed / "uninstall.exe", "/S", timeout=60)
    # The uninstaller runs again from a copy of itself in the temporary folder (Au_.exe) and
    # returns at once: its work is done when that copy has ended.
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and (installed.exists() or prefix_processes(wine, b"Au_")):
        time.sleep(0.3)
    check(not installed.exists(), "uninstaller /S: the installed folder is gone")
    check(not list(user_folder.rglob("Start Menu/Programs/Quillane.lnk")),
          "uninstaller: the Start menu entry is gone")
    folders_after = sorted(str(p.relative_to(local)) for p in local.rglob("*"))
    check(folders_after == folders_before,
          f"uninstaller: %LOCALAPPDATA% as before ({set(folders_after) ^ set(folders_before)})")
    classes_after = wine.reg_export(r"HKCU\Software")
    check(classes_after is not None and classes_after == classes_before,
          "uninstaller: HKCU\\Software as before, the previous handler of tessaline: put back")
    if classes_after != classes_before and classes_after and classes_before:
        import difflib
        print("".join(difflib.unified_diff(classes_before.splitlines(True),
                                           classes_after.splitlines(True), n=1))[:3000])


def main():
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="quillane-windows-e2e-"))
    wine = Wine(scratch)
    began = time.monotonic()
    try:
        wine.start_display()
        code, _ = wine.run("wineboot", "-i", timeout=300)
        check(code == 0, f"a fresh Wine prefix ({time.monotonic() - began:.0f} s)")
        wine.server("-k")  # Wine reads its drive letters when its server starts
        make_drive(scratch / "drive-g", "Google Drive",
                   [f"My Drive/{PROJECTS}/{NOTES}", "My Drive/Vide/", "Shared drives/"])
        make_drive(scratch / "drive-d", "Data", [f"My Drive/{PROJECTS}/"])
        (wine.prefix / "dosdevices" / "g:").symlink_to(scratch / "drive-g")
        (wine.prefix / "dosdevices" / "d:").symlink_to(scratch / "drive-d")
        accounts = make_account(wine)
        wine.server("-p")  # the prefix's wineserver stays for the whole test, ended by -k below
        files_before = sorted((p.name, p.stat().st_size, p.stat().st_mtime_ns)
                              for p in accounts.rglob("*"))

        quillane_cases(wine, QUILLANE)
        files_after = sorted((p.name, p.stat().st_size, p.stat().st_mtime_ns)
                             for p in accounts.rglob("*"))
        check(files_after == files_before, "the account database folder is as it was")
        installer_cases(wine, scratch / "drive-g")
        drive_letter_cases(wine, QUILLANE)
        check(not (wine.home / ".wine").exists(), "nothing made a prefix in the scratch HOME")
    finally:
        wine.server("-k")
        for process in started:
            if process.poll() is None:
                process.send_signal(signal.SIGKILL)
                process.wait()
        # Anything left in this prefix, found by its environment, is ended by its PID.
        for pid in prefix_processes(wine, b""):
            try:
                os.kill(pid, signal.SIGKILL)
                print(f"ended a left-over Wine process, PID {pid}")
            except OSError:
                pass
        if failures and os.environ.get("QUILLANE_KEEP_SCRATCH"):
            print(f"kept: {scratch}")
        else:
            shutil.rmtree(scratch, ignore_errors=True)
    print(f"end to end under Wine: {time.monotonic() - began:.0f} s, "
          f"{len(failures)} failure(s)", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
