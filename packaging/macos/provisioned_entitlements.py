"""Writes the entitlements that a bundle is signed with for the Mac App Store: its own
entitlements, with the application and team identifiers that its provisioning profile grants
added, as Xcode adds them.

    python3 packaging/macos/provisioned_entitlements.py ENTITLEMENTS PROFILE_PLIST OUTPUT

PROFILE_PLIST is the profile's property list, out of its signed envelope
(`security cms -D -i NAME.provisionprofile`). The profile must grant an application identifier
that names IDENTIFIER (the bundle's, given as the environment's BUNDLE_IDENTIFIER) under its
team; anything else is refused, as the App Store would refuse the signature."""

import os
import plistlib
import sys

COPIED = ("com.apple.application-identifier", "com.apple.developer.team-identifier")


def provisioned(entitlements, profile, identifier):
    """`entitlements` with the profile's identifiers added; ValueError when the profile does not
    provision `identifier`."""
    granted = profile.get("Entitlements", {})
    team = granted.get("com.apple.developer.team-identifier", "")
    application = granted.get("com.apple.application-identifier", "")
    if not team or application != "%s.%s" % (team, identifier):
        raise ValueError("the profile provisions %r, not %s under team %r"
                         % (application, identifier, team))
    result = dict(entitlements)
    for key in COPIED:
        result[key] = granted[key]
    return result


def main(arguments):
    if len(arguments) != 3 or not os.environ.get("BUNDLE_IDENTIFIER"):
        sys.exit("usage: BUNDLE_IDENTIFIER=ID provisioned_entitlements.py ENTITLEMENTS "
                 "PROFILE_PLIST OUTPUT")
    with open(arguments[0], "rb") as base, open(arguments[1], "rb") as profile:
        entitlements, granted = plistlib.load(base), plistlib.load(profile)
    try:
        result = provisioned(entitlements, granted, os.environ["BUNDLE_IDENTIFIER"])
    except ValueError as error:
        sys.exit("provisioned_entitlements.py: %s" % error)
    with open(arguments[2], "wb") as output:
        plistlib.dump(result, output)


if __name__ == "__main__":
    main(sys.argv[1:])
