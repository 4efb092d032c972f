# The releases, from CHANGELOG.md: the newest is the project's version, and its date is the
# release date that the manual page shows and the ZIP's time stamps fall back to.
#   SECONDOGRADO_RELEASE_DATE   YYYY-MM-DD of the newest release
#   SECONDOGRADO_RELEASE_EPOCH  its midnight UTC, in seconds since 1970
set(changelog_source ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog_source})
file(STRINGS ${changelog_source} changelog_lines)

set(release_heading "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")

# Days from 1970-01-01 to the given civil date (proleptic Gregorian calendar).
function(days_since_epoch year month day out)
  math(EXPR y "${year}")
  math(EXPR m "${month}")
  math(EXPR d "${day}")
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR m "${m} + 9")
  else()
    math(EXPR m "${m} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doy "(153 * ${m} + 2) / 5 + ${d} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

set(newest "")
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "${release_heading}")
    set(newest "${CMAKE_MATCH_1}")
    set(SECONDOGRADO_RELEASE_DATE "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
    days_since_epoch(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} release_days)
    math(EXPR SECONDOGRADO_RELEASE_EPOCH "${release_days} * 86400")
    break()
  endif()
endforeach()
if(NOT newest STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md: the newest release is \"${newest}\", not the project's "
    "version ${PROJECT_VERSION}: a release gets its heading \"## VERSION (YYYY-MM-DD)\" there")
endif()
