# A Wine fixture NAME: a private prefix and a virtual display in DIR, started
# by the test NAME_env_start before the tests that require NAME and ended by
# NAME_env_stop after them.
function(add_wine_fixture name dir)
  add_test(NAME ${name}_env_start
           COMMAND bash ${PROJECT_SOURCE_DIR}/tools/wine-env.sh start ${dir})
  set_tests_properties(${name}_env_start PROPERTIES FIXTURES_SETUP ${name} TIMEOUT 120)
  add_test(NAME ${name}_env_stop
           COMMAND bash ${PROJECT_SOURCE_DIR}/tools/wine-env.sh stop ${dir})
  set_tests_properties(${name}_env_stop PROPERTIES FIXTURES_CLEANUP ${name})
endfunction()

# Tests that run Windows programs under Wine share one private prefix and one
# virtual display, set up once per ctest run by the "wine" fixture.
set(VELTRANE_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
add_wine_fixture(wine ${VELTRANE_WINE_DIR})

# Tests at a display scale other than 96 DPI have a prefix of their own, the
# "wine_dpi" fixture: Wine reads the prefix's LogPixels when a program starts,
# so each of them sets it just before its program and they run one at a time.
# Both prefixes are copies of one template (tools/lib.sh), sharing its DLLs,
# so the second costs a few MB, not another 590.
set(VELTRANE_WINE_DPI_DIR ${CMAKE_BINARY_DIR}/wine-dpi)
add_wine_fixture(wine_dpi ${VELTRANE_WINE_DPI_DIR})

# add_wine_test(NAME name COMMAND cmd args... [TIMEOUT s] [RESOURCE_LOCK names...]
#               [LOG_PIXELS dpi])
# Runs the command with WINEPREFIX, DISPLAY and WINEDEBUG of the fixture; a
# Windows program is run as `wine $<TARGET_FILE:target>`. With LOG_PIXELS it
# runs in the wine_dpi fixture at that DPI, which the command finds in
# VELTRANE_LOG_PIXELS.
function(add_wine_test)
  cmake_parse_arguments(WT "" "NAME;TIMEOUT;LOG_PIXELS" "COMMAND;RESOURCE_LOCK" ${ARGN})
  if(WT_LOG_PIXELS)
    set(dir ${VELTRANE_WINE_DPI_DIR})
    set(fixture wine_dpi)
    list(APPEND WT_RESOURCE_LOCK log_pixels)
  else()
    set(dir ${VELTRANE_WINE_DIR})
    set(fixture wine)
  endif()
  add_test(NAME ${WT_NAME}
           COMMAND bash ${PROJECT_SOURCE_DIR}/tools/wine-run.sh ${dir} ${WT_COMMAND})
  if(NOT WT_TIMEOUT)
    set(WT_TIMEOUT 120)
  endif()
  # A Windows program that crashes under Wine starts the debugger, which
  # prints this line, and `wine` then ends with status 0: without the match a
  # crashed test would pass.
  set_tests_properties(${WT_NAME} PROPERTIES FIXTURES_REQUIRED ${fixture} TIMEOUT ${WT_TIMEOUT}
                       FAIL_REGULAR_EXPRESSION "Unhandled exception")
  if(WT_RESOURCE_LOCK)
    set_tests_properties(${WT_NAME} PROPERTIES RESOURCE_LOCK "${WT_RESOURCE_LOCK}")
  endif()
  if(WT_LOG_PIXELS)
    set_tests_properties(${WT_NAME} PROPERTIES ENVIRONMENT VELTRANE_LOG_PIXELS=${WT_LOG_PIXELS})
  endif()
endfunction()

# The recordings of what the tool plays: a private PulseAudio server with a
# null sink (tools/pulse-env.sh), started by the "pulse" fixture; a test that
# needs it runs its command through `pulse-env.sh run ${VELTRANE_PULSE_DIR}`
# and requires both fixtures.
set(VELTRANE_PULSE_DIR ${CMAKE_BINARY_DIR}/pulse)
add_test(NAME pulse_env_start
         COMMAND bash ${PROJECT_SOURCE_DIR}/tools/pulse-env.sh start ${VELTRANE_PULSE_DIR})
set_tests_properties(pulse_env_start PROPERTIES FIXTURES_SETUP pulse TIMEOUT 60)
add_test(NAME pulse_env_stop
         COMMAND bash ${PROJECT_SOURCE_DIR}/tools/pulse-env.sh stop ${VELTRANE_PULSE_DIR})
set_tests_properties(pulse_env_stop PROPERTIES FIXTURES_CLEANUP pulse)
