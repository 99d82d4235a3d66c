# veltrane_tree_git(<dir> <out var> <git arguments>...): what git prints for
# these arguments in <dir>, when <dir> is the top of a work tree git can read;
# empty otherwise (no git, a tree without .git, a checkout git refuses to
# read). A tree that only lies inside another repository, such as an export
# unpacked in a clone, is not that repository's: its commit is not the
# tree's.
function(veltrane_tree_git dir out)
  set(${out} "" PARENT_SCOPE)
  find_program(VELTRANE_GIT git)
  if(NOT VELTRANE_GIT)
    return()
  endif()
  execute_process(COMMAND ${VELTRANE_GIT} -C ${dir} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    return()
  endif()
  file(REAL_PATH "${top}" top)
  file(REAL_PATH "${dir}" tree)
  if(NOT top STREQUAL tree)
    return()
  endif()
  execute_process(COMMAND ${VELTRANE_GIT} -C ${dir} ${ARGN}
                  OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE rc ERROR_QUIET)
  if(rc EQUAL 0)
    set(${out} "${value}" PARENT_SCOPE)
  endif()
endfunction()
