#!/usr/bin/env bash
# What the README's commands need of a fresh Debian 12, measured: packages,
# disk and wall time of the demo, the test run and the release build, each in
# a minbase root made by debootstrap that holds git and nothing else.
#   tools/measure-needs.sh [WORK_DIR]   measures (as root; some 10 to 20
#                                       minutes), then writes docs/needs.md and
#                                       the README's section between the
#                                       "needs" markers
#   tools/measure-needs.sh --check      fails when docs/needs.md or that README
#                                       section is not what its data gives
#   tools/measure-needs.sh --render     writes both again from docs/needs.md
# The demo and then the test run go into one root, the release build into a
# second one, as a packager would build it. The committed tree (HEAD) is
# cloned into /srv/veltrane of each root. WORK_DIR (default build/measure)
# holds the roots while they are used and the logs afterwards.
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"
root=$veltrane_root
needs=$root/docs/needs.md
readme=$root/README.md
begin_marker='<!-- needs: begin (written by tools/measure-needs.sh from docs/needs.md) -->'
end_marker='<!-- needs: end -->'

# thousands N: N with a comma every three digits.
thousands() { printf '%s' "$1" | sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta'; }
# duration SECONDS: "1 min 24 s", or "48 s".
duration() {
  if [ "$1" -ge 60 ]; then printf '%d min %d s' $(($1 / 60)) $(($1 % 60)); else printf '%d s' "$1"; fi
}

# The data of docs/needs.md, key=value lines between "<!-- data" and "-->".
data() { sed -n '/^<!-- data$/,/^-->$/p' "$needs" | sed '1d;$d'; }
# value KEY: the value of KEY in needs_data, the data being rendered.
needs_data=""
value() {
  local v
  v=$(printf '%s\n' "$needs_data" | sed -n "s/^$1=//p")
  [ -n "$v" ] || { echo "docs/needs.md holds no $1" >&2; return 1; }
  printf '%s' "$v"
}

# readme_section: the README's text between the markers, from the data.
readme_section() {
  local k
  for k in date commit cores base_packages base_mb demo_installed demo_packages demo_mb \
    demo_build_mb demo_seconds test_installed test_packages test_mb test_build_mb \
    test_seconds prefixes_mb release_installed release_packages release_mb \
    release_build_mb release_seconds zip_bytes; do
    local "$k"
    printf -v "$k" '%s' "$(value "$k")"
  done
  cat <<TEXT
Measured by \`sudo bash tools/measure-needs.sh\` on $date (commit
\`$commit\`, $cores cores, Debian's archive over the network), each in a
fresh Debian 12 made by debootstrap (minbase) that held git and nothing
else: $(thousands "$base_packages") packages, $(thousands "$base_mb") MB.

| in a fresh Debian 12 | packages installed | packages then | disk then | of it \`build/\` | wall time |
|---|---|---|---|---|---|
| \`bash tools/run-demo.sh\` | $(thousands "$demo_installed") | $(thousands "$demo_packages") | $(thousands "$demo_mb") MB | $(thousands "$demo_build_mb") MB | $(duration "$demo_seconds") |
| then \`bash tools/test.sh\` | $(thousands "$test_installed") more | $(thousands "$test_packages") | $(thousands "$test_mb") MB | $(thousands "$test_build_mb") MB | $(duration "$test_seconds") |
| \`bash tools/build-release.sh\` (another fresh root) | $(thousands "$release_installed") | $(thousands "$release_packages") | $(thousands "$release_mb") MB | $(thousands "$release_build_mb") MB | $(duration "$release_seconds") |

The Wine prefixes of the demo and the tests take $(thousands "$prefixes_mb") MB together
after the test run: a template and its copies in \`build/win32\`, and
another in \`build/replay-wine\` for the replay check (\`tools/lib.sh\`).
The release zip is $(thousands "$zip_bytes") bytes. The times include the
downloads.
TEXT
}

# needs_file DATA: the whole of docs/needs.md for the data lines DATA.
needs_file() {
  local data_lines=$1
  printf '%s\n' "<!-- Written by tools/measure-needs.sh; do not edit: run it again. -->" \
    "# What the commands need" "" \
    "What \`bash tools/run-demo.sh\`, \`bash tools/test.sh\` and" \
    "\`bash tools/build-release.sh\` install, take on disk and take in time on a" \
    "fresh Debian 12. The README shows the same figures." ""
  needs_data=$data_lines readme_section
  printf '%s\n' "" "Wine prefixes after the test run, in MB: each template, and what each copy" \
    "adds to its template (\`du\`; the DLLs and programs are hard links to the template's):" ""
  # A key names its directory under build/ (older data: under build/win32).
  printf '%s\n' "$data_lines" |
    sed -n -e 's/^prefix_\([^=]*\/[^=]*\)=\(.*\)/- `build\/\1`: \2/p' \
      -e 's/^prefix_\([^=/]*\)=\(.*\)/- `build\/win32\/\1`: \2/p'
  printf '%s\n' "" "<!-- data" "$data_lines" "-->"
}

# readme_with_section: README.md with the section between the markers
# replaced by readme_section.
readme_with_section() {
  local section
  section=$(needs_data=$1 readme_section)
  grep -qxF "$begin_marker" "$readme" && grep -qxF "$end_marker" "$readme" ||
    { echo "README.md has no needs markers" >&2; return 1; }
  awk -v b="$begin_marker" -v e="$end_marker" -v s="$section" '
    $0 == b { print; print s; skip = 1; next }
    $0 == e { skip = 0 }
    !skip { print }' "$readme"
}

case ${1:-} in
  --check)
    status=0
    if ! diff -u "$needs" <(needs_file "$(data)") >&2; then
      echo "docs/needs.md is not what its data gives: run tools/measure-needs.sh" >&2
      status=1
    fi
    if ! diff -u "$readme" <(readme_with_section "$(data)") >&2; then
      echo "README.md's needs section is not docs/needs.md's: run tools/measure-needs.sh --render" >&2
      status=1
    fi
    [ $status -eq 0 ] && echo "docs/needs.md and README.md agree with the measured data"
    exit $status
    ;;
  --render)
    needs_file "$(data)" >"$needs.new" && mv "$needs.new" "$needs"
    readme_with_section "$(data)" >"$readme.new" && mv "$readme.new" "$readme"
    exit 0
    ;;
  -*) echo "usage: $0 [WORK_DIR] | --check | --render" >&2; exit 2 ;;
esac

[ "$(id -u)" -eq 0 ] || { echo "$0: debootstrap and chroot need root" >&2; exit 1; }
work=$(mkdir -p "${1:-$root/build/measure}" && cd "${1:-$root/build/measure}" && pwd)
bash "$root/tools/install-deps.sh" measure
commit=$(git -C "$root" rev-parse --short=12 HEAD)
# The mirror apt uses here, else Debian's own.
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\?\([^ ]*\) bookworm .*/\2/p' /etc/apt/sources.list 2>/dev/null | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}

mounted=()
# unmount_all: every mount made here, the last first.
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -R "${mounted[$i]}" 2>/dev/null || umount -l "${mounted[$i]}" || true; done
  mounted=()
}
# stop_inside ROOT: ends what still runs with ROOT as its root (a wineserver,
# an Xvfb), by process id.
stop_inside() {
  local proc pid
  for proc in /proc/[0-9]*; do
    pid=${proc#/proc/}
    [ "$(readlink "$proc/root" 2>/dev/null)" = "$1" ] && kill "$pid" 2>/dev/null || true
  done
}
cleanup() {
  for r in "$work/root-a" "$work/root-b"; do [ -d "$r" ] && stop_inside "$r"; done
  unmount_all
  rm -rf "$work/root-a" "$work/root-b" "$work/base"
}
trap cleanup EXIT

# enter ROOT: the kernel file systems a build and Wine need, and name lookup.
enter() {
  mount -t proc proc "$1/proc" && mounted+=("$1/proc")
  mount --rbind /dev "$1/dev" && mount --make-rslave "$1/dev" && mounted+=("$1/dev")
  mount -t sysfs sysfs "$1/sys" && mounted+=("$1/sys")
  cp -L /etc/resolv.conf "$1/etc/resolv.conf"
}
in_root() {  # ROOT COMMAND: runs COMMAND by bash in ROOT as root would log in
  chroot "$1" /usr/bin/env -i HOME=/root USER=root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin bash -c "$2"
}
packages() { in_root "$1" "dpkg-query -W -f='\${db:Status-Abbrev}\n' | grep -c '^ii'"; }
disk_mb() { du -sxm "$1" | cut -f1; }

echo "measure-needs: a minbase Debian 12 from $mirror in $work/base"
rm -rf "$work/base" "$work/root-a" "$work/root-b"
debootstrap --variant=minbase bookworm "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 20 "$work/debootstrap.log" >&2; exit 1; }
cat >"$work/base/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
SOURCES
enter "$work/base"
in_root "$work/base" 'apt-get update -q && apt-get install -y -q --no-install-recommends git ca-certificates && apt-get clean' \
  >"$work/base.log" 2>&1 || { tail -n 20 "$work/base.log" >&2; exit 1; }
unmount_all
base_packages=$(packages "$work/base")
base_mb=$(disk_mb "$work/base")
echo "measure-needs: the fresh root holds $base_packages packages, $base_mb MB"
cp -a "$work/base" "$work/root-a"
cp -a "$work/base" "$work/root-b"
for r in "$work/root-a" "$work/root-b"; do
  git clone -q "$root" "$r/srv/veltrane"
  git -C "$r/srv/veltrane" checkout -q "$commit"
done

# step ROOT NAME COMMAND: runs COMMAND in the clone in ROOT; sets NAME_seconds,
# NAME_packages, NAME_installed (since the last step in ROOT), NAME_mb and
# NAME_build_mb.
declare -A packages_before
step() {
  local r=$1 name=$2 command=$3 start rc=0 now
  [ -n "${packages_before[$r]:-}" ] || packages_before[$r]=$base_packages
  echo "measure-needs: $command (log: $work/$name.log)"
  enter "$r"
  start=$(date +%s)
  in_root "$r" "cd /srv/veltrane && $command" </dev/null >"$work/$name.log" 2>&1 || rc=$?
  now=$(date +%s)
  stop_inside "$r"
  unmount_all
  [ "$rc" -eq 0 ] || { tail -n 30 "$work/$name.log" >&2; echo "$command failed ($rc)" >&2; exit 1; }
  printf -v "${name}_seconds" '%s' $((now - start))
  printf -v "${name}_packages" '%s' "$(packages "$r")"
  local p=${name}_packages
  printf -v "${name}_installed" '%s' $((${!p} - ${packages_before[$r]}))
  packages_before[$r]=${!p}
  printf -v "${name}_mb" '%s' "$(disk_mb "$r")"
  printf -v "${name}_build_mb" '%s' "$(du -sm "$r/srv/veltrane/build" | cut -f1)"
  local s=${name}_seconds
  echo "measure-needs: $name took ${!s} s, installed $((${!p} - base_packages)) packages since the fresh root"
}

step "$work/root-a" demo "bash tools/run-demo.sh"
step "$work/root-a" test "bash tools/test.sh"
# Each build directory's template, and what each of its copies adds to it
# (du counts a file with more than one link once, under the first directory
# named). build/win32 holds the demo's and the tests' prefixes,
# build/replay-wine those of the replay check.
build=$work/root-a/srv/veltrane/build
prefix_lines=""
prefix_dirs=()
for pair in "win32:wine wine-dpi demo-wine" "replay-wine:wine"; do
  dir=${pair%%:*}
  [ -d "$build/$dir/wine-template" ] || continue
  prefix_lines+="prefix_$dir/wine-template=$(du -sm "$build/$dir/wine-template" | cut -f1)"$'\n'
  prefix_dirs+=("$build/$dir/wine-template")
  for d in ${pair#*:}; do
    [ -d "$build/$dir/$d" ] || continue
    prefix_lines+="prefix_$dir/$d=$(du -sm "$build/$dir/wine-template" "$build/$dir/$d" | tail -n 1 | cut -f1)"$'\n'
    prefix_dirs+=("$build/$dir/$d")
  done
done
prefixes_mb=$(du -smc "${prefix_dirs[@]}" | tail -n 1 | cut -f1)
step "$work/root-b" release "bash tools/build-release.sh"
zip=$(find "$work/root-b/srv/veltrane/build/release" -maxdepth 1 -name 'veltrane-*-win32.zip')
zip_bytes=$(stat -c %s "$zip")
[ "$(in_root "$work/root-b" "dpkg-query -W -f='\${db:Status-Abbrev} \${Package}\n' | grep -c '^ii *wine'" || true)" -eq 0 ] ||
  { echo "the release build installed Wine" >&2; exit 1; }

data_lines="date=$(date -u +%Y-%m-%d)
commit=$commit
cores=$(nproc)
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
base_packages=$base_packages
base_mb=$base_mb
demo_installed=$demo_installed
demo_packages=$demo_packages
demo_mb=$demo_mb
demo_build_mb=$demo_build_mb
demo_seconds=$demo_seconds
test_installed=$test_installed
test_packages=$test_packages
test_mb=$test_mb
test_build_mb=$test_build_mb
test_seconds=$test_seconds
prefixes_mb=$prefixes_mb
${prefix_lines}release_installed=$release_installed
release_packages=$release_packages
release_mb=$release_mb
release_build_mb=$release_build_mb
release_seconds=$release_seconds
zip_bytes=$zip_bytes"
needs_file "$data_lines" >"$needs"
readme_with_section "$data_lines" >"$readme.new" && mv "$readme.new" "$readme"
echo "measure-needs: wrote docs/needs.md and README.md's needs section:"
needs_data=$data_lines readme_section
