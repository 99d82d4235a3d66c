# Writes a SHA256SUMS file in the format `sha256sum -c` reads, with CR LF line
# ends so that Notepad shows one file a line.
#   cmake -DOUT=<file> "-DFILES=<path>=<name in the zip>;..." -P write_sha256sums.cmake
include(${CMAKE_CURRENT_LIST_DIR}/file_entries.cmake)
set(sums "")
foreach(entry IN LISTS FILES)
  split_file_entry("${entry}" path name)
  file(SHA256 "${path}" hash)
  string(APPEND sums "${hash}  ${name}\r\n")
endforeach()
file(WRITE "${OUT}" "${sums}")
