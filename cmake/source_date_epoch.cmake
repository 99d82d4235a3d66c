# The release's date, in seconds since 1970: SOURCE_DATE_EPOCH when the
# environment gives it, else the commit time of the source tree's HEAD, else
# (a tree without git) a fixed date.
#   cmake -DSOURCE_DIR=<dir> -P source_date_epoch.cmake               prints it
#   cmake -DSOURCE_DIR=<dir> -DOUT=<file> -P source_date_epoch.cmake  writes it
# OUT is rewritten only when the value changes, so what depends on it is
# rebuilt only then.
set(fallback 1798675200)  # 2026-12-31 00:00:00 UTC

include(${CMAKE_CURRENT_LIST_DIR}/source_git.cmake)

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  veltrane_tree_git(${SOURCE_DIR} epoch log -1 --format=%ct)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  if(EXISTS "${SOURCE_DIR}/.git")
    # For example a checkout owned by another user, which git refuses.
    message(WARNING "git could not read the commit of ${SOURCE_DIR}: the release is dated "
                    "${fallback}, not by its commit; set SOURCE_DATE_EPOCH to the commit's "
                    "time (git log -1 --format=%ct) to rebuild it byte for byte")
  endif()
  set(epoch ${fallback})
endif()

if(NOT DEFINED OUT)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${epoch})
  return()
endif()
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL "${epoch}\n")
    return()
  endif()
endif()
file(WRITE "${OUT}" "${epoch}\n")
