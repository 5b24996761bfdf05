#!/usr/bin/env bash
# Renders the built-in demo through every factory program of the built Linux plug-in into out/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
render=$root/dist/linux-x86_64/brickhut-render
plugin=$root/dist/linux-x86_64/BrickhutReverb.so
mkdir -p "$root/out"
"$render" --plugin "$plugin" --list | while IFS=$'\t' read -r number name _; do
  case "$number" in p*) continue ;; esac
  slug=$(printf '%s' "$name" | tr 'A-Z' 'a-z' | tr -cs 'a-z0-9' '-' | sed 's/^-*//; s/-*$//')
  file="$root/out/demo-$number${slug:+-$slug}.wav"
  "$render" --plugin "$plugin" --program "$number" --demo "$file"
done
