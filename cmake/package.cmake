# The player's zip, veltrane-<version>-win32.zip: veltrane.exe, the guide in
# Simplified Chinese as README.txt, and SHA256SUMS over both, made from the
# tree alone by `cmake --build <dir> --target package` (and by every full
# build). The same commit gives the same zip, byte for byte, wherever and
# whenever it is built; see write_zip.cmake and reproducible.cmake.
set(VELTRANE_GUIDE ${PROJECT_SOURCE_DIR}/docs/player_guide.txt)
set(VELTRANE_GUIDE_NAME README.txt)
set(VELTRANE_SUMS ${CMAKE_BINARY_DIR}/package/SHA256SUMS)
set(VELTRANE_ZIP ${CMAKE_BINARY_DIR}/${PROJECT_NAME}-${VELTRANE_VERSION}-win32.zip)
set(VELTRANE_SOURCE_DATE ${CMAKE_BINARY_DIR}/package/source_date_epoch)
# What SHA256SUMS covers, in the zip's order, each entry FILE=NAME (its name in
# the zip), and what makes them; the zip holds them and SHA256SUMS last.
set(VELTRANE_ZIP_ENTRIES "$<TARGET_FILE:veltrane>=$<TARGET_FILE_NAME:veltrane>"
                         "${VELTRANE_GUIDE}=${VELTRANE_GUIDE_NAME}")
set(VELTRANE_ZIP_INPUTS veltrane ${VELTRANE_GUIDE})

find_program(VELTRANE_ZIP_PROGRAM zip REQUIRED)

# Each of the steps below names every input it reads: a step that missed one
# would leave a stale file in a reused build tree, though a fresh one is right.
add_custom_command(
  OUTPUT ${VELTRANE_SUMS}
  COMMAND ${CMAKE_COMMAND}
          "-DOUT=${VELTRANE_SUMS}"
          "-DFILES=${VELTRANE_ZIP_ENTRIES}"
          -P ${CMAKE_CURRENT_LIST_DIR}/write_sha256sums.cmake
  DEPENDS ${VELTRANE_ZIP_INPUTS} ${CMAKE_CURRENT_LIST_DIR}/write_sha256sums.cmake
          ${CMAKE_CURRENT_LIST_DIR}/file_entries.cmake
  COMMENT "Writing SHA256SUMS"
  VERBATIM)

# The zip's date: looked up on every build, the file rewritten only when a new
# commit changes it.
add_custom_target(package_source_date
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUT=${VELTRANE_SOURCE_DATE}
          -P ${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake
  BYPRODUCTS ${VELTRANE_SOURCE_DATE}
  VERBATIM)

add_custom_command(
  OUTPUT ${VELTRANE_ZIP}
  COMMAND ${CMAKE_COMMAND}
          "-DZIP=${VELTRANE_ZIP_PROGRAM}"
          "-DOUT=${VELTRANE_ZIP}"
          "-DSTAGE=${CMAKE_BINARY_DIR}/package/zip"
          "-DEPOCH_FILE=${VELTRANE_SOURCE_DATE}"
          "-DFILES=${VELTRANE_ZIP_ENTRIES};${VELTRANE_SUMS}=SHA256SUMS"
          -P ${CMAKE_CURRENT_LIST_DIR}/write_zip.cmake
  DEPENDS ${VELTRANE_ZIP_INPUTS} ${VELTRANE_SUMS} ${VELTRANE_SOURCE_DATE}
          ${CMAKE_CURRENT_LIST_DIR}/write_zip.cmake ${CMAKE_CURRENT_LIST_DIR}/file_entries.cmake
  COMMENT "Writing ${PROJECT_NAME}-${VELTRANE_VERSION}-win32.zip"
  VERBATIM)
add_custom_target(package ALL DEPENDS ${VELTRANE_ZIP})
add_dependencies(package package_source_date)
