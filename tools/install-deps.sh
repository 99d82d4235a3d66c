#!/usr/bin/env bash
# Installs the Debian packages a job needs; does nothing when all are present.
#   install-deps.sh build   what the release exe and its zip need: CMake and
#                           the MinGW-w64 cross compiler (no Wine)
#   install-deps.sh test    the build set and what the tests and the demo
#                           need: the native compiler and GoogleTest, Wine,
#                           Xvfb, xdotool, ImageMagick, fonts, Python, and
#                           PulseAudio (a null sink the cue recordings read)
#   install-deps.sh bench   the test set, the peer scanner that
#                           tools/bench-wine.sh times against (scanmem), and
#                           the games whose memory tools/capture-game.sh
#                           records (supertuxkart; 0ad, 3.2 GB with its data,
#                           and xauth, which xvfb-run needs to show it)
#   install-deps.sh measure what tools/measure-needs.sh makes its fresh
#                           Debian roots with (debootstrap)
#   install-deps.sh         the same as test
set -euo pipefail

build=(cmake make zip g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686)
test=(g++ googletest libgtest-dev libbenchmark-dev
      wine wine32:i386 xvfb xdotool imagemagick fonts-wqy-microhei x11-utils python3
      pulseaudio pulseaudio-utils)
bench=(scanmem supertuxkart 0ad xauth)
measure=(debootstrap)

case ${1:-test} in
  build) wanted=("${build[@]}") ;;
  test) wanted=("${build[@]}" "${test[@]}") ;;
  bench) wanted=("${build[@]}" "${test[@]}" "${bench[@]}") ;;
  measure) wanted=("${measure[@]}") ;;
  *) echo "usage: $0 [build|test|bench|measure]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Installing needs root: as root directly, else through sudo. Without either,
# stop before anything is changed rather than leave the machine half set up.
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "$0: these Debian packages are missing: ${missing[*]}" >&2
    echo "Installing them needs root, and this user is not root and has no sudo." >&2
    echo "Nothing was installed. Run this again as root, or install sudo and give" >&2
    echo "this user the right to use it, or install the packages above as root." >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
# Each step says what it does, and apt's own output shows how far it got: a
# first install downloads some hundreds of MB and takes a minute or more.
echo "install-deps: installing: ${missing[*]}"
# Only 32-bit Wine needs the i386 architecture.
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "install-deps: adding the i386 architecture, which 32-bit Wine needs (dpkg --add-architecture i386)"
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: reading Debian's package lists (apt-get update)"
"${sudo_cmd[@]}" apt-get update
echo "install-deps: downloading and installing ${#missing[@]} packages and what they need (apt-get install)"
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
echo "install-deps: installed: ${missing[*]}"
