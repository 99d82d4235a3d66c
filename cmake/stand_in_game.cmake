# add_stand_in_game(TARGET [WIN32] SOURCES...): a program on veltrane_stand_in
# (tests/support) that the tool takes for the game, whose image name is
# exactly nfs.dat.
function(add_stand_in_game target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE veltrane_stand_in)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME nfs SUFFIX .dat)
endfunction()
