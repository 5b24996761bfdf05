#!/usr/bin/env bash
# render_stand_in.sh RENDER STAND_IN: the render tool opens a plug-in as DAWs do (the stand-in logs
# each call), so a plug-in that sets itself up in effOpen renders sound, not silence.
set -uo pipefail
render=$1 standIn=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
BH_STAND_IN_LOG=$work/log "$render" --plugin "$standIn" --tail 0 --demo "$work/out.wav" 2>"$work/stderr"
status=$?
expected=$'entry\nopen\nrate\nblock\nresume\nprocess\nsuspend\nclose\nunload'
failed=0
[ "$status" -eq 0 ] || { echo "FAILED: the render (exit $status): $(cat "$work/stderr")"; failed=1; }
[ "$(cat "$work/log")" = "$expected" ] || { echo "FAILED: the order of calls:"; diff <(echo "$expected") "$work/log"; failed=1; }
grep -qE 'peak [-+][0-9.]+ dBFS' "$work/stderr" || { echo "FAILED: silence, as if never opened: $(cat "$work/stderr")"; failed=1; }
[ "$failed" -eq 0 ] && echo "the render tool opens, runs and closes the plug-in in the order hosts use"
exit "$failed"
