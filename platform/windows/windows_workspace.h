// The Windows shell's workspace: File Explorer.
//
// open() asks the shell to open the folder (ShellExecuteW, the folder's default verb, which is
// Explorer's window on it). reveal() opens each item's folder in Explorer with the item selected
// (SHOpenFolderAndSelectItems), COM initialised once on the calling thread for it; when the shell
// cannot parse an item, its folder is opened instead. Nothing is ever opened as a file.
//
// When Explorer cannot be opened on the place at all (ShellExecuteW fails: the folder went away
// since the disk work found it, or its path is beyond what Explorer takes, 260 characters
// without long-path support), the workspace says so with an alert of its own
// (kExplorerFailedTitle), the path in it as a name: a click must never show nothing.
//
// Paths reach Explorer as UTF-16 with "\" between components (see wide_strings.h). Main thread
// only.
#pragma once

#include <memory>

#include "platform/desktop_services.h"

namespace quillane {

// The alert shown when Explorer cannot be opened on a place.
inline constexpr char kExplorerFailedTitle[] = "L'Explorateur de fichiers ne s'est pas ouvert";
inline constexpr char kExplorerFailedText[] =
    "Le dossier est sur cet ordinateur, mais l'Explorateur de fichiers n'a pas pu l'afficher (un "
    "chemin de plus de 260 caract\u00E8res peut en \u00EAtre la cause). Dossier : ";

// `alerts` must outlive the workspace.
std::unique_ptr<Workspace> makeWindowsWorkspace(AlertPresenter& alerts);

}  // namespace quillane
