// The files of Google's editors (Docs, Sheets, Slides, ...) on disk.
//
// Drive for desktop puts each one on disk as a small file named by its title and the editor's
// extension: "Budget.gsheet" for the Sheet "Budget". Whether a database's local_title already
// carries the extension is not known, so both names are tried.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillane {

// The extension, with its dot, that Drive for desktop gives on disk to a file of `mimeType`
// ("application/vnd.google-apps.spreadsheet" gives ".gsheet"), or "" when the type is no editor's.
// The type compares without regard to ASCII case, as Drive's own column does.
std::string_view editorExtension(std::string_view mimeType);

// The names under which a file titled `onDiskTitle` may stand in its folder, in the order they
// are tried: the title itself, then, for an editor's file whose title does not end in
// `extension`, the title with it.
std::vector<std::string> fileNamesOnDisk(const std::string& onDiskTitle,
                                         std::string_view extension);

// `title` as Drive shows it: without `extension` at its end, where it carries it (never empty).
std::string titleAsShown(const std::string& title, std::string_view extension);

}  // namespace quillane
