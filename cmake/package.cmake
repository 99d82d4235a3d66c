# The player's zip, veltrane-<version>-win32.zip: veltrane.exe, the guide in
# Simplified Chinese as README.txt, and SHA256SUMS over both. Made by CPack's
# ZIP generator from the tree alone: `cmake --build <dir> --target package`.
set(VELTRANE_GUIDE ${PROJECT_SOURCE_DIR}/docs/player_guide.txt)
set(VELTRANE_GUIDE_NAME README.txt)
set(VELTRANE_SUMS ${CMAKE_BINARY_DIR}/package/SHA256SUMS)

add_custom_command(
  OUTPUT ${VELTRANE_SUMS}
  COMMAND ${CMAKE_COMMAND}
          "-DOUT=${VELTRANE_SUMS}"
          "-DFILES=$<TARGET_FILE:veltrane>=$<TARGET_FILE_NAME:veltrane>;${VELTRANE_GUIDE}=${VELTRANE_GUIDE_NAME}"
          -P ${CMAKE_CURRENT_LIST_DIR}/write_sha256sums.cmake
  DEPENDS veltrane ${VELTRANE_GUIDE} ${CMAKE_CURRENT_LIST_DIR}/write_sha256sums.cmake
  COMMENT "Writing SHA256SUMS"
  VERBATIM)
add_custom_target(package_sums ALL DEPENDS ${VELTRANE_SUMS})

install(TARGETS veltrane RUNTIME DESTINATION .)
install(FILES ${VELTRANE_GUIDE} DESTINATION . RENAME ${VELTRANE_GUIDE_NAME})
install(FILES ${VELTRANE_SUMS} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win32)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
# Kept apart: include(CPack) leaves CPACK_PACKAGE_FILE_NAME set to the source
# package's name.
set(VELTRANE_ZIP ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip)
# The three files at the zip's top: Explorer's "Extract All" already makes a
# folder named after the zip.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
