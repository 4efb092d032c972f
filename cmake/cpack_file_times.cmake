# Run by cpack once the files are staged, before they are packed: every staged file and folder
# gets the time SOURCE_DATE_EPOCH (cmake/cpack_project.cmake.in sets it) and the usual modes
# (rwxr-xr-x for folders and programs, rw-r--r-- for the rest), so the archive carries neither
# the times of the build nor the umask it ran under.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
find_program(TOUCH touch)
find_program(CHMOD chmod)
if(NOT TOUCH OR NOT CHMOD)
  message(WARNING "No touch or chmod: the package carries the staged files' own times and modes")
elseif(staged)
  execute_process(COMMAND "${CHMOD}" u+rwX,go-w,go+rX -- ${staged} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${TOUCH}" --no-dereference --date=@$ENV{SOURCE_DATE_EPOCH} -- ${staged}
    COMMAND_ERROR_IS_FATAL ANY)
endif()
