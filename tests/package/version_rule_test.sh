#!/usr/bin/env bash
# The version a build carries (cmake/source_version.cmake), asked of small
# trees of this test's own: a release commit, a commit after it, both
# exported without git, one unpacked inside another clone, and trees whose
# project() and CHANGELOG.md disagree. Only a release tree gives the bare
# version; any other gives the last release, "+dev" and its commit.
#   version_rule_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
rule=$source_dir/cmake/source_version.cmake
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.org
export GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.org
unset VELTRANE_BUILD_VERSION

# tree DIR PROJECT_VERSION SECTION...: a CMakeLists.txt with that project()
# line and a CHANGELOG.md with these sections, newest first.
tree() {
  local dir=$1 version=$2
  shift 2
  mkdir -p "$dir"
  printf 'cmake_minimum_required(VERSION 3.20)\nproject(veltrane VERSION %s LANGUAGES CXX)\n' \
    "$version" >"$dir/CMakeLists.txt"
  { echo "# Changelog"; for section in "$@"; do printf '\n## [%s]\n\n- a change\n' "$section"; done; } \
    >"$dir/CHANGELOG.md"
}

# The history: 1.3.0 released, then a commit after it.
repo=$work/repo
tree "$repo" 1.3.0 "1.3.0] - 2027-01-02" "1.2.0] - 2027-01-01"
git -C "$repo" init -q
git -C "$repo" add -A
git -C "$repo" commit -q -m "Release 1.3.0"
release_commit=$(git -C "$repo" rev-parse HEAD)
tree "$repo" 1.3.0 Unreleased "1.3.0] - 2027-01-02" "1.2.0] - 2027-01-01"
git -C "$repo" commit -q -am "After 1.3.0"
after_commit=$(git -C "$repo" rev-parse HEAD)

mkdir -p "$work/release-export" "$work/after-export"
git -C "$repo" archive "$release_commit" | tar -x -C "$work/release-export"
git -C "$repo" archive "$after_commit" | tar -x -C "$work/after-export"
# An export unpacked inside a clone is not that clone's commit.
mkdir -p "$repo/unpacked"
git -C "$repo" archive "$after_commit" | tar -x -C "$repo/unpacked"

tree "$work/project-ahead" 1.4.0 Unreleased "1.3.0] - 2027-01-02"
tree "$work/changelog-ahead" 1.3.0 "1.4.0] - 2027-01-03" "1.3.0] - 2027-01-02"

worktree=$work/release-worktree
git -C "$repo" worktree add -q --detach "$worktree" "$release_commit"

after_short=${after_commit:0:12}
# tree|VELTRANE_BUILD_VERSION|exit code|version printed, or text in the error
cases=(
  "$worktree||0|1.3.0"
  "$repo||0|1.3.0+dev.$after_short"
  "$work/release-export||0|1.3.0"
  "$work/after-export||0|1.3.0+dev"
  "$repo/unpacked||0|1.3.0+dev"
  "$work/after-export|1.3.0+dev.$after_short|0|1.3.0+dev.$after_short"
  "$work/release-export|1.3.0|0|1.3.0"
  "$work/after-export|1.3.0|1|a tree that is no release"
  "$work/after-export|1.2.0+dev.$after_short|1|a tree that is no release"
  "$work/release-export|1.3.0+dev.$after_short|1|this tree is the release"
  "$work/project-ahead||1|project() says 1.4.0"
  "$work/changelog-ahead||1|project() says 1.3.0"
)

failures=0
for case in "${cases[@]}"; do
  IFS='|' read -r dir given want_rc want <<<"$case"
  rc=0
  if [ -n "$given" ]; then
    out=$(VELTRANE_BUILD_VERSION=$given cmake -DSOURCE_DIR="$dir" -P "$rule" 2>&1) || rc=$?
  else
    out=$(cmake -DSOURCE_DIR="$dir" -P "$rule" 2>&1) || rc=$?
  fi
  name="${dir#"$work"/}${given:+ given $given}"
  if [ "$want_rc" -eq 0 ]; then
    ok=$([ "$rc" -eq 0 ] && [ "$out" = "$want" ] && echo yes || echo no)
  else
    # Messages of cmake are wrapped; the text is looked for with the lines joined.
    ok=$([ "$rc" -ne 0 ] && [[ "$(tr -s ' \n' ' ' <<<"$out")" == *"$want"* ]] && echo yes || echo no)
  fi
  if [ "$ok" = yes ]; then
    echo "ok: $name: ${out%%$'\n'*}"
  else
    echo "FAIL: $name: exit $rc, wanted $want_rc and \"$want\"; it printed:"
    sed 's/^/    /' <<<"$out"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
