"""The macOS build as CMake renders it, without a Mac: the project configured for Darwin with a
stand-in SDK (SQLite's header and stub libraries, the three frameworks' folders), compilers taken
as working, and nothing built. What it shows is what the workflow's build would do with the same
CMake files: the bundle's link line names only the tree's own archives, the system's frameworks
and the SDK's libraries (nothing from Homebrew or the host), both architectures when asked, and the
deployment target 13.0 without being asked; the Apple branches of every CMakeLists.txt, the test
suites' among them, configure.

Run by scripts/test-appkit. Needs cmake and clang++.
"""

import os
import plistlib
import shlex
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FRAMEWORKS = ("AppKit", "CoreFoundation", "Foundation")


def make_sdk(sdk):
    """A folder that CMake's find modules take for a macOS SDK: SQLite's header and its text stub,
    and the frameworks the build links."""
    os.makedirs(os.path.join(sdk, "usr/include"))
    os.makedirs(os.path.join(sdk, "usr/lib"))
    with open(os.path.join(sdk, "usr/include/sqlite3.h"), "w") as header:
        header.write('#define SQLITE_VERSION "3.43.2"\n')
    with open(os.path.join(sdk, "usr/lib/libsqlite3.tbd"), "w") as stub:
        stub.write("--- !tapi-tbd\ninstall-name: /usr/lib/libsqlite3.dylib\n...\n")
    for name in FRAMEWORKS:
        folder = os.path.join(sdk, "System/Library/Frameworks", name + ".framework")
        os.makedirs(os.path.join(folder, "Headers"))
        with open(os.path.join(folder, name + ".tbd"), "w") as stub:
            stub.write("--- !tapi-tbd\ninstall-name: /System/Library/Frameworks/%s.framework/"
                       "Versions/A/%s\n...\n" % (name, name))


def make_googletest(prefix):
    """A stand-in for the Mac's GoogleTest (Homebrew's): what FindGTest looks for, under `prefix`.
    Only the test suites link it."""
    for header in ("gtest/gtest.h", "gmock/gmock.h"):
        os.makedirs(os.path.dirname(os.path.join(prefix, "include", header)), exist_ok=True)
        open(os.path.join(prefix, "include", header), "w").close()
    os.makedirs(os.path.join(prefix, "lib"))
    for library in ("gtest", "gtest_main", "gmock", "gmock_main"):
        open(os.path.join(prefix, "lib", "lib%s.a" % library), "w").close()


class AppleConfigureTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="quillane-apple-configure-")
        cls.sdk = os.path.join(cls.scratch, "MacOSX.sdk")
        cls.build = os.path.join(cls.scratch, "build")
        make_sdk(cls.sdk)
        googletest = os.path.join(cls.scratch, "googletest")
        make_googletest(googletest)
        clang = shutil.which("clang++")
        result = subprocess.run(
            ["cmake", "-S", ROOT, "-B", cls.build, "-DCMAKE_SYSTEM_NAME=Darwin",
             "-DCMAKE_OSX_SYSROOT=" + cls.sdk, "-DCMAKE_OSX_ARCHITECTURES=arm64;x86_64",
             "-DCMAKE_CXX_COMPILER=" + clang, "-DCMAKE_OBJCXX_COMPILER=" + clang,
             # Nothing is compiled or installed: the compilers are taken as working, and the
             # Mac's install_name_tool is never called.
             "-DCMAKE_CXX_COMPILER_WORKS=ON", "-DCMAKE_OBJCXX_COMPILER_WORKS=ON",
             "-DCMAKE_INSTALL_NAME_TOOL=/bin/true", "-DBUILD_TESTING=ON",
             "-DGTEST_ROOT=" + googletest],
            capture_output=True, text=True, timeout=300)
        cls.configure = result

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def setUp(self):
        self.assertEqual(self.configure.returncode, 0,
                         self.configure.stdout + self.configure.stderr)

    def link_line(self, folder, target):
        path = os.path.join(self.build, folder, "CMakeFiles", target + ".dir", "link.txt")
        with open(path) as link:
            return shlex.split(link.read())

    def test_the_doctor_is_linked_into_the_bundles_executables_folder(self):
        words = self.link_line("doctor", "quillane_doctor_program")
        output = os.path.normpath(os.path.join(self.build, "doctor", words[words.index("-o") + 1]))
        self.assertEqual(output, os.path.join(self.build, "Quillane.app/Contents/MacOS/quillane-doctor"))

    def test_the_bundle_links_only_its_own_archives_the_frameworks_and_the_sdk(self):
        words = self.link_line("platform/appkit", "quillane_macos")
        outside = []
        i = 1  # the compiler driver
        while i < len(words):
            word = words[i]
            if word in ("-framework", "-o", "-arch", "-isysroot"):
                if word == "-framework":
                    self.assertIn(words[i + 1], FRAMEWORKS)
                i += 2
                continue
            if word == "-Xlinker" and words[i + 1] == "-framework":
                self.assertEqual(words[i + 2], "-Xlinker")
                self.assertIn(words[i + 3], FRAMEWORKS)
                i += 4
                continue
            if word.startswith("-"):
                self.assertFalse(word.startswith(("-l", "-L", "-F")), word)
            elif word.endswith(".o") or word.endswith(".a"):
                self.assertFalse(os.path.isabs(word), "an archive from outside the tree: " + word)
            elif not os.path.realpath(word).startswith(os.path.realpath(self.sdk) + os.sep):
                outside.append(word)
            i += 1
        self.assertEqual(outside, [], "libraries from outside the SDK and the tree")
        self.assertIn(os.path.join(os.path.realpath(self.sdk), "usr/lib/libsqlite3.tbd"),
                      [os.path.realpath(word) for word in words])

    def test_both_architectures_and_macos_13_without_being_asked(self):
        words = self.link_line("platform/appkit", "quillane_macos")
        architectures = [words[i + 1] for i, word in enumerate(words) if word == "-arch"]
        self.assertEqual(sorted(architectures), ["arm64", "x86_64"])
        self.assertIn("-mmacosx-version-min=13.0", words)

    def test_the_bundle_info_plist_names_the_executable_and_the_icon(self):
        path = os.path.join(self.build, "Quillane.app/Contents/Info.plist")
        with open(path, "rb") as plist:
            info = plistlib.load(plist)
        self.assertEqual(info["CFBundleExecutable"], "Quillane")
        self.assertEqual(info["CFBundleIconFile"], "Quillane")
        self.assertEqual(info["LSMinimumSystemVersion"], "13.0")
        # The icon that it names is copied into the bundle's resources.
        with open(os.path.join(self.build, "platform/appkit/CMakeFiles/quillane_macos.dir/"
                               "build.make")) as rules:
            self.assertIn("Quillane.app/Contents/Resources/Quillane.icns", rules.read())

    def test_the_objective_cxx_units_are_a_unit_suite_of_the_apple_build(self):
        words = self.link_line("tests", "appkit_tests")
        self.assertIn("Foundation", words)
        with open(os.path.join(self.build, "tests/CTestTestfile.cmake")) as ctest:
            self.assertIn("appkit_tests", ctest.read())


if __name__ == "__main__":
    unittest.main(verbosity=2)
