#include "platform/gtk/font_cache_settings.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace quillane {

namespace {

std::string xmlEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Whether fontconfig can read the configuration `file` that FONTCONFIG_FILE names: an absolute
// path (or one from the home, "~/") that leads to no readable file cannot be read; a relative one
// is looked up by fontconfig itself and kept.
bool readableConfiguration(const std::string& file) {
  std::string path = file;
  if (file.starts_with("~/")) {
    const char* home = std::getenv("HOME");
    path = std::string(home ? home : "") + file.substr(1);
  }
  return !path.starts_with("/") || access(path.c_str(), R_OK) == 0;
}

}  // namespace

std::string fontconfigWithoutCacheWrites(const std::string& includedFile) {
  // A relative name is looked up as fontconfig looks up its default file: in FONTCONFIG_PATH, then
  // in its own configuration folder.
  const std::string included = includedFile.empty() ? "fonts.conf" : includedFile;
  return "<?xml version=\"1.0\"?>\n"
         "<fontconfig>\n"
         "  <cachedir>/dev/null</cachedir>\n"
         "  <include ignore_missing=\"yes\">" +
         xmlEscaped(included) +
         "</include>\n"
         "  <config><rescan><int>0</int></rescan></config>\n"
         "</fontconfig>\n";
}

bool useFontconfigWithoutCacheWrites(const std::string& path) {
  // A file that cannot be read leaves fontconfig without it, on its built-in configuration: the
  // system's font folders. Included, it would leave no font at all (every character a box, the
  // dialog thousands of pixels high), so the default configuration, which names those folders,
  // stands for it.
  const char* current = std::getenv("FONTCONFIG_FILE");
  const std::string included = current && readableConfiguration(current) ? current : "";
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << fontconfigWithoutCacheWrites(included);
    if (!file.flush()) {
      return false;
    }
  }
  return setenv("FONTCONFIG_FILE", path.c_str(), 1) == 0;
}

void keepGtkFromReloadingFontconfig() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) {
    return;
  }
  guint timestamp = 0;
  g_object_get(settings, "gtk-fontconfig-timestamp", &timestamp, nullptr);
  // A value the application sets outranks the desktop's from then on.
  g_object_set(settings, "gtk-fontconfig-timestamp", timestamp, nullptr);
}

}  // namespace quillane
