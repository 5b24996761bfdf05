#!/usr/bin/env bash
# readme_programs.sh SCRIPT RENDER PLUGIN README: the README's table of the factory programs (echo
# time, how long the repeats last, demo peak) is what the render tool measures today.
set -uo pipefail
script=$1 render=$2 plugin=$3 readme=$4
measured=$(/usr/bin/python3 "$script" --table-only "$render" "$plugin") || { echo "FAILED: measuring"; exit 1; }
written=$(grep -A6 '^| program | echo | the repeats last | demo peak |$' "$readme")
if [ "$measured" != "$written" ]; then
  echo "FAILED: the README's program table is out of date (make pictures draws and measures again)"
  diff <(echo "$written") <(echo "$measured")
  exit 1
fi
echo "the README's program table matches the measurements"
