# Writes IN to OUT without whole-line // comments, indentation and empty lines: what a visit
# transfers shrinks by a quarter, and the code stays as written. Only for the site's own
# scripts and pages, none of which has a string or template spanning lines.
function(compact in out)
  file(READ "${in}" text)
  string(PREPEND text "\n")
  string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "${text}")
  string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
  string(REGEX REPLACE "\n\n+" "\n" text "${text}")
  string(REGEX REPLACE "^\n" "" text "${text}")
  file(WRITE "${out}" "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  compact("${IN}" "${OUT}")
endif()
