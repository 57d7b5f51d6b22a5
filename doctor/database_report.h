// The report of one database of Google Drive for desktop: its files, its journal mode, whether a
// read-only connection opens and reads it now (while Drive may be writing it), its tables and
// columns, and, for an account's metadata_sqlite_db, counts of what it holds and the title of the
// My Drive root; for root_preference_sqlite.db, the roots it lists (mirror mode).
//
// Each query is fixed text with bound parameters and runs only where its columns exist
// (database_reading.h); what cannot be read is reported as such, never guessed.
#pragma once

#include <string>
#include <vector>

#include "doctor/masking.h"
#include "doctor/report.h"
#include "platform/file_system.h"

namespace quillane::doctor {

// The MIME type of a Drive shortcut.
inline constexpr char kShortcutMimeType[] = "application/vnd.google-apps.shortcut";

// The MIME types of the Google editors' files (Docs, Sheets, Slides, Drawings, Forms, My Maps,
// Sites, Jamboard); the extension each bears on disk is the resolver's (editorExtension,
// resolver/editor_files.h).
inline constexpr const char* kEditorMimeTypes[] = {
    "application/vnd.google-apps.document",     "application/vnd.google-apps.spreadsheet",
    "application/vnd.google-apps.presentation", "application/vnd.google-apps.drawing",
    "application/vnd.google-apps.form",         "application/vnd.google-apps.map",
    "application/vnd.google-apps.site",         "application/vnd.google-apps.jam",
};

// Adds the section of the account database at `path` to `report`; `fm` is the resolver's.
void reportMetadataDatabase(Report& report, const NameMask& mask, const FileSystem& fm,
                            const std::string& path);

// Adds the section of the root preferences at `path` to `report`. Each root's folder that is an
// absolute path (root_path, else last_seen_absolute_path) is appended to `rootFolders`, as the
// core writes paths ("/" between components), whether or not it exists.
void reportRootPreferences(Report& report, const NameMask& mask, const FileSystem& fm,
                           const std::string& path, std::vector<std::string>& rootFolders);

}  // namespace quillane::doctor
