# Installing and packaging: the program, its manual page, its licence and its changelog (on
# Windows, a ZIP archive of the program with a README.txt of its own and the licence). Included once from the top level. The Debian package is
# built by Debian's own tools from debian/, which holds the files in Debian's formats.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/release.cmake)

# Folders made by an install are rwxr-xr-x whatever the umask, so what is installed under any
# umask is the same.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # The ZIP holds one folder, secondogrado-VERSION-win64 (cpack's top folder), with the program,
  # a README.txt for Windows users and the licence side by side, ready to run where unpacked.
  # The two texts have CR LF line ends, as Windows' own text files do.
  install(TARGETS secondogrado RUNTIME DESTINATION .)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows_readme.txt.in
    ${CMAKE_CURRENT_BINARY_DIR}/zip/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_BINARY_DIR}/zip/LICENSE.txt @ONLY
    NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zip/README.txt ${CMAKE_CURRENT_BINARY_DIR}/zip/LICENSE.txt
    DESTINATION .)
else()
  # What the install will make, noted before anything is written (the uninstall target's
  # record, cmake/install_record.cmake).
  # The licence and the changelog in the documentation folder, unless a packager puts its own
  # there (Debian's copyright and changelog, RPM's %license).
  option(SECONDOGRADO_INSTALL_DOCS "Install LICENSE and CHANGELOG.md into the documentation folder" ON)
  set(install_folders ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1)
  if(SECONDOGRADO_INSTALL_DOCS)
    list(APPEND install_folders ${CMAKE_INSTALL_DOCDIR})
  endif()
  install(CODE "set(secondogrado_install_folders \"${install_folders}\")
    set(secondogrado_install_step begin)")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_record.cmake)

  install(TARGETS secondogrado RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (cmake --install --strip) also drops the compiler's version notes, as
  # Debian's own packages do.
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/secondogrado\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")

  # The manual page carries the project's version and its release date; compressed as
  # distributions install manual pages, with no name or time in the gzip header, where gzip is.
  set(man_page ${CMAKE_CURRENT_BINARY_DIR}/man/secondogrado.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/secondogrado.1.in ${man_page} @ONLY)
  find_program(GZIP gzip)
  if(GZIP)
    add_custom_command(OUTPUT ${man_page}.gz
      COMMAND ${GZIP} -9nkf ${man_page}
      DEPENDS ${man_page}
      COMMENT "Compressing ${man_page}")
    add_custom_target(compressed_man_page ALL DEPENDS ${man_page}.gz)
    set(man_page ${man_page}.gz)
  endif()
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The project's own licence and changelog, as they are.
  if(SECONDOGRADO_INSTALL_DOCS)
    install(FILES LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()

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

# The Windows ZIP, made by cpack. Run by cpack: the time stamps of the archive come from the last
# commit, and the staged files are given that time before they are packed, so a commit gives the
# same ZIP wherever and whenever it is built.
if(WIN32)
  set(CPACK_PACKAGE_NAME secondogrado)
  set(CPACK_PACKAGE_VENDOR "secondogrado")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Solves quadratic equations in an Italian dialogue on the console")
  set(CPACK_STRIP_FILES ON)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/cpack_project.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack_project.cmake)
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_file_times.cmake)
  set(CPACK_GENERATOR ZIP)
  include(CPack)
endif()
