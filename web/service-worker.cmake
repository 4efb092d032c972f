# Writes the service worker (OUT) from its template (TEMPLATE) with the SHA-256 of each of the
# site's FILES (in SITE, separated by commas) and a version made of them all, so any change of a
# file is a new version; compacted as the site's other scripts are.
string(REPLACE "," ";" FILES "${FILES}")
set(entries)
set(all)
foreach(name ${FILES})
  file(SHA256 "${SITE}/${name}" hash)
  # 128 bits tell versions apart as well as 256, in less to transfer.
  string(SUBSTRING "${hash}" 0 32 hash)
  list(APPEND entries "\"${name}\": \"${hash}\"")
  string(APPEND all "${name} ${hash}\n")
endforeach()
list(JOIN entries ", " joined)
set(FILES "{ ${joined} }")
string(SHA256 VERSION "${all}")
string(SUBSTRING "${VERSION}" 0 16 VERSION)
configure_file("${TEMPLATE}" "${OUT}" @ONLY)
include("${CMAKE_CURRENT_LIST_DIR}/compact.cmake")
compact("${OUT}" "${OUT}")
