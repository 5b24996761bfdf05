#!/usr/bin/env bash
# install-deps.sh [--list] [GROUP...]: installs the Debian packages a job needs, by group; with
# --list it prints them, one a line, and installs nothing. Without a group: all of them.
#   linux    the Linux plug-in, its LV2 bundle, render tool and screenshot tool (compiler, CMake,
#            Ninja, X11, libsndfile, stb, zlib, the LV2 headers)
#   windows  the mingw cross compilers for the two DLLs
#   test     the test and benchmark libraries, the private X server the editor tests use and xrdb
#            (the display-scale tests set the desktop's Xft.dpi with it), time
#            (the render tests read a render's peak memory), valgrind (the binaries' unload test),
#            the LV2 hosts' libraries and tools the bundle is tested with (lilv, suil, jalv on a
#            JACK server with xprop reading its window, sord's validator), Python (the README's
#            program table is measured again by the script that made it), LSP's delay plug-ins
#            (the benchmark compares with them), sox, ffmpeg and libsndfile's tools (the render
#            tool's files are read back with the readers users have), and Qtractor (its plug-in
#            scanner loads the CLAP file)
#   ardour   Ardour 7, the real host the VST 3 bundle is tested in (its VST 3 scanner and the
#            headless ardour7-lua sessions)
#   wine     Wine, 64- and 32-bit (the 32-bit part adds the i386 architecture)
#   fuzz     clang and its libFuzzer runtime
#   docs     what the README's pictures are drawn with (a private X server, Python with cairo)
# Does nothing (and asks no package server) when everything asked for is already there.
set -euo pipefail

declare -A groups=(
  [linux]="cmake ninja-build g++ pkg-config libsndfile1-dev libstb-dev libx11-dev zlib1g-dev lv2-dev"
  [windows]="mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix"
  [test]="libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev xvfb x11-apps x11-utils x11-xserver-utils time lilv-utils liblilv-dev libsuil-dev jalv jackd2 sordi python3 lsp-plugins-vst valgrind sox ffmpeg sndfile-programs qtractor"
  [ardour]="ardour"
  [wine]="wine wine64 wine32:i386"
  [fuzz]="clang libclang-rt-14-dev"
  [docs]="xvfb python3 python3-cairo"
)
all_groups=(linux windows test ardour wine fuzz docs)

list_only=false
wanted=()
for arg in "$@"; do
  case "$arg" in
    --list) list_only=true ;;
    all) wanted+=("${all_groups[@]}") ;;
    *)
      [ -n "${groups[$arg]+set}" ] || { echo "install-deps: no group '$arg' (groups: ${all_groups[*]} all)" >&2; exit 2; }
      wanted+=("$arg") ;;
  esac
done
[ ${#wanted[@]} -eq 0 ] && wanted=("${all_groups[@]}")

packages=()
for g in "${wanted[@]}"; do
  for p in ${groups[$g]}; do
    [[ " ${packages[*]} " == *" $p "* ]] || packages+=("$p")
  done
done

if $list_only; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
echo "install-deps: installing ${missing[*]}" >&2
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
