#!/usr/bin/env bash
# qtractor_scan.sh CLAP_FILE: Qtractor's own plug-in scanner, a real CLAP host, loads the file and
# lists the plug-in with its name, a stereo pair in and out, a MIDI input and six parameters.
set -uo pipefail
file=$1
scanner=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan
[ -x "$scanner" ] || { echo "FAILED: $scanner is missing (scripts/install-deps.sh test)"; exit 1; }
listing=$(echo "CLAP:$file" | timeout 60 "$scanner" 2>&1)
echo "$listing"
# One line per plug-in: CLAP|name|audio in:out|midi in:out|controls in:out|flags|file|index|id
line=$(grep -F "CLAP|Brickhut Reverb|" <<<"$listing")
[ "$(grep -c . <<<"$line")" -eq 1 ] || { echo "FAILED: not one line for Brickhut Reverb"; exit 1; }
IFS='|' read -r kind name audio midi controls flags path index id <<<"$line"
failed=0
expect() { [ "$2" = "$3" ] || { echo "FAILED: $1 is '$2', not '$3'"; failed=1; }; }
expect "audio" "$audio" "2:2"
expect "MIDI" "$midi" "1:0"
expect "parameters" "$controls" "6:0"
expect "file" "$path" "$file"
expect "index" "$index" "0"
[[ ",$flags," == *,GUI,* ]] || { echo "FAILED: no editor among the flags '$flags'"; failed=1; }
[ "$failed" -eq 0 ] && echo "1 passed, 0 failed"
[ "$failed" -eq 0 ]
