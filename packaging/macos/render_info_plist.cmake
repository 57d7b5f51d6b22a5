# cmake -DQUILLANE_BUNDLE_VERSION=X.Y.Z -DOUTPUT=FILE -P render_info_plist.cmake
#
# Renders Info.plist.in as CMake does for a MACOSX_BUNDLE target: the bundle's properties become
# the MACOSX_BUNDLE_* variables, the executable's name among them, and the template is configured
# with both ${VAR} and @VAR@ references replaced.

include(${CMAKE_CURRENT_LIST_DIR}/bundle.cmake)
set(properties ${QUILLANE_BUNDLE_PROPERTIES})
while(properties)
  list(POP_FRONT properties name value)
  set(${name} ${value})
endwhile()
set(MACOSX_BUNDLE_EXECUTABLE_NAME ${QUILLANE_BUNDLE_EXECUTABLE})
configure_file(${CMAKE_CURRENT_LIST_DIR}/Info.plist.in ${OUTPUT})
