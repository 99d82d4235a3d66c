#!/usr/bin/env bash
# Measures the tool's first pass and narrowing under Wine against the
# platform's own limits and one-byte reads (bench/win/bench_scan), the scan's
# clever parts against their plain forms (bench/win/bench_forms), and the
# first exact-byte scan of the peer scanner scanmem over the same committed
# regions of the same target. Prints every figure and the ratios; what they
# show is in bench/README.md. The programs print "key value" lines
# (bench/key_lines.h), and the figures are read from them by key.
#   tools/bench-wine.sh [REPS]      REPS repetitions of each figure (default 15)
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"
root=$veltrane_root
reps=${1:-15}
build=$root/build/win32-bench
wine_dir=$build/wine

# The test set and the peer, which is needed here only.
bash "$root/tools/install-deps.sh" bench

cross_configure "$build"
cmake --build "$build" -j "$(nproc)" --target bench_scan bench_forms bench_target \
  ready_pids >/dev/null

# value_of KEY FILE: the value of the line "KEY VALUE" in FILE; fails when there is none.
value_of() {
  awk -v key="$1" '$1 == key { print $2; found = 1 } END { exit !found }' "$2" || {
    echo "no $1 in $2" >&2
    return 1
  }
}

work=$(mktemp -d)
target_fds=()
target_jobs=()
cleanup() {
  for fd in "${target_fds[@]}"; do eval "exec $fd>&-"; done
  for job in "${target_jobs[@]}"; do wait "$job" 2>/dev/null || true; done
  wine_env_stop "$wine_dir" || true
  rm -rf "$work"
}
trap cleanup EXIT
wine_env_start "$wine_dir"
wine_env_enter "$wine_dir"

# start_target NAME [ARGS...]: runs bench_target; the target lives until its
# stdin, a fifo held open here, is closed. Sets NAME_win and NAME_linux.
start_target() {
  local name=$1 fd
  shift
  mkfifo "$work/$name.in"
  wine "$build/bench/win/bench_target.exe" "$@" \
    <"$work/$name.in" >"$work/$name.out" 2>"$work/$name.err" &
  target_jobs+=($!)
  exec {fd}>"$work/$name.in"
  target_fds+=("$fd")
  # Its first line, once whole: the ready line, or what went wrong.
  for _ in $(seq 300); do [ "$(wc -l <"$work/$name.out")" -ge 1 ] && break; sleep 0.1; done
  wine "$build/bench/win/ready_pids.exe" <"$work/$name.out" 2>&1 | tr -d '\r' >"$work/$name.pids" || {
    echo "bench_target $* did not start: $(cat "$work/$name.pids" "$work/$name.out" "$work/$name.err")" >&2
    exit 1
  }
  local win linux
  win=$(value_of windows_pid "$work/$name.pids")
  linux=$(value_of linux_pid "$work/$name.pids")
  printf -v "${name}_win" '%s' "$win"
  printf -v "${name}_linux" '%s' "$linux"
}
start_target plain
start_target holed holes
start_target unseen unseen-holes

echo "== the tool's scan (bench_scan, $reps repetitions)"
wine "$build/bench/win/bench_scan.exe" \
  "$plain_win" "$holed_win" "$unseen_win" "$reps" 2>"$work/bench.err" | tr -d '\r' | tee "$work/bench.txt" || {
  echo "bench_scan failed: $(cat "$work/bench.err")" >&2
  exit 1
}

echo
echo "== the scan against the plain forms of its parts (bench_forms, $((2 * reps + 1)) repetitions)"
wine "$build/bench/win/bench_forms.exe" \
  "$plain_win" "$((2 * reps + 1))" 2>"$work/forms.err" | tr -d '\r' || {
  echo "bench_forms failed: $(cat "$work/forms.err")" >&2
  exit 1
}

calc() { awk "BEGIN { printf \"%.6f\", $* }"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo
echo "== the peer: scanmem on the same target (Linux pid $plain_linux)"
export PAGER=cat
setup='option scan_data_type int8;reset'
# The regions scanmem sees that lie inside the committed pieces bench_scan read.
scanmem -p "$plain_linux" -c "$setup;lregions;exit" 2>&1 | tr -d '\r' >"$work/lregions.txt"
pieces=()
piece_count=$(value_of pieces "$work/bench.txt")
for n in $(seq "$piece_count"); do
  piece=$(value_of "piece$n" "$work/bench.txt")
  pieces+=("${piece%-*} ${piece#*-}")
done
ids=()
scanmem_bytes=0
while read -r id start size; do
  s=$((16#$start)) e=$((16#$start + size))
  for piece in "${pieces[@]}"; do
    read -r pb pe <<<"$piece"
    # The first piece starts at the page below the first scanned address.
    pb=$((16#$pb & ~0xFFF)) pe=$((16#$pe))
    if [ "$s" -ge "$pb" ] && [ "$e" -le "$pe" ]; then
      ids+=("$id")
      scanmem_bytes=$((scanmem_bytes + size))
      printf 'scanmem region %s: %08X-%08X\n' "$id" "$s" "$e"
    fi
  done
done < <(sed -nE 's/^\[ *([0-9]+)\] +([0-9a-f]+), +([0-9]+) bytes.*/\1 \2 \3/p' "$work/lregions.txt")
[ ${#ids[@]} -gt 0 ] || { echo "scanmem lists none of the pieces:" >&2; cat "$work/lregions.txt" >&2; exit 1; }
keep=$(IFS=,; echo "!${ids[*]}")
echo "scanmem scans ${#ids[@]} regions, $scanmem_bytes bytes: dregion $keep"

without=() with=() matches=
for _ in $(seq "$reps"); do
  t0=$EPOCHREALTIME
  scanmem -p "$plain_linux" -c "$setup;dregion $keep;exit" >/dev/null 2>&1
  t1=$EPOCHREALTIME
  scanmem -p "$plain_linux" -c "$setup;dregion $keep;2;exit" >"$work/scan.txt" 2>&1
  t2=$EPOCHREALTIME
  without+=("$(calc "($t1 - $t0) * 1000")")
  with+=("$(calc "($t2 - $t1) * 1000")")
  matches=$(sed -nE 's/.*we currently have ([0-9]+) matches.*/\1/p' "$work/scan.txt" | tail -1)
done
s_without=$(printf '%s\n' "${without[@]}" | median)
s_with=$(printf '%s\n' "${with[@]}" | median)
s_scan=$(calc "$s_with - $s_without")
b=$(value_of B "$work/bench.txt")
f=$(value_of F "$work/bench.txt")
b_count=$(value_of B.candidates "$work/bench.txt")

echo
echo "== side by side (medians of $reps runs, ms)"
printf '%-58s %10.3f\n' "scanmem run with the scan" "$s_with"
printf '%-58s %10.3f\n' "scanmem run without it (attach, maps, regions, exit)" "$s_without"
printf '%-58s %10.3f   (%s matches)\n' "scanmem's first exact-byte scan (difference)" "$s_scan" "$matches"
printf '%-58s %10.3f   (%s candidates)\n' "B: the tool's whole first pass" "$b" "$b_count"
printf '%-58s %10.3f\n' "F: Wine reading the committed pieces once" "$f"
printf '%-58s %10.2f\n' "B / scanmem's scan" "$(calc "$b / $s_scan")"
printf '%-58s %10.2f\n' "F / scanmem's scan" "$(calc "$f / $s_scan")"

echo
echo "== machine"
echo "nproc: $(nproc)"
echo "cpu: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
echo "wine: $(wine --version)"
echo "kernel: $(uname -r)"
