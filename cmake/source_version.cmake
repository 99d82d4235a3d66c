# The version a build says it is, in the help text's last line, the exe's
# version resource, its manifest and the zip's name. One rule:
#
#   a release     CHANGELOG.md's newest section is the one of project()'s
#                 version ("## [1.2.0] - <date>", no [Unreleased] above it):
#                 the bare version, 1.2.0;
#   any other     project()'s version, which is then the last release, with
#                 "+dev." and the first 12 hex digits of the commit built:
#                 1.1.0+dev.2a0237fd0c4e. A tree without git, which cannot
#                 name its commit, is 1.1.0+dev.
#
# The tree's own files decide whether it is a release, so a `git archive`
# export of the release commit builds the bare version without git. A tree
# without git that is no release may be given its version, as the date is
# (SOURCE_DATE_EPOCH), in VELTRANE_BUILD_VERSION: project()'s version, "+"
# and more; a release tree accepts only its bare version there.
#
# project() and CHANGELOG.md must agree: the newest version with a section is
# project()'s, so that neither a forgotten project() line nor a forgotten
# section gives a build the wrong version.
#
#   include(): veltrane_source_version(<dir> <project version> <version var> <release var>)
#              veltrane_source_version_inputs(<dir> <list var>): the files it reads
#   cmake -DSOURCE_DIR=<dir> -P source_version.cmake: prints the version
include(${CMAKE_CURRENT_LIST_DIR}/source_git.cmake)

function(veltrane_source_version dir project_version version_var release_var)
  set(changelog ${dir}/CHANGELOG.md)
  if(NOT EXISTS ${changelog})
    message(FATAL_ERROR "no ${changelog}: the version of the build cannot be told")
  endif()
  file(STRINGS ${changelog} headers REGEX "^## \\[")
  set(newest "")
  set(newest_version "")
  foreach(header IN LISTS headers)
    string(REGEX REPLACE "^## \\[([^]]*)\\].*" "\\1" name "${header}")
    if(newest STREQUAL "")
      set(newest "${name}")
    endif()
    if(name MATCHES "^[0-9]")
      set(newest_version "${name}")
      break()
    endif()
  endforeach()
  if(NOT newest_version STREQUAL project_version)
    message(FATAL_ERROR "project() says ${project_version}, but the newest version in "
                        "${changelog} is [${newest_version}]: a release sets both in one commit")
  endif()

  set(given "$ENV{VELTRANE_BUILD_VERSION}")
  if(newest STREQUAL project_version)
    if(NOT given STREQUAL "" AND NOT given STREQUAL project_version)
      message(FATAL_ERROR "VELTRANE_BUILD_VERSION is ${given}, but this tree is the release "
                          "${project_version}")
    endif()
    set(${version_var} ${project_version} PARENT_SCOPE)
    set(${release_var} TRUE PARENT_SCOPE)
    return()
  endif()

  if(NOT given STREQUAL "")
    string(REPLACE "." "\\." escaped "${project_version}")
    if(NOT given MATCHES "^${escaped}\\+[0-9A-Za-z.-]+$")
      message(FATAL_ERROR "VELTRANE_BUILD_VERSION is ${given}; a tree that is no release is "
                          "${project_version}+<something>, e.g. ${project_version}+dev.<commit>")
    endif()
    set(version "${given}")
  else()
    veltrane_tree_git(${dir} commit rev-parse --verify HEAD)
    if(commit MATCHES "^[0-9a-f]+$")
      string(SUBSTRING ${commit} 0 12 commit)
      set(version "${project_version}+dev.${commit}")
    else()
      if(EXISTS ${dir}/.git)
        message(WARNING "git could not read the commit of ${dir}: its version is "
                        "${project_version}+dev, without the commit; set VELTRANE_BUILD_VERSION "
                        "(cmake -DSOURCE_DIR=<a clone> -P cmake/source_version.cmake prints it)")
      endif()
      set(version "${project_version}+dev")
    endif()
  endif()
  set(${version_var} "${version}" PARENT_SCOPE)
  set(${release_var} FALSE PARENT_SCOPE)
endfunction()

# What a new commit or an edit of CHANGELOG.md changes, so that the build
# configures itself again and no exe names a commit it was not built from.
function(veltrane_source_version_inputs dir list_var)
  set(inputs ${dir}/CHANGELOG.md)
  veltrane_tree_git(${dir} head rev-parse --git-path HEAD)
  veltrane_tree_git(${dir} branch symbolic-ref -q HEAD)
  veltrane_tree_git(${dir} packed rev-parse --git-path packed-refs)
  set(refs ${head} ${packed})
  if(NOT branch STREQUAL "")
    veltrane_tree_git(${dir} ref rev-parse --git-path ${branch})
    list(APPEND refs ${ref})
  endif()
  foreach(file IN LISTS refs)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR ${dir})
    if(EXISTS ${file})
      list(APPEND inputs ${file})
    endif()
  endforeach()
  set(${list_var} ${inputs} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  file(READ ${SOURCE_DIR}/CMakeLists.txt top)
  if(NOT top MATCHES "project\\(veltrane VERSION ([0-9]+\\.[0-9]+\\.[0-9]+)")
    message(FATAL_ERROR "no project(veltrane VERSION ...) in ${SOURCE_DIR}/CMakeLists.txt")
  endif()
  veltrane_source_version(${SOURCE_DIR} ${CMAKE_MATCH_1} version release)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${version})
endif()
