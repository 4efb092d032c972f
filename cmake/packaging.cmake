# Installing and packaging: the program, its manual page, and the package for the platform
# (a Debian package on Linux, a ZIP archive on Windows). Included once from the top level.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/release.cmake)

# Folders made by an install are rwxr-xr-x whatever the umask, so packages built under any
# umask are the same.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The copyright line of LICENSE ("Copyright (c) YEAR HOLDER"), for the Debian copyright file.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_lines)
list(GET licence_lines 2 copyright_line)
if(NOT copyright_line MATCHES "^Copyright \\(c\\) ([0-9]+(-[0-9]+)? .+)$")
  message(FATAL_ERROR "LICENSE: the third line is not \"Copyright (c) YEAR HOLDER\"")
endif()
set(SECONDOGRADO_COPYRIGHT "${CMAKE_MATCH_1}")

set(SECONDOGRADO_MAINTAINER
  "secondogrado maintainers <maintainers@users.noreply.c-seed-f523d96a.example>"
  CACHE STRING "Maintainer named in the packages and the Debian changelog")

if(WIN32)
  # The ZIP is flat: the program, the README and the licence side by side, ready to run where
  # unpacked.
  install(TARGETS secondogrado RUNTIME DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
else()
  # What the install will make, noted before anything is written (the uninstall target's
  # record, cmake/install_record.cmake).
  set(install_folders ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1
    ${CMAKE_INSTALL_DATAROOTDIR}/doc/secondogrado)
  install(CODE "set(secondogrado_install_folders \"${install_folders}\")
    set(secondogrado_install_step begin)")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_record.cmake)

  install(TARGETS secondogrado RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (cmake --install --strip, and the packages) also drops the compiler's
  # version notes, as Debian's own packages do.
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/secondogrado\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")

  # The licence as Debian keeps it: /usr/share/doc/<package>/copyright in the machine-readable
  # format, its text taken from LICENSE (after the title and copyright lines), each line indented
  # by one space and a blank line written as " .".
  list(SUBLIST licence_lines 4 -1 licence_body)
  set(copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
  string(APPEND copyright "Upstream-Name: secondogrado\n\n")
  string(APPEND copyright "Files: *\nCopyright: ${SECONDOGRADO_COPYRIGHT}\nLicense: Expat\n")
  foreach(line IN LISTS licence_body)
    if(line STREQUAL "")
      string(APPEND copyright " .\n")
    else()
      string(APPEND copyright " ${line}\n")
    endif()
  endforeach()
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/copyright "${copyright}")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/secondogrado)

  # The manual page carries the project's version and its release date; it and the changelog
  # are compressed as Debian does, with no name or time in the gzip header, where gzip is.
  set(man_page ${CMAKE_CURRENT_BINARY_DIR}/man/secondogrado.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/secondogrado.1.in ${man_page} @ONLY)
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog)
  secondogrado_debian_changelog(${changelog} "${SECONDOGRADO_MAINTAINER}")
  find_program(GZIP gzip)
  if(GZIP)
    foreach(f IN ITEMS man_page changelog)
      add_custom_command(OUTPUT ${${f}}.gz
        COMMAND ${GZIP} -9nkf ${${f}}
        DEPENDS ${${f}}
        COMMENT "Compressing ${${f}}")
      set(${f} ${${f}}.gz)
    endforeach()
    add_custom_target(compressed_docs ALL DEPENDS ${man_page} ${changelog})
  endif()
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/secondogrado)

  # Last: what this install wrote joins the record; `cmake --build build --target uninstall`
  # removes it all, and the folders the installs made once they are empty.
  install(CODE "set(secondogrado_install_step end)")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_record.cmake)
  add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DRECORD_DIR=${CMAKE_BINARY_DIR}
      -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
    COMMENT "Removing what cmake --install put there"
    VERBATIM)
endif()

set(CPACK_PACKAGE_NAME secondogrado)
set(CPACK_PACKAGE_VENDOR "secondogrado")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "solve quadratic equations in an Italian dialogue on the terminal")
set(CPACK_PACKAGE_DESCRIPTION "secondogrado asks for the coefficients a, b and c of ax^2 + bx + c = 0, shows
the discriminant computed in extended precision, and then the repeated root,
the two roots or the notice that the roots are complex, in a fixed Italian
dialogue. Space solves another equation, any other key ends the program.")
set(CPACK_STRIP_FILES ON)

# Run by cpack: the time stamps of the package come from the last commit, and the staged files
# are given that time before they are packed, so a commit gives the same package wherever and
# whenever it is built.
configure_file(${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/cpack_project.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack_project.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_file_times.cmake)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SECONDOGRADO_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # The dependencies are read off the binary, which the package wants linked dynamically
  # (cmake/cpack_project.cmake.in refuses a statically linked one).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
