#!/usr/bin/env bash
# deps_lists.sh INSTALL_DEPS BUILD_DIR SOURCE_DIR: the Linux package list is enough for the Linux
# binaries and drags in nothing of the Windows, Wine or fuzzing set-up.
# Every system header the Linux binaries' objects were compiled from, and every system library they
# link, must belong to a package that the Linux list installs (itself or through its dependencies).
set -uo pipefail
deps=$1 build=$2 source=$3
failed=0
linux=$(bash "$deps" --list linux) || { echo "FAILED: --list linux"; exit 1; }
echo "linux list: $(echo $linux)"
heavy=$(grep -E 'wine|:i386|mingw|clang' <<<"$linux")
[ -z "$heavy" ] || { echo "FAILED: the Linux list holds $(echo $heavy)"; failed=1; }
bash "$deps" --list >/dev/null 2>&1 || { echo "FAILED: --list of every group"; failed=1; }
bash "$deps" --list no-such-group >/dev/null 2>&1 && { echo "FAILED: an unknown group is accepted"; failed=1; }

# The packages the Linux list brings onto a machine, its dependencies included.
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances $linux 2>/dev/null | grep -v '^ ' | sed 's/:.*//' | sort -u)

# Objects of the shipped Linux binaries: every library and tool target outside tests/ and bench/.
product_dirs='^(vst|vst3|dsp|params|gui|resources|editor|shell|host|lv2|adapter|clap)/'
files=$(ninja -C "$build" -t deps 2>/dev/null | awk -v dirs="$product_dirs" '
  /^[^ ]/ { take = ($1 ~ dirs) } /^    \// { if (take) print $1 }' | grep -v "^$source/" | grep -v "^$build/" | sort -u)
libraries=$(awk '/^build / { take = ($2 ~ /(BrickhutReverb\.so|BrickhutReverb\.clap|brickhut-render|brickhut-screenshot):$/) }
  take && /LINK_LIBRARIES/' "$build"/build.ninja | grep -oE '/usr/lib/[^ ]+\.so' | sort -u)
[ -n "$files" ] || { echo "FAILED: no dependencies recorded in $build"; exit 1; }
owners=$(dpkg -S $(realpath -e $files $libraries | sort -u) 2>/dev/null | sed 's/:.*//; s/, /\n/g' | sort -u)
outside=$(comm -23 <(echo "$owners") <(echo "$closure"))
if [ -n "$outside" ]; then
  echo "FAILED: the Linux binaries use packages the Linux list does not bring: $(echo $outside)"
  failed=1
fi
echo "checked $(echo "$files" | wc -l) headers and $(echo "$libraries" | wc -l) libraries from $(echo "$owners" | wc -l) packages"
[ "$failed" -eq 0 ]
