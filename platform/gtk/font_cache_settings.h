// Fontconfig, which GTK's text rendering reads, for the alert program: the user's fonts and every
// setting of theirs and of the system stay, but no font cache is ever written.
//
// Fontconfig writes a cache for each font folder it finds without a valid one: as an unprivileged
// user with fonts of their own in ~/.local/share/fonts, into ~/.cache/fontconfig (CACHEDIR.TAG
// and one cache file); as root, into /var/cache/fontconfig. The alert program writes nothing, so it
// gives fontconfig a configuration of its own (FONTCONFIG_FILE) that names /dev/null as the first
// cache folder, then includes the configuration that fontconfig would otherwise have read (the
// user's FONTCONFIG_FILE, or fonts.conf found as fontconfig finds it, FONTCONFIG_PATH included,
// also when FONTCONFIG_FILE names a file that cannot be read, where fontconfig itself would fall
// back to the system's font folders),
// and then turns rescanning off. Fontconfig writes into the first cache folder that it may access
// for writing, and only there: /dev/null is writable by all, and nothing can be created below it,
// so every write fails and fontconfig goes on without, reading the caches that exist.
//
// The configuration file lies in the alert program's private folder, which goes as soon as the
// dialog is up: from then on nothing may read the configuration again, or fontconfig, not finding
// it, would fall back to its built-in one and its cache folders in the home. Fontconfig re-reads
// it when it rescans (turned off above) and when GTK reloads it, on a change of the setting
// gtk-fontconfig-timestamp that a settings daemon announces after fonts have changed
// (keepGtkFromReloadingFontconfig).
#pragma once

#include <string>

namespace quillane {

// The configuration above for `includedFile` (what FONTCONFIG_FILE held, or "" for none), as
// fontconfig's XML.
std::string fontconfigWithoutCacheWrites(const std::string& includedFile);

// Writes that configuration to `path` and names it in FONTCONFIG_FILE, before anything has read
// fontconfig. False, with the environment unchanged, when it could not be written: the caller
// must then not start GTK. Call from the main thread, before any other thread reads the
// environment.
bool useFontconfigWithoutCacheWrites(const std::string& path);

// Sets gtk-fontconfig-timestamp for this application, which the desktop's settings then no longer
// change, so that GTK never reloads fontconfig. Call once GTK is initialised, from the main thread.
void keepGtkFromReloadingFontconfig();

}  // namespace quillane
