# The portable core's sources, written once: what every shell (Linux, macOS, Windows) builds.
# CMake includes this file; scripts/check-portable and scripts/build-appkit read the file names
# from it (each on a line of its own, indented by two spaces, inside a set()).

# File locations, the file-system seam and the path order: what drive resolution needs.
set(QUILLANE_PLATFORM_FILES_SOURCES
  platform/file_url.cpp
  platform/path_order.cpp
  platform/held_folder.cpp
  platform/unicode.cpp
  platform/utf8.cpp
)

# The POSIX file system (Linux, macOS): RealFileSystem and the core's few direct file operations
# (platform/native_files.h). Windows has its own beside them (the _windows files of platform/),
# which platform/CMakeLists.txt chooses.
set(QUILLANE_POSIX_FILES_SOURCES
  platform/file_system_posix.cpp
  platform/folder_walk_posix.cpp
  platform/native_files_posix.cpp
)

# Link parsing, the activation token, the alert-name display and the terminal backend.
set(QUILLANE_PLATFORM_SOURCES
  platform/activation_token.cpp
  platform/alert_name_display.cpp
  platform/french_spacing.cpp
  platform/link.cpp
  platform/link_query.cpp
  platform/terminal_services.cpp
)

# Drive resolution: pure logic over the file-system seam and SQLite.
set(QUILLANE_RESOLVER_SOURCES
  resolver/drive_resolver.cpp
  resolver/drive_mounts.cpp
  resolver/item_resolution.cpp
  resolver/metadata_lookup.cpp
  resolver/chain_query.cpp
  resolver/schema_probe.cpp
  resolver/shortcut_chains.cpp
  resolver/account_connection.cpp
  resolver/lookup_limits.cpp
  resolver/read_only_vfs.cpp
  resolver/chain_matching.cpp
  resolver/start_folders.cpp
  resolver/my_drive_names.cpp
  resolver/editor_files.cpp
  resolver/drive_roots.cpp
  resolver/database_file.cpp
  resolver/chain_walk.cpp
  resolver/windows_drives.cpp
)

# The delegate, its texts and the disk deadline.
set(QUILLANE_APP_SOURCES
  app/app_delegate.cpp
  app/disk_deadline.cpp
  app/disk_findings.cpp
  app/texts.cpp
)

# quillane-doctor's report (doctor/), over the resolver; its entries are per platform.
set(QUILLANE_DOCTOR_SOURCES
  doctor/report.cpp
  doctor/masking.cpp
  doctor/folder_entries.cpp
  doctor/database_reading.cpp
  doctor/database_report.cpp
  doctor/roots_report.cpp
  doctor/link_report.cpp
  doctor/doctor.cpp
)

# Backends of the portable seams that more than one platform uses: the query items of a link from
# uriparser (Linux, GNUstep), NFC from ICU (Linux, GNUstep).
set(QUILLANE_URIPARSER_SOURCES
  platform/link_query_uriparser.cpp
)
set(QUILLANE_ICU_SOURCES
  platform/unicode_icu.cpp
)
