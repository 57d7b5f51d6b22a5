#include "tests/robustness/drive_home.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/texts.h"

namespace quillane::testing {

namespace {

namespace fs = std::filesystem;

constexpr char kDriveFs[] = "Library/Application Support/Google/DriveFS";
constexpr char kCloudStorage[] = "Library/CloudStorage";
// The user that unprivileged runs take (the conventional "nobody").
constexpr char kNobody[] = "65534";

// The length of the well-formed UTF-8 character of two bytes or more at s[i], by its value (the
// shortest form, no surrogate, at most U+10FFFF), or 0.
size_t characterLength(const std::string& s, size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  const size_t length = (lead >> 5) == 0x6    ? 2
                        : (lead >> 4) == 0xe  ? 3
                        : (lead >> 3) == 0x1e ? 4
                                              : 0;
  if (length == 0 || i + length > s.size()) {
    return 0;
  }
  char32_t value = lead & (0x7f >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next >> 6) != 0x2) {
      return 0;
    }
    value = (value << 6) | (next & 0x3f);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool wellFormed =
      value >= kLeast[length] && value <= 0x10ffff && !(value >= 0xd800 && value <= 0xdfff);
  return wellFormed ? length : 0;
}

// The terminal form of a field, written here from the format, not from the code under test.
std::string escaped(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    const auto next = static_cast<unsigned char>(i + 1 < field.size() ? field[i + 1] : 0);
    const size_t length = static_cast<unsigned char>(c) >= 0x80 ? characterLength(field, i) : 1;
    if (length == 0) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));  // no UTF-8
      out += hex;
    } else if (length > 1 && !(static_cast<unsigned char>(c) == 0xc2 && next <= 0x9f)) {
      out += field.substr(i, length);
      i += length - 1;
    } else if (static_cast<unsigned char>(c) == 0xc2 && next >= 0x80 && next <= 0x9f) {
      char hex[9];
      std::snprintf(hex, sizeof hex, "\\xc2\\x%02x", next);  // a C1 control character
      out += hex;
      ++i;
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

DriveHome::DriveHome() {
  dir_.makeFolder(kMyDrive);
}

std::string DriveHome::account(const std::string& account) const {
  return dir_.at(std::string(kDriveFs) + "/" + account);
}

std::string DriveHome::database(const std::string& account) const {
  return this->account(account) + "/metadata_sqlite_db";
}

void DriveHome::writeDatabase(const std::string& account, const DriveFsDatabase& db,
                              DriveFsLayout layout) const {
  fs::create_directories(this->account(account));
  db.write(database(account), layout);
}

FolderSnapshot DriveHome::snapshot() const {
  FolderSnapshot entries;
  for (const char* top : {kDriveFs, kCloudStorage}) {
    for (auto& [path, entry] : snapshotFolder(dir_.at(top))) {
      entries[std::string(top) + "/" + path] = std::move(entry);
    }
  }
  return entries;
}

ProcessResult DriveHome::run(const std::vector<std::string>& links, bool unprivileged) const {
  const std::map<std::string, std::string> environment = {{"HOME", dir_.path()},
                                                          {"PATH", "/usr/bin:/bin"}};
  if (!unprivileged || geteuid() != 0) {
    return runProcess(QUILLANE_EXECUTABLE, links, environment);
  }
  // As root, permissions do not stop reading: run as nobody, in a home that nobody may enter and
  // read, whatever the umask it was made under. Only what a test locked stays locked: mode 000,
  // or a folder that its owner may not search.
  chmod(dir_.path().c_str(), 0755);
  namespace fs = std::filesystem;
  for (auto it = fs::recursive_directory_iterator(dir_.path()); it != fs::end(it); ++it) {
    const fs::file_status status = it->symlink_status();
    if (fs::is_symlink(status)) {
      continue;
    }
    const bool unsearchableFolder =
        fs::is_directory(status) &&
        (status.permissions() & fs::perms::owner_exec) == fs::perms::none;
    if (status.permissions() == fs::perms::none || unsearchableFolder) {
      it.disable_recursion_pending();
      continue;
    }
    const fs::perms readable = fs::is_directory(status)
                                   ? fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec
                                   : fs::perms::group_read | fs::perms::others_read;
    fs::permissions(it->path(), readable, fs::perm_options::add);
  }
  std::vector<std::string> arguments = {std::string("--reuid=") + kNobody,
                                        std::string("--regid=") + kNobody, "--clear-groups",
                                        QUILLANE_EXECUTABLE};
  arguments.insert(arguments.end(), links.begin(), links.end());
  return runProcess("/usr/bin/setpriv", arguments, environment);
}

std::string openLine(const std::string& path) {
  return "open\t" + escaped(path) + "\n";
}

std::string alertLine(const std::string& title, const std::string& text) {
  return "alert\t" + escaped(title) + "\t" + escaped(text) + "\n";
}

std::string notOnDiskLine(const std::vector<std::string>& titles) {
  std::string text = linuxTexts().notOnDiskTextPrefix;
  for (size_t i = 0; i < titles.size(); ++i) {
    text += (i == 0 ? "" : linuxTexts().notOnDiskTitleSeparator) + titles[i];
  }
  return alertLine(linuxTexts().notOnDiskTitle, text);
}

std::string notInDatabaseLine() {
  return alertLine(linuxTexts().notInDatabaseTitle, linuxTexts().notInDatabaseText);
}

std::string driveNotRunningLine() {
  return alertLine(linuxTexts().driveNotRunningTitle, linuxTexts().driveNotRunningText);
}

std::string unrecognisedLine() {
  return alertLine(linuxTexts().unrecognisedLinkTitle, linuxTexts().unrecognisedLinkText);
}

}  // namespace quillane::testing
