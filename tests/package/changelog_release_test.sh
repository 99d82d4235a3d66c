#!/usr/bin/env bash
# The newest release that CHANGELOG.md records, rebuilt from its commit
# (tools/verify-release.sh): the zip and the exe must have the digests
# written there, and the README's table of releases must list the same
# commit and digests. The newest version's section may lack them only while
# it is the version being released (that of project()), whose digests the
# next commit writes; [Unreleased] is never a release.
#   changelog_release_test.sh SOURCE_DIR WORK_DIR PROJECT_VERSION
# Exits 77 (skipped) when the commit cannot be read here, as in a shallow
# clone.
set -euo pipefail
source_dir=$1 work=$2 project_version=$3
# shellcheck source=tools/lib.sh
source "$source_dir/tools/lib.sh"
changelog=$source_dir/CHANGELOG.md

fail() { echo "FAIL: $*" >&2; exit 1; }

newest_section=$(changelog_versions "$changelog" | head -n 1)
version=$(changelog_newest_release "$changelog") || fail "CHANGELOG.md records no release"
if [ "$newest_section" != "$version" ] && [ "$newest_section" != "$project_version" ]; then
  fail "CHANGELOG.md's newest section, [$newest_section], records no commit and digests," \
    "and it is not the version being released ($project_version)"
fi
read -r commit zip_sha exe_sha < <(changelog_release "$changelog" "$version")

row=$(grep -E "^\| *$version *\|" "$source_dir/README.md") || fail "the README lists no release $version"
for value in "$commit" "$zip_sha" "$exe_sha"; do
  [[ "$row" == *"$value"* ]] || fail "the README's row of $version lacks $value: $row"
done
echo "ok: the README lists $version as CHANGELOG.md does"

rc=0
bash "$source_dir/tools/verify-release.sh" "$version" "$work" || rc=$?
[ $rc -ne 3 ] || exit 77
exit $rc
