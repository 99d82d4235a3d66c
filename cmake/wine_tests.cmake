# Tests that run Windows programs under Wine share one private prefix and one
# virtual display, set up once per ctest run by the "wine" fixture.
set(VELTRANE_WINE_DIR ${CMAKE_BINARY_DIR}/wine)

add_test(NAME wine_env_start
         COMMAND bash ${PROJECT_SOURCE_DIR}/tools/wine-env.sh start ${VELTRANE_WINE_DIR})
set_tests_properties(wine_env_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 120)
add_test(NAME wine_env_stop
         COMMAND bash ${PROJECT_SOURCE_DIR}/tools/wine-env.sh stop ${VELTRANE_WINE_DIR})
set_tests_properties(wine_env_stop PROPERTIES FIXTURES_CLEANUP wine)

# add_wine_test(NAME name COMMAND cmd args... [TIMEOUT s] [RESOURCE_LOCK names...])
# Runs the command with WINEPREFIX, DISPLAY and WINEDEBUG of the fixture; a
# Windows program is run as `wine $<TARGET_FILE:target>`.
function(add_wine_test)
  cmake_parse_arguments(WT "" "NAME;TIMEOUT" "COMMAND;RESOURCE_LOCK" ${ARGN})
  add_test(NAME ${WT_NAME}
           COMMAND bash ${PROJECT_SOURCE_DIR}/tools/wine-run.sh ${VELTRANE_WINE_DIR} ${WT_COMMAND})
  if(NOT WT_TIMEOUT)
    set(WT_TIMEOUT 120)
  endif()
  set_tests_properties(${WT_NAME} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT ${WT_TIMEOUT})
  if(WT_RESOURCE_LOCK)
    set_tests_properties(${WT_NAME} PROPERTIES RESOURCE_LOCK "${WT_RESOURCE_LOCK}")
  endif()
endfunction()
