# Writes the release zip so that the same inputs give the same bytes: the
# entries in the order given, each dated EPOCH (seconds since 1970, read from
# EPOCH_FILE), with fixed permissions (0755 for .exe, 0644 for the rest) and
# no owner, access or change times (zip -X). The DOS times in a zip are local
# times, so zip runs in UTC.
#   cmake -DZIP=<zip program> -DOUT=<zip> -DSTAGE=<dir> -DEPOCH_FILE=<file>
#         "-DFILES=<path>=<name in the zip>;..." -P write_zip.cmake
include(${CMAKE_CURRENT_LIST_DIR}/file_entries.cmake)
file(READ "${EPOCH_FILE}" epoch)
string(STRIP "${epoch}" epoch)

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
set(names "")
foreach(entry IN LISTS FILES)
  split_file_entry("${entry}" path name)
  file(COPY_FILE "${path}" "${STAGE}/${name}")
  if(name MATCHES "\\.exe$")
    set(mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
             WORLD_READ WORLD_EXECUTE)
  else()
    set(mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  file(CHMOD "${STAGE}/${name}" PERMISSIONS ${mode})
  list(APPEND names "${name}")
endforeach()

execute_process(COMMAND touch -d @${epoch} ${names}
                WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "touch failed (${rc})")
endif()

# zip adds to an existing archive; this one is made afresh.
file(REMOVE "${OUT}")
set(ENV{TZ} UTC0)
execute_process(COMMAND ${ZIP} -X -D -q "${OUT}" ${names}
                WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${ZIP} failed (${rc})")
endif()
