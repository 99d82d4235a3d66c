# Writes a SHA256SUMS file in the format `sha256sum -c` reads, with CR LF line
# ends so that Notepad shows one file a line.
#   cmake -DOUT=<file> "-DFILES=<path>=<name in the zip>;..." -P write_sha256sums.cmake
set(sums "")
foreach(entry IN LISTS FILES)
  string(FIND "${entry}" "=" at REVERSE)
  string(SUBSTRING "${entry}" 0 ${at} path)
  math(EXPR name_start "${at} + 1")
  string(SUBSTRING "${entry}" ${name_start} -1 name)
  file(SHA256 "${path}" hash)
  string(APPEND sums "${hash}  ${name}\r\n")
endforeach()
file(WRITE "${OUT}" "${sums}")
