// Every text of the application's own wording that the user sees. French, with ordinary spaces
// (U+0020) also before ":" and inside « », apostrophes U+0027 and the arrow U+2192. Used exactly
// as they stand. Names that an alert quotes (Drive titles, and "Mon Drive", the name of the
// user's own drive's folder, for "root") come from the drive and the resolver, not from here.
#pragma once

namespace quillane::texts {

inline constexpr char kWelcomeTitle[] = "Quillane est installé";
inline constexpr char kWelcomeText[] =
    "L'app fonctionne en arrière-plan. Ouvrez un dossier ou un fichier sur drive.google.com, puis "
    "cliquez sur le bouton « Quillane » dans la barre d'outils de Chrome.\n\n"
    "Si l'ancienne app « Tessaline » est encore dans Applications, mettez-la à la corbeille.";

inline constexpr char kUnrecognisedLinkTitle[] = "Aucun dossier Drive reconnu";
inline constexpr char kUnrecognisedLinkText[] =
    "Ouvrez un dossier ou un fichier dans Google Drive, puis cliquez à nouveau sur le bouton.";

inline constexpr char kNotOnDiskTitle[] = "Dossier introuvable dans le Finder";
inline constexpr char kNotOnDiskTextPrefix[] = "Chemin cherché : ";
inline constexpr char kNotOnDiskTitleSeparator[] = " / ";

inline constexpr char kNotInDatabaseTitle[] = "Dossier introuvable sur ce Mac";
inline constexpr char kNotInDatabaseText[] =
    "Il n'est pas encore synchronisé, ou il se trouve dans « Partagé avec moi ». Dans ce cas, "
    "ajoutez-le à votre Drive : clic droit → Organiser → Ajouter un raccourci.";

inline constexpr char kDriveNotRunningTitle[] = "Google Drive pour ordinateur n'est pas lancé";
inline constexpr char kDriveNotRunningText[] =
    "Lancez Google Drive pour ordinateur, attendez qu'il soit connecté, puis réessayez.";

inline constexpr char kDriveNotAnsweringTitle[] = "Google Drive ne répond pas";
inline constexpr char kDriveNotAnsweringText[] =
    "Le lecteur Google Drive de ce Mac ne répond plus. Quittez et relancez Google Drive pour "
    "ordinateur, puis réessayez.";

}  // namespace quillane::texts
