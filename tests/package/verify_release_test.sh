#!/usr/bin/env bash
# tools/verify-release.sh on a small history of this test's own, whose
# release commits build in an instant: a stand-in tools/build-release.sh
# writes the zip and the exe from the date it is given. The CHANGELOG.md of
# each case records digests that match, or one that differs, or none, or a
# commit that fails to build; one case runs in a shallow clone. What the
# script says and its exit code are held against each case.
#   verify_release_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.org
export GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.org

repo=$work/repo
mkdir -p "$repo/tools"
git -C "$repo" init -q
# commit COMMENT BUILD_SCRIPT_BODY: a commit whose tools/build-release.sh runs
# the body; prints the commit.
commit() {
  printf '#!/usr/bin/env bash\nset -eu\n%s\n' "$2" >"$repo/tools/build-release.sh"
  git -C "$repo" add -A
  git -C "$repo" commit -q -m "$1"
  git -C "$repo" rev-parse HEAD
}
broken=$(commit "A release that does not build" 'echo "no compiler" >&2; exit 1')
# The release's files hold the date the build was given, which must be the
# commit's, and any version given to it, which must be none: a build dated
# otherwise or given a version of the caller's gives other digests.
release=$(commit "The release" 'mkdir -p "$1/ui"
echo "zip dated $SOURCE_DATE_EPOCH${VELTRANE_BUILD_VERSION:-}" >"$1/veltrane-9.9.9-win32.zip"
echo "exe dated $SOURCE_DATE_EPOCH${VELTRANE_BUILD_VERSION:-}" >"$1/ui/veltrane.exe"')
epoch=$(git -C "$repo" log -1 --format=%ct "$release")
zip_sha=$(echo "zip dated $epoch" | sha256sum | cut -d' ' -f1)
exe_sha=$(echo "exe dated $epoch" | sha256sum | cut -d' ' -f1)
# Commits after it, so that a shallow clone of the newest lacks the release.
commit "After the release" 'exit 1' >/dev/null
commit "Later still" 'exit 2' >/dev/null

other_sha=$(echo "another zip" | sha256sum | cut -d' ' -f1)
# section VERSION COMMIT ZIP_SHA EXE_SHA: a released version's section.
section() {
  printf '## [%s] - 2027-01-01\n\nBuilt from commit `%s`.\n\n' "$1" "$2"
  printf '| file | bytes | SHA-256 |\n|---|---|---|\n'
  printf '| `veltrane-%s-win32.zip` | 1 | `%s` |\n' "$1" "$3"
  printf '| `veltrane.exe` (in the zip) | 1 | `%s` |\n\n' "$4"
}

# CHANGELOG.md of the cases, by name.
declare -A changelogs=(
  [right]="$(section 9.9.9 "$release" "$zip_sha" "$exe_sha")"
  [zip_differs]="$(section 9.9.9 "$release" "$other_sha" "$exe_sha")"
  [exe_differs]="$(section 9.9.9 "$release" "$zip_sha" "$other_sha")"
  [no_digests]="$(printf '## [9.9.9] - 2027-01-01\n\nBuilt from commit `%s`.\n' "$release")"
  [broken]="$(section 9.9.8 "$broken" "$zip_sha" "$exe_sha")"
  [newest]="$(section 9.9.9 "$release" "$zip_sha" "$exe_sha"; section 9.9.8 "$broken" "$zip_sha" "$exe_sha")"
)

# A shallow clone of the newest commit, which lacks the release's.
shallow=$work/shallow
git clone -q --depth 1 "file://$repo" "$shallow"

# The subject, copied into a checkout with the case's CHANGELOG.md.
# checkout|changelog|argument|exit code|lines wanted in the output, ';' between
cases=(
  "$repo|right|9.9.9|0|ok: veltrane-9.9.9-win32.zip $zip_sha;ok: veltrane.exe $exe_sha"
  "$repo|zip_differs|9.9.9|1|FAIL: veltrane-9.9.9-win32.zip is $zip_sha, CHANGELOG.md says $other_sha;ok: veltrane.exe $exe_sha"
  "$repo|exe_differs|9.9.9|1|ok: veltrane-9.9.9-win32.zip $zip_sha;FAIL: veltrane.exe is $exe_sha, CHANGELOG.md says $other_sha"
  "$repo|no_digests|9.9.9|2|records no release of 9.9.9"
  "$repo|right|9.9.7|2|records no release of 9.9.7"
  "$repo|broken|9.9.8|1|no compiler;FAIL: the build of $broken failed"
  "$repo|newest|--newest|0|rebuilding 9.9.9 from $release;ok: veltrane.exe $exe_sha"
  "$shallow|right|9.9.9|3|cannot be read"
)

# A version in the caller's environment must not reach the release's build.
export VELTRANE_BUILD_VERSION=9.9.9+dev.caller
failures=0
for case in "${cases[@]}"; do
  IFS='|' read -r checkout changelog argument want_rc wanted <<<"$case"
  cp "$source_dir/tools/verify-release.sh" "$source_dir/tools/lib.sh" "$checkout/tools/"
  printf '# Changelog\n\n## [Unreleased]\n\n%s\n' "${changelogs[$changelog]}" >"$checkout/CHANGELOG.md"
  rc=0
  out=$(bash "$checkout/tools/verify-release.sh" "$argument" 2>&1) || rc=$?
  problems=()
  [ "$rc" -eq "$want_rc" ] || problems+=("exit code $rc, not $want_rc;")
  IFS=';' read -ra lines <<<"$wanted"
  for line in "${lines[@]}"; do
    grep -qF -- "$line" <<<"$out" || problems+=("no \"$line\";")
  done
  name="$(basename "$checkout"), $changelog, $argument"
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok: $name: exit $rc"
  else
    echo "FAIL: $name: ${problems[*]}"
    sed 's/^/    /' <<<"$out"
    failures=$((failures + 1))
  fi
done
# The checkout is left as it was: no build tree, no export inside it.
leftovers=$(git -C "$repo" status --porcelain --ignored | grep -v -e ' tools/' -e ' CHANGELOG.md$' || true)
[ -z "$leftovers" ] || { echo "FAIL: verify-release.sh left files in the checkout: $leftovers"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ]
