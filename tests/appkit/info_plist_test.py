"""Quillane.app's Info.plist, rendered from packaging/macos/Info.plist.in as CMake renders it for
the bundle, and read back with plistlib: the values Launch Services and the Dock act on."""

import os
import plistlib
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "packaging", "macos"))
import write_icns  # noqa: E402

# Each PNG entry that macOS picks an application icon from, with its size in pixels: the 1x
# images and the @2x ones of the Retina screens.
ICON_ENTRIES = {"icp4": 16, "icp5": 32, "ic11": 32, "ic12": 64, "ic07": 128, "ic08": 256,
                "ic13": 256, "ic09": 512, "ic14": 512, "ic10": 1024}


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as cmake:
        match = re.search(r"project\(\s*Quillane\s+VERSION\s+([0-9.]+)", cmake.read())
    return match.group(1)


class InfoPlistTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.version = project_version()
        with tempfile.TemporaryDirectory() as scratch:
            output = os.path.join(scratch, "Info.plist")
            subprocess.run(["cmake", "-DQUILLANE_BUNDLE_VERSION=" + cls.version,
                            "-DOUTPUT=" + output, "-P",
                            os.path.join(ROOT, "packaging/macos/render_info_plist.cmake")],
                           check=True)
            with open(output, "rb") as rendered:
                cls.text = rendered.read()
        cls.plist = plistlib.loads(cls.text)

    def test_every_reference_is_filled_in(self):
        self.assertNotIn(b"${", self.text)
        self.assertNotIn(b"@", self.text)

    def test_the_bundle_is_an_application_named_for_its_executable_at_the_project_version(self):
        self.assertEqual(self.plist["CFBundlePackageType"], "APPL")
        self.assertEqual(self.plist["CFBundleExecutable"], "Quillane")
        self.assertRegex(self.plist["CFBundleIdentifier"], r"^[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+$")
        self.assertEqual(self.plist["CFBundleShortVersionString"], self.version)
        self.assertEqual(self.plist["CFBundleVersion"], self.version)

    def test_it_names_the_icon_that_the_build_puts_into_its_resources(self):
        self.assertEqual(self.plist["CFBundleIconFile"], "Quillane")
        with open(os.path.join(ROOT, "packaging/macos/Quillane.icns"), "rb") as icns:
            entries = write_icns.entries(icns.read())
        sizes = {}
        for kind, payload in entries:
            self.assertEqual(payload[:8], write_icns.PNG_SIGNATURE, kind)
            sizes[kind] = write_icns.png_size(payload)
        self.assertEqual(sizes, {kind: (size, size) for kind, size in ICON_ENTRIES.items()})

    def test_its_copyright_line_is_a_copyright(self):
        self.assertRegex(self.plist["NSHumanReadableCopyright"], r"^Copyright © \d{4} \S")

    def test_it_handles_the_tessaline_scheme(self):
        schemes = [scheme for kind in self.plist["CFBundleURLTypes"]
                   for scheme in kind["CFBundleURLSchemes"]]
        self.assertEqual(schemes, ["tessaline"])

    def test_it_is_an_accessory_for_macos_13_and_later(self):
        self.assertIs(self.plist["LSUIElement"], True)
        self.assertEqual(self.plist["LSMinimumSystemVersion"], "13.0")


def png_header(width, height):
    """The first bytes of a PNG of that size: enough for the icon writer, which reads only them."""
    return (write_icns.PNG_SIGNATURE + b"\0\0\0\x0dIHDR"
            + width.to_bytes(4, "big") + height.to_bytes(4, "big") + b"\x08\x06\0\0\0")


class IcnsWriterTest(unittest.TestCase):
    def test_each_size_goes_under_its_1x_and_2x_types_and_reads_back(self):
        images = [png_header(size, size) for size in (1024, 16, 256)]
        data = write_icns.icns(images)
        self.assertEqual([(kind, write_icns.png_size(payload)[0])
                          for kind, payload in write_icns.entries(data)],
                         [("icp4", 16), ("ic08", 256), ("ic13", 256), ("ic10", 1024)])

    def test_an_image_that_no_entry_takes_is_refused(self):
        for name, image in [("not square", png_header(32, 16)), ("no such size", png_header(48, 48)),
                            ("not a PNG", b"GIF89a" + bytes(30))]:
            with self.subTest(name), self.assertRaises(ValueError):
                write_icns.icns([image])

    def test_a_truncated_file_does_not_read(self):
        data = write_icns.icns([png_header(16, 16)])
        for name, broken in [("shorter than stated", data[:-1]),
                             ("an entry past the end", data[:8] + data[8:12] + b"\xff" * 4
                              + data[16:])]:
            with self.subTest(name), self.assertRaises(ValueError):
                write_icns.entries(broken)


if __name__ == "__main__":
    unittest.main(verbosity=2)
