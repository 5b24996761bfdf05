#!/usr/bin/env bash
# check_exports.sh elf NM FILE [NAME...] | pe OBJDUMP FILE [NAME...]
# Passes when the binary exports exactly the names given (undecorated on Windows); without names,
# exactly VSTPluginMain and main.
set -euo pipefail
kind=$1 tool=$2 file=$3
shift 3
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(VSTPluginMain main)
if [ "$kind" = elf ]; then
  exports=$("$tool" -D --defined-only "$file" | awk '{print $NF}' | sort)
else
  exports=$("$tool" -p "$file" | awk '/\[Ordinal\/Name Pointer\] Table/{t=1;next} t&&NF==0{t=0} t{print $NF}' | sort)
fi
expected=$(printf '%s\n' "${names[@]}" | sort)
if [ "$exports" != "$expected" ]; then
  echo "unexpected exports in $file:"; echo "$exports"; exit 1
fi
echo "exports of $file: $(echo $exports)"
echo "1 passed, 0 failed"
