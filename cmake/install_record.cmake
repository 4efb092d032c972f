# Run by `cmake --install` twice: at the start (secondogrado_install_step "begin") it notes which
# of the folders the install writes into, and which of their parents, do not exist yet; at the end
# ("end") it adds those folders and the files installed to the build folder's record, which the
# uninstall target (cmake/uninstall.cmake) reads. Installs add to the record until an uninstall
# clears it. cpack's own installs into its staging folder are no installs of the user's and leave
# the record alone: cpack runs this script as no `cmake -P` script.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  return()
endif()
get_filename_component(record_dir "${CMAKE_SCRIPT_MODE_FILE}" DIRECTORY)

if(secondogrado_install_step STREQUAL "begin")
  set(secondogrado_new_folders "")
  foreach(folder IN LISTS secondogrado_install_folders)
    if(NOT IS_ABSOLUTE "${folder}")
      set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
    endif()
    get_filename_component(folder "$ENV{DESTDIR}${folder}" ABSOLUTE)
    # From the folder up to the first one that exists; listed outermost first.
    set(missing "")
    while(NOT EXISTS "${folder}")
      list(PREPEND missing "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
    list(APPEND secondogrado_new_folders ${missing})
  endforeach()
  return()
endif()

foreach(kind IN ITEMS files folders)
  set(record "${record_dir}/installed_${kind}.txt")
  set(old "")
  if(EXISTS "${record}")
    file(STRINGS "${record}" old)
  endif()
  if(kind STREQUAL "files")
    # As in install_manifest.txt, the files are named without DESTDIR.
    foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      list(APPEND old "$ENV{DESTDIR}${file}")
    endforeach()
  else()
    list(APPEND old ${secondogrado_new_folders})
  endif()
  list(REMOVE_DUPLICATES old)
  list(JOIN old "\n" text)
  if(old)
    string(APPEND text "\n")
  endif()
  file(WRITE "${record}" "${text}")
endforeach()
