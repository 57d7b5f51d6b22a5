# The sources of the portable suites and of their support, written once: what tests/CMakeLists.txt
# builds on every platform, macOS among them. scripts/check-portable reads the file names from here
# too (each on a line of its own, indented by two spaces, inside a set()), so that nothing the
# Apple build compiles escapes the check.

set(QUILLANE_TEST_SUPPORT_SOURCES
  tests/support/scratch_dir.cpp
  tests/support/spawn.cpp
  tests/support/run_process.cpp
  tests/support/drive_fs_database.cpp
  tests/support/sample_home.cpp
  tests/support/root_preference_database.cpp
  tests/support/folder_snapshot.cpp
)

set(QUILLANE_TEST_PLATFORM_SOURCES
  tests/platform/file_url_test.cpp
  tests/platform/file_system_test.cpp
  tests/platform/unicode_test.cpp
  tests/platform/link_test.cpp
  tests/platform/terminal_services_test.cpp
  tests/platform/activation_token_test.cpp
  tests/platform/alert_name_display_test.cpp
  tests/platform/french_spacing_test.cpp
)

set(QUILLANE_TEST_RESOLVER_SOURCES
  tests/resolver/drive_mounts_test.cpp
  tests/resolver/resolve_test.cpp
  tests/resolver/metadata_lookup_test.cpp
  tests/resolver/chain_matching_test.cpp
  tests/resolver/item_resolution_test.cpp
  tests/resolver/lookup_limits_test.cpp
  tests/resolver/read_only_vfs_test.cpp
  tests/resolver/start_folders_test.cpp
  tests/resolver/real_data_test.cpp
  tests/resolver/windows_drives_test.cpp
)

set(QUILLANE_TEST_APP_SOURCES
  tests/app/app_delegate_test.cpp
  tests/app/link_handling_test.cpp
  tests/app/texts_test.cpp
  tests/app/disk_deadline_test.cpp
)

set(QUILLANE_TEST_DOCTOR_SOURCES
  tests/doctor/doctor_home.cpp
  tests/doctor/masking_test.cpp
  tests/doctor/database_report_test.cpp
  tests/doctor/roots_report_test.cpp
  tests/doctor/link_report_test.cpp
  tests/doctor/masked_names_test.cpp
)

set(QUILLANE_TEST_PACKAGING_SOURCES
  tests/packaging/version_test.cpp
)
