"""The release jobs' scripts (scripts/notarise, scripts/make-dmg), run here against stand-ins for
Apple's tools that record each call and answer as the case says: what is stapled and assessed
when Apple accepts, what is printed and refused when it does not, and which failures of hdiutil
are tried again; and the App Store entitlements that a provisioning profile grants
(packaging/macos/provisioned_entitlements.py)."""

import json
import os
import plistlib
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Each stand-in logs its name and arguments, one call a line, then does what its case says.
STAND_INS = {
    "xcrun": r"""
case "$1 $2" in
  "notarytool submit") printf '%s' "$NOTARY_ANSWER"; exit "${NOTARY_EXIT:-0}" ;;
  "notarytool log") echo "the notary's log of $3" ;;
esac
""",
    "spctl": "",
    "codesign": "",
    # ditto -c -k --keepParent SOURCE ZIP makes an archive; ditto SOURCE TARGET copies.
    "ditto": r"""
if [ "$1" = -c ]; then : >"${!#}"; else cp -R "$1" "$2"; fi
""",
    # hdiutil create fails once for each word of HDIUTIL_FAILURES, in turn, then makes the image.
    "hdiutil": r"""
[ "$1" = create ] || exit 0
count=$(grep -c '^hdiutil create' "$CALLS")
read -r -a failures <<<"${HDIUTIL_FAILURES:-}"
failure=${failures[$((count - 1))]:-}
case $failure in
  busy) echo "hdiutil: create failed - Resource busy" >&2; exit 1 ;;
  full) echo "hdiutil: create failed - No space left on device" >&2; exit 1 ;;
esac
: >"${!#}"
""",
}


class ReleaseScripts(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.scratch = scratch.name
        tools = os.path.join(self.scratch, "tools")
        os.mkdir(tools)
        for name, body in STAND_INS.items():
            path = os.path.join(tools, name)
            with open(path, "w") as tool:
                tool.write('#!/bin/bash\necho "%s $*" >>"$CALLS"\n%s' % (name, body))
            os.chmod(path, 0o755)
        self.calls = os.path.join(self.scratch, "calls")
        self.environment = {"PATH": tools + ":/usr/bin:/bin", "CALLS": self.calls,
                            "TMPDIR": self.scratch}
        self.app = os.path.join(self.scratch, "Quillane.app")
        os.makedirs(os.path.join(self.app, "Contents", "MacOS"))
        self.dmg = os.path.join(self.scratch, "Quillane.dmg")

    def run_script(self, name, *arguments, **environment):
        result = subprocess.run([os.path.join(ROOT, "scripts", name)] + list(arguments),
                                env=dict(self.environment, **environment), capture_output=True,
                                text=True, timeout=60)
        calls = []
        if os.path.exists(self.calls):
            with open(self.calls) as log:
                calls = log.read().splitlines()
        return result, calls

    ACCOUNT = {"NOTARY_APPLE_ID": "someone@example.com", "NOTARY_TEAM_ID": "TEAM123456",
               "NOTARY_PASSWORD": "app-specific"}

    def notarise(self, target, answer, **environment):
        return self.run_script("notarise", target, NOTARY_ANSWER=answer,
                               **dict(self.ACCOUNT, **environment))

    def test_an_accepted_disk_image_is_stapled_validated_and_assessed_as_a_download(self):
        open(self.dmg, "w").close()
        answer = json.dumps({"id": "1111-2222", "status": "Accepted", "message": "ok"})
        result, calls = self.notarise(self.dmg, answer)
        self.assertEqual(result.returncode, 0, result.stderr)
        (submit,) = [call for call in calls if "notarytool submit" in call]
        self.assertIn("xcrun notarytool submit %s " % self.dmg, submit)
        self.assertIn("--wait --output-format json", submit)
        self.assertEqual([call for call in calls if not call.startswith("xcrun notarytool")], [
            "xcrun stapler staple " + self.dmg,
            "xcrun stapler validate " + self.dmg,
            "spctl --assess --type open --context context:primary-signature --verbose=2 "
            + self.dmg,
        ])

    def test_an_accepted_application_is_sent_as_a_zip_and_assessed_as_an_executable(self):
        result, calls = self.notarise(self.app + "/", json.dumps({"id": "3", "status": "Accepted"}))
        self.assertEqual(result.returncode, 0, result.stderr)
        (submit,) = [call for call in calls if "notarytool submit" in call]
        self.assertRegex(submit, r"^xcrun notarytool submit \S+/Quillane\.zip ")
        self.assertIn("xcrun stapler staple " + self.app, calls)
        self.assertIn("spctl --assess --type execute --verbose=2 " + self.app, calls)

    def test_anything_but_accepted_prints_the_log_and_fails_before_stapling(self):
        open(self.dmg, "w").close()
        cases = [
            ("invalid", json.dumps({"id": "4444", "status": "Invalid"}), {}, "4444"),
            ("rejected", json.dumps({"id": "5555", "status": "Rejected"}), {}, "5555"),
            ("no status", json.dumps({"id": "6666"}), {}, "6666"),
            ("not json", "Error: HTTP status code: 401", {}, None),
            ("submit failed", "", {"NOTARY_EXIT": "69"}, None),
        ]
        for name, answer, environment, submission in cases:
            with self.subTest(name):
                if os.path.exists(self.calls):
                    os.remove(self.calls)
                result, calls = self.notarise(self.dmg, answer, **environment)
                self.assertNotEqual(result.returncode, 0)
                self.assertFalse([call for call in calls if "stapler" in call or "spctl" in call],
                                 calls)
                logs = [call for call in calls if "notarytool log" in call]
                if submission:
                    self.assertEqual(len(logs), 1, calls)
                    self.assertTrue(logs[0].startswith("xcrun notarytool log %s " % submission))
                    self.assertIn("the notary's log of " + submission, result.stderr)

    def test_without_the_whole_account_nothing_is_sent(self):
        open(self.dmg, "w").close()
        for missing in self.ACCOUNT:
            with self.subTest(missing):
                result, calls = self.notarise(self.dmg, "{}", **{missing: ""})
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(missing, result.stderr)
                self.assertEqual(calls, [])

    def make_dmg(self, failures, **environment):
        if os.path.exists(self.calls):
            os.remove(self.calls)
        if os.path.exists(self.dmg):
            os.remove(self.dmg)
        result, calls = self.run_script("make-dmg", self.app, self.dmg, HDIUTIL_FAILURES=failures,
                                        QUILLANE_HDIUTIL_PAUSE="0", **environment)
        return result, [call for call in calls if call.startswith("hdiutil create")], calls

    def test_hdiutil_is_tried_again_on_resource_busy_only(self):
        cases = [
            # failures in turn, attempts, succeeds, creates
            ("busy twice", "busy busy", "5", True, 3),
            ("busy each time", "busy busy busy", "3", False, 3),
            ("another failure", "full", "5", False, 1),
            ("busy then another failure", "busy full", "5", False, 2),
        ]
        for name, failures, attempts, succeeds, creates in cases:
            with self.subTest(name):
                result, created, _ = self.make_dmg(failures, QUILLANE_HDIUTIL_ATTEMPTS=attempts)
                self.assertEqual(result.returncode == 0, succeeds, result.stderr)
                self.assertEqual(len(created), creates)
                self.assertEqual(os.path.exists(self.dmg), succeeds)

    def test_the_image_holds_the_application_and_is_signed_only_with_an_identity(self):
        result, created, calls = self.make_dmg("")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(created[0], r"-volname Quillane -srcfolder \S+ -format UDZO -ov "
                         + self.dmg + "$")
        self.assertIn("ditto %s " % self.app, "\n".join(calls))
        self.assertFalse([call for call in calls if call.startswith("codesign")])
        self.assertIn("hdiutil verify " + self.dmg, calls)

        identity = "Developer ID Application: Quillane (TEAM123456)"
        result, _, calls = self.make_dmg("", QUILLANE_CODESIGN_IDENTITY=identity)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("codesign --force --sign %s --timestamp %s" % (identity, self.dmg), calls)
        # Signed before it is verified.
        self.assertLess(calls.index("codesign --force --sign %s --timestamp %s"
                                    % (identity, self.dmg)),
                        calls.index("hdiutil verify " + self.dmg))


class ProvisionedEntitlements(unittest.TestCase):
    SANDBOX = {"com.apple.security.app-sandbox": True}

    def run_tool(self, profile_entitlements, identifier):
        with tempfile.TemporaryDirectory() as scratch:
            paths = [os.path.join(scratch, name) for name in ("base", "profile", "output")]
            with open(paths[0], "wb") as base:
                plistlib.dump(self.SANDBOX, base)
            with open(paths[1], "wb") as profile:
                plistlib.dump({"Name": "Quillane Button", "Entitlements": profile_entitlements},
                              profile)
            result = subprocess.run(
                ["python3", os.path.join(ROOT, "packaging/macos/provisioned_entitlements.py")]
                + paths, env={"PATH": "/usr/bin:/bin", "BUNDLE_IDENTIFIER": identifier},
                capture_output=True, text=True, timeout=30)
            output = None
            if os.path.exists(paths[2]):
                with open(paths[2], "rb") as written:
                    output = plistlib.load(written)
            return result, output

    def test_the_profile_of_the_bundle_adds_its_identifiers_to_the_sandbox(self):
        granted = {"com.apple.application-identifier": "TEAM123456.app.quillane.QuillaneButton",
                   "com.apple.developer.team-identifier": "TEAM123456",
                   "keychain-access-groups": ["TEAM123456.*"]}
        result, output = self.run_tool(granted, "app.quillane.QuillaneButton")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(output, dict(self.SANDBOX, **{
            "com.apple.application-identifier": "TEAM123456.app.quillane.QuillaneButton",
            "com.apple.developer.team-identifier": "TEAM123456"}))

    def test_a_profile_of_another_bundle_or_without_a_team_is_refused(self):
        cases = [
            ("the extension's profile on the application",
             {"com.apple.application-identifier":
              "TEAM123456.app.quillane.QuillaneButton.SafariButton",
              "com.apple.developer.team-identifier": "TEAM123456"}),
            ("another team's prefix",
             {"com.apple.application-identifier": "OTHERTEAM1.app.quillane.QuillaneButton",
              "com.apple.developer.team-identifier": "TEAM123456"}),
            ("no team", {"com.apple.application-identifier":
                         "TEAM123456.app.quillane.QuillaneButton"}),
            ("no entitlements", {}),
        ]
        for name, granted in cases:
            with self.subTest(name):
                result, output = self.run_tool(granted, "app.quillane.QuillaneButton")
                self.assertNotEqual(result.returncode, 0)
                self.assertIsNone(output)


if __name__ == "__main__":
    unittest.main(verbosity=2)
