# Installing and packaging: the program, its manual page, and the package for the platform
# (a Debian package on Linux, a ZIP archive on Windows). Included once from the top level.
include(GNUInstallDirs)

if(WIN32)
  # The ZIP is flat: the program, the README and the licence side by side, ready to run where
  # unpacked.
  install(TARGETS secondogrado RUNTIME DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
else()
  install(TARGETS secondogrado RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The licence as Debian keeps it: /usr/share/doc/<package>/copyright in the machine-readable
  # format, its text taken from LICENSE (after the title and copyright lines), each line indented
  # by one space and a blank line written as " .".
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_lines)
  list(SUBLIST licence_lines 4 -1 licence_body)
  set(copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
  string(APPEND copyright "Upstream-Name: secondogrado\n\n")
  string(APPEND copyright "Files: *\nCopyright: The secondogrado authors\nLicense: Expat\n")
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
endif()

if(NOT WIN32)
  # The manual page carries the project's version; compressed as Debian does, where gzip is.
  set(man_page ${CMAKE_CURRENT_BINARY_DIR}/man/secondogrado.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/secondogrado.1.in ${man_page} @ONLY)
  find_program(GZIP gzip)
  if(GZIP)
    add_custom_command(OUTPUT ${man_page}.gz
      COMMAND ${GZIP} -9nkf ${man_page}
      DEPENDS ${man_page}
      COMMENT "Compressing the manual page")
    add_custom_target(man_page ALL DEPENDS ${man_page}.gz)
    set(man_page ${man_page}.gz)
  endif()
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME secondogrado)
set(CPACK_PACKAGE_VENDOR "secondogrado")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "solve quadratic equations in an Italian dialogue on the terminal")
set(CPACK_PACKAGE_DESCRIPTION "secondogrado asks for the coefficients a, b and c of ax^2 + bx + c = 0, shows the
discriminant computed in extended precision, and then the repeated root, the two
roots or the notice that the roots are complex, in a fixed Italian dialogue. Space
solves another equation, any other key ends the program.")
set(CPACK_STRIP_FILES ON)

set(SECONDOGRADO_MAINTAINER "secondogrado developers <secondogrado@invalid>"
  CACHE STRING "Maintainer named in the packages")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SECONDOGRADO_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # The dependencies are read off the binary (none where it is linked statically).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
