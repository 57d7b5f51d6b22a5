// Drive resolution: from a Drive item identifier to the item's place in the folders that Google
// Drive for desktop keeps on this computer: its drive mounts (on the Mac the folders of
// ~/Library/CloudStorage and the older ones in /Volumes; on Windows one drive letter per account,
// given by a DriveLayout: drive_layout.h, windows_drives.h) and the folders that mirror My Drive
// (mirror mode, wherever the user put them: drive_roots.h).
//
//   RealFileSystem fm;
//   DriveResolver resolver(fm);
//   ResolveResult result = resolver.resolve("root");
//   if (const auto* found = std::get_if<ResolveResult::Exact>(&result.value)) { ... found->url ...
//   }
//
// The resolver only reads: folder listings, existence tests and the per-account metadata
// databases (opened read-only). It keeps nothing between calls, so each call sees the disk and
// the databases as they are at that moment. All calls are on the calling thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/file_system.h"
#include "platform/file_url.h"
#include "resolver/drive_layout.h"
#include "resolver/drive_roots.h"
#include "resolver/start_folders.h"

namespace quillane {

// The identifier that names the user's own drive rather than one item.
inline constexpr char kRootIdentifier[] = "root";

// The names that the folder of the user's own drive has in a mount, in the order they are looked
// for: English and French first, then the name that Google's interface gives it in other
// languages (docs/limits.md says where each was read). The French one is also the single title of
// the not-on-disk result for "root": like every title a result carries, it is a folder's name,
// not the application's wording.
inline constexpr std::string_view kMyDriveNames[] = {
    "My Drive",
    "Mon Drive",
    "Meine Ablage",                                                              // German
    "Mi unidad",                                                                 // Spanish
    "Il mio Drive",                                                              // Italian
    "Meu Drive",                                                                 // Portuguese
    "\xE3\x83\x9E\xE3\x82\xA4\xE3\x83\x89\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\x96",  // Japanese
    "Drive c\xE1\xBB\xA7"
    "a t\xC3\xB4i",  // Vietnamese
};

// The outcome of resolving one identifier. It owns its payload.
struct ResolveResult {
  // A folder was found for the whole path: the item itself for a folder, the folder that should
  // hold a file that is missing, or the My Drive folder for "root".
  struct Exact {
    FileURL url;
    friend bool operator==(const Exact&, const Exact&) = default;
  };
  // The item is a file, and this URL names it on disk.
  struct File {
    FileURL url;
    friend bool operator==(const File&, const File&) = default;
  };
  // No folder was found for the whole path; this is the deepest folder reached.
  struct Partial {
    FileURL url;
    friend bool operator==(const Partial&, const Partial&) = default;
  };
  // The item is known but its place is not on disk: the titles of its path, topmost first
  // ("Mon Drive" alone for "root").
  struct NotOnDisk {
    std::vector<std::string> titles;
    friend bool operator==(const NotOnDisk&, const NotOnDisk&) = default;
  };
  // No metadata database knows the identifier.
  struct NotInDatabase {
    friend bool operator==(const NotInDatabase&, const NotInDatabase&) = default;
  };
  // Google Drive for desktop has no drive mounted.
  struct DriveNotRunning {
    friend bool operator==(const DriveNotRunning&, const DriveNotRunning&) = default;
  };

  using Case = std::variant<Exact, File, Partial, NotOnDisk, NotInDatabase, DriveNotRunning>;

  static ResolveResult exact(FileURL url) { return {Exact{std::move(url)}}; }
  static ResolveResult file(FileURL url) { return {File{std::move(url)}}; }
  static ResolveResult partial(FileURL url) { return {Partial{std::move(url)}}; }
  static ResolveResult notOnDisk(std::vector<std::string> titles) {
    return {NotOnDisk{std::move(titles)}};
  }
  static ResolveResult notInDatabase() { return {NotInDatabase{}}; }
  static ResolveResult driveNotRunning() { return {DriveNotRunning{}}; }

  Case value;

  friend bool operator==(const ResolveResult&, const ResolveResult&) = default;
};

// The titles from the top of the drive down to an item, as a metadata database records them.
struct TitleChain {
  // Topmost first, the item's own title last; never empty.
  std::vector<std::string> titles;
  // True when the item is a file.
  bool isFile = false;

  friend bool operator==(const TitleChain&, const TitleChain&) = default;
};

// What one account's database says of an item: its title chain, and what Drive for desktop's own
// schema adds to it where the database has it.
struct AccountItem {
  TitleChain chain;
  // The item's MIME type; empty when the database records none (no plain mime_type column).
  std::string mimeType;
  // Whether the database lists its shortcuts (shortcut_details): an item that no shortcut leads
  // to is then known not to be below My Drive unless its own chain says so.
  bool listsShortcuts = false;
  // The item's title chains through the shortcuts that lead to it or to one of its folders, in
  // the order of shortcut_chains.h, each topmost first and the item's own title last.
  std::vector<std::vector<std::string>> throughShortcuts;

  friend bool operator==(const AccountItem&, const AccountItem&) = default;
};

// The deepest folder reached by a walk of a title chain that stopped early.
struct BestMatch {
  FileURL url;
  // How many titles below the walk's start folder were found (0 or more).
  std::int64_t depth = 0;

  friend bool operator==(const BestMatch&, const BestMatch&) = default;
};

class DriveResolver {
 public:
  // A resolver over `fm`, for the home folder that `fm` reports. `fm` is shared, not owned, and
  // must outlive the resolver.
  // With a `layout`, the accounts and mounts are the layout's (drive_layout.h), else the Mac's
  // below that home folder; `layout` is shared too and must outlive the resolver.
  explicit DriveResolver(const FileSystem& fm, const DriveLayout* layout = nullptr);

  // The place of the item named by `identifier`; "root" stands for the user's own drive (the
  // first mount's My Drive folder, else the first mirrored one). Always gives one of the cases of
  // ResolveResult; nothing else escapes. With neither mounts nor mirrored My Drive folders, every
  // identifier gives driveNotRunning and no account database is opened. An item is looked for
  // as docs/limits.md says: its chain and its chains through shortcuts, in each account that
  // knows it until one finds it.
  ResolveResult resolve(const std::string& identifier) const;

  // The visible subfolders of `folder` (links to folders included, under their own URL), in path
  // order. Empty when the folder cannot be listed.
  std::vector<FileURL> subdirectories(const FileURL& folder) const;

  // The drive mounts, in path order; possibly empty. With no layout, the folders under
  // ~/Library/CloudStorage, each counting only when a stat of it (links followed) finds a folder
  // (a dead or unreachable mount is left out), and on macOS the older mounts in /Volumes after
  // them (volumeMounts, drive_roots.h). With a layout, the layout's mounts (on Windows the roots of
  // the drive letters that are Drive's).
  std::vector<FileURL> driveMounts() const;

  // The folders that mirror My Drive, in the order of root_preference_sqlite.db beside the account
  // folders (mirroredMyDriveFolders, drive_roots.h); with a layout, the layout's.
  std::vector<FileURL> mirroredMyDrives() const;

  // The first folder of `mount` named by one of kMyDriveNames, in their order, else nothing.
  std::optional<FileURL> myDrive(const FileURL& mount) const;

  // The title chain of `identifier` from the first account database that knows it, or nothing.
  // Each database is only read: nothing is created, changed or removed beside it, whichever of
  // its side files (-wal, -shm, -journal) are there. A database that cannot be read without
  // writing, or that reaches a bound of resolver/lookup_limits.h (views or virtual tables in
  // place of its tables, generated or hidden columns, more rows than a chain has, more memory or
  // processor time than its size justifies, locks held past the wait), counts as not knowing the
  // item, and the next account is asked. An overlong title is kept cut and marked, so that no
  // walk finds it on disk. The identifier is compared byte for byte with `id`, whatever the
  // column's collation; one that two untrashed rows carry names no item; each item of the chain
  // gives one title however its rows repeat (chain_query.h).
  std::optional<TitleChain> lookupChain(const std::string& identifier) const;

  // The folder of the account folders: the layout's, else ~/Library/Application
  // Support/Google/DriveFS. Need not exist.
  FileURL accountsFolder() const;

  // Where the metadata database of each account folder is (metadata_sqlite_db in it), in path
  // order, whether or not a file is there; nothing below the account folders is touched.
  std::vector<FileURL> accountDatabases() const;

  // What the one database `database` says of `identifier`, under the same rules and bounds as
  // lookupChain; nothing when that account does not know the item, and when `database` is not a
  // regular file (a folder or a FIFO of that name is never opened). lookupChain gives the chain
  // of the first of accountDatabases() for which this gives something. The account's lock waits
  // and queries end at `turnEnd` at the latest (its turn among the accounts: LookupTurns in
  // lookup_limits.h).
  std::optional<AccountItem> lookupItem(const FileURL& database, const std::string& identifier,
                                        std::chrono::steady_clock::time_point turnEnd) const;

  // The folder at the end of the first complete walk of `chain` (on-disk names, outermost first)
  // under `mounts`, or nothing. Early-stopped walks deeper than `best` are recorded in it; `best`
  // is never cleared. The start folders are those of start_folders.h for the chain's own place
  // (placeOfChain): a chain whose first title names My Drive tries the mount's own folders first,
  // and its walks below other subfolders of the mount count only when complete; any other chain
  // is looked for below My Drive last.
  std::optional<FileURL> tryChain(const std::vector<std::string>& chain,
                                  const std::vector<FileURL>& mounts,
                                  std::optional<BestMatch>& best) const;

  // The same under every root of `roots` (its mounts, then its mirrored My Drive folders), with
  // the start folders of `place`.
  std::optional<FileURL> tryChain(const std::vector<std::string>& chain, const DriveRoots& roots,
                                  std::optional<BestMatch>& best, ChainPlace place) const;

  // Where `folder` really is (every symbolic link on the way resolved). For the folder of the
  // latest complete walk, the latest one recorded in a `best` and the latest My Drive folder
  // found, it is read from what the walk held, without walking the path again; any other folder
  // is resolved by path.
  FileURL realLocation(const FileURL& folder) const;

 private:
  // Resolution of every identifier other than "root", once at least one root exists.
  ResolveResult resolveItem(const std::string& identifier, const DriveRoots& roots) const;
  // The outcome that one account's knowledge of the item gives under `roots`.
  ResolveResult resolveInAccount(const AccountItem& item, const DriveRoots& roots) const;
  // The folder at the end of a complete walk of `folderChain`, or of the chain without its top
  // title; early stops are recorded in `best`.
  std::optional<FileURL> walkTitles(const std::vector<std::string>& folderChain,
                                    const DriveRoots& roots, bool listsShortcuts,
                                    std::optional<BestMatch>& best) const;

  // The folder at `url` when a walk of the latest resolve still holds it, else null.
  const HeldFolder* heldFolderAt(const FileURL& url) const;
  // Whether anything stands at `name` inside `folder`, asked of the folder itself when it is
  // still held.
  bool existsInFoundFolder(const FileURL& folder, std::string_view name) const;

  const FileSystem& fm_;
  const DriveLayout* layout_;
  FileURL home_;
  // The folders that the latest resolve reached and still holds, for what is asked of them next
  // (the walks below the My Drive folder, a file inside, the real location): the latest My
  // Drive folder found, the end of the latest complete walk and the latest one recorded in a
  // `best`.
  mutable std::optional<HeldFolder> lastMyDrive_;
  mutable std::optional<HeldFolder> lastFound_;
  mutable std::optional<HeldFolder> lastRecorded_;
};

}  // namespace quillane
