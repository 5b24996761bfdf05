#!/usr/bin/env bash
# check_exports.sh elf NM FILE | pe OBJDUMP FILE
# Passes when the binary exports exactly VSTPluginMain and main (undecorated on Windows).
set -euo pipefail
kind=$1 tool=$2 file=$3
if [ "$kind" = elf ]; then
  exports=$("$tool" -D --defined-only "$file" | awk '{print $NF}' | sort)
else
  exports=$("$tool" -p "$file" | awk '/\[Ordinal\/Name Pointer\] Table/{t=1;next} t&&NF==0{t=0} t{print $NF}' | sort)
fi
expected=$(printf 'VSTPluginMain\nmain\n' | sort)
if [ "$exports" != "$expected" ]; then
  echo "unexpected exports in $file:"; echo "$exports"; exit 1
fi
echo "exports of $file: $(echo $exports)"
echo "1 passed, 0 failed"
