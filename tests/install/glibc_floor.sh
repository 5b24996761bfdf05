#!/usr/bin/env bash
# glibc_floor.sh PLUGIN.so: the plug-in loads on glibc 2.28 and later with no compiler runtime beside
# it. Lists the symbol versions it requires from the system and fails on any newer than 2.28, and on
# any shared libstdc++ or libgcc.
set -uo pipefail
so=$1
oldest_supported=2.28
failed=0
headers=$(objdump -p "$so") || { echo "FAILED: objdump cannot read $so"; exit 1; }
versions=$(sed -n '/^Version References:/,$p' <<<"$headers" | awk '$NF ~ /^GLIBC_/ { sub("GLIBC_", "", $NF); print $NF }' | sort -uV)
echo "requires glibc symbol versions: $(echo $versions)"
for v in $versions; do
  if [ "$(printf '%s\n%s\n' "$v" "$oldest_supported" | sort -V | tail -n 1)" != "$oldest_supported" ]; then
    echo "FAILED: needs GLIBC_$v, newer than $oldest_supported; the symbols:"
    objdump -T "$so" | grep -F "GLIBC_$v" | awk '{ print "  " $NF }'
    failed=1
  fi
done
others=$(sed -n '/^Version References:/,$p' <<<"$headers" | awk '$NF ~ /^(GLIBCXX|CXXABI|GCC)_/ { print $NF }' | sort -u)
needed=$(awk '$1 == "NEEDED" { print $2 }' <<<"$headers")
echo "needs: $(echo $needed)"
if [ -n "$others" ] || grep -qE '^(libstdc\+\+|libgcc_s)' <<<"$needed"; then
  echo "FAILED: a shared compiler runtime is needed: $(echo $others $needed)"
  failed=1
fi
[ "$failed" -eq 0 ]
