#include "resolver/editor_files.h"

#include <sqlite3.h>

namespace quillane {

namespace {

struct EditorType {
  std::string_view mimeType;
  std::string_view extension;
};

constexpr EditorType kEditorTypes[] = {
    {"application/vnd.google-apps.document", ".gdoc"},
    {"application/vnd.google-apps.spreadsheet", ".gsheet"},
    {"application/vnd.google-apps.presentation", ".gslides"},
    {"application/vnd.google-apps.drawing", ".gdraw"},
    {"application/vnd.google-apps.form", ".gform"},
    {"application/vnd.google-apps.map", ".gmap"},
    {"application/vnd.google-apps.site", ".gsite"},
    {"application/vnd.google-apps.jam", ".gjam"},
};

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(a.size())) == 0;
}

bool carries(std::string_view title, std::string_view extension) {
  return title.size() > extension.size() && title.ends_with(extension);
}

}  // namespace

std::string_view editorExtension(std::string_view mimeType) {
  for (const EditorType& type : kEditorTypes) {
    if (equalIgnoringAsciiCase(mimeType, type.mimeType)) {
      return type.extension;
    }
  }
  return {};
}

std::vector<std::string> fileNamesOnDisk(const std::string& onDiskTitle,
                                         std::string_view extension) {
  std::vector<std::string> names = {onDiskTitle};
  if (!extension.empty() && !carries(onDiskTitle, extension)) {
    names.push_back(onDiskTitle + std::string(extension));
  }
  return names;
}

std::string titleAsShown(const std::string& title, std::string_view extension) {
  if (!extension.empty() && carries(title, extension)) {
    return title.substr(0, title.size() - extension.size());
  }
  return title;
}

}  // namespace quillane
