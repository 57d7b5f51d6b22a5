# The values that Quillane.app's Info.plist is rendered with. Included by the macOS build
# (platform/appkit/CMakeLists.txt), which sets them as the bundle target's properties, and by
# render_info_plist.cmake, which renders the template the same way for the plist's test.
# QUILLANE_BUNDLE_VERSION must be set first (the version from project()).

set(QUILLANE_BUNDLE_EXECUTABLE Quillane)
# The bundle's icon, made from packaging/icons/quillane.svg; Contents/Resources/Quillane.icns.
set(QUILLANE_BUNDLE_ICON ${CMAKE_CURRENT_LIST_DIR}/Quillane.icns)
set(QUILLANE_BUNDLE_PROPERTIES
  MACOSX_BUNDLE_BUNDLE_NAME Quillane
  MACOSX_BUNDLE_GUI_IDENTIFIER app.quillane.Quillane
  MACOSX_BUNDLE_ICON_FILE Quillane
  MACOSX_BUNDLE_SHORT_VERSION_STRING ${QUILLANE_BUNDLE_VERSION}
  MACOSX_BUNDLE_BUNDLE_VERSION ${QUILLANE_BUNDLE_VERSION}
  MACOSX_BUNDLE_COPYRIGHT "Copyright © 2026 Quillane maintainers")
