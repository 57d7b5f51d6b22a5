# Installs the desktop entry with the absolute path of the installed executable in its Exec key, so
# that the desktop starts this very program whatever is on its PATH. Runs at install time, so the
# path follows `cmake --install --prefix` and DESTDIR staging.
#
# Expects QUILLANE_DESKTOP_TEMPLATE (the entry, with @QUILLANE_EXEC@ where the program goes),
# QUILLANE_BINDIR and QUILLANE_APPLICATIONS_DIR (install folders, relative to the prefix or
# absolute).

function(quillane_install_folder relative result)
  if(IS_ABSOLUTE "${relative}")
    set(${result} "${relative}" PARENT_SCOPE)
  else()
    set(${result} "${CMAKE_INSTALL_PREFIX}/${relative}" PARENT_SCOPE)
  endif()
endfunction()

# The Exec key's form of one argument: `%` doubled; quoted when it holds a reserved character,
# with `"`, `` ` ``, `$` and `\` escaped inside the quotes; then every backslash doubled again,
# since the key's value is itself an escaped string.
function(quillane_exec_argument argument result)
  string(REPLACE "%" "%%" escaped "${argument}")
  if(escaped MATCHES "[^A-Za-z0-9/._+,=@:-]")
    string(REPLACE "\\" "\\\\" escaped "${escaped}")
    string(REPLACE "\"" "\\\"" escaped "${escaped}")
    string(REPLACE "`" "\\`" escaped "${escaped}")
    string(REPLACE "$" "\\$" escaped "${escaped}")
    set(escaped "\"${escaped}\"")
    string(REPLACE "\\" "\\\\" escaped "${escaped}")
  endif()
  set(${result} "${escaped}" PARENT_SCOPE)
endfunction()

quillane_install_folder("${QUILLANE_BINDIR}" bindir)
quillane_install_folder("${QUILLANE_APPLICATIONS_DIR}" applications)
cmake_path(NORMAL_PATH bindir)
quillane_exec_argument("${bindir}/quillane" QUILLANE_EXEC)

string(RANDOM LENGTH 12 token)
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(staged "$ENV{TMPDIR}/quillane-${token}/quillane.desktop")
else()
  set(staged "${CMAKE_CURRENT_BINARY_DIR}/quillane-${token}/quillane.desktop")
endif()
configure_file("${QUILLANE_DESKTOP_TEMPLATE}" "${staged}" @ONLY)
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${staged}"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
get_filename_component(staged_folder "${staged}" DIRECTORY)
file(REMOVE_RECURSE "${staged_folder}")
