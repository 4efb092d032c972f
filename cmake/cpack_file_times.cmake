# Run by cpack once the files are staged, before they are packed: every staged file and folder
# gets the time SOURCE_DATE_EPOCH (cmake/cpack_project.cmake.in sets it), so the package does not
# carry the times of the build.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
find_program(TOUCH touch)
if(NOT TOUCH)
  message(WARNING "No touch program: the package carries the staged files' own times")
elseif(staged)
  execute_process(COMMAND "${TOUCH}" --no-dereference --date=@$ENV{SOURCE_DATE_EPOCH} -- ${staged}
    COMMAND_ERROR_IS_FATAL ANY)
endif()
