# The FILES lists of write_sha256sums.cmake and write_zip.cmake: entries
# "<path>=<name in the zip>", split at the last "=".
#   split_file_entry(<entry> <path var> <name var>)
function(split_file_entry entry path_var name_var)
  string(FIND "${entry}" "=" at REVERSE)
  string(SUBSTRING "${entry}" 0 ${at} path)
  math(EXPR name_start "${at} + 1")
  string(SUBSTRING "${entry}" ${name_start} -1 name)
  set(${path_var} "${path}" PARENT_SCOPE)
  set(${name_var} "${name}" PARENT_SCOPE)
endfunction()
