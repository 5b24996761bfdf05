#!/usr/bin/env bash
# ardour_session.sh BUNDLE RENDER_TOOL VST2_BINARY: a headless Ardour 7 session (ardour7-lua on the
# dummy back end) with the VST 3 bundle installed for a scratch user. It records two seconds, adds
# the effect by name, chooses a program from its list and sets each parameter, exports the region
# through the effect, saves; a learned controller is put into the saved state; the session is
# loaded again. The values, the program and the learned controller must come back, both exports
# must be bit-identical to the render tool's output for the same input and settings.
set -euo pipefail
bundle=$1 render=$2 vst2=$3
here=$(cd "$(dirname "$0")" && pwd)
command -v ardour7-lua >/dev/null || { echo "no ardour7-lua (scripts/install-deps.sh ardour)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home/.vst3" "$home/.config/ardour7/export"
cp -r "$bundle" "$home/.vst3/"
cp "$here/ardour/float-wav.preset" "$home/.config/ardour7/export/"
# Ardour takes what its scanner found: run it as Ardour does, for this user. Its cache counts as
# stale unless the module is older than the cache file by whole seconds: the copy is dated back.
find "$home/.vst3" -exec touch -d '-1 minute' {} +
HOME=$home LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$home/.vst3/$(basename "$bundle")"

program="Thicker Loop" program_index=2
values=(3.5 2.5 4 6 1 1)  # Ardour's values: the sliders 0..10, the switches 0/1
fail() { echo "FAIL: $*"; exit 1; }
ardour() { HOME=$home timeout 300 ardour7-lua "$@" 2>&1 | grep -v -E '^\[WARNING\]|MP3|queue call-slot' || true; }

echo "== creating the session"
created=$(ardour "$here/ardour/create_session.lua" "$work" "$program" "${values[@]}")
echo "$created"
for i in 0 1 2 3 4 5; do
  got=$(awk -v i="$i" '$1 == "param" && $2 == i { print $3 }' <<<"$created")
  awk -v a="$got" -v b="${values[$i]}" 'BEGIN { exit !(a + 0 == b + 0) }' || fail "parameter $i is $got, not ${values[$i]}"
done
grep -qx "program $program" <<<"$created" || fail "the program is not $program"
[ -s "$work/raw.wav" ] && [ -s "$work/wet.wav" ] || fail "nothing exported"

echo "== the render tool on the same input, at the same settings"
"$render" "$work/raw.wav" "$work/render.wav" --plugin "$vst2" --program "$program_index" \
  --set "Mic Level=0.35" --set "Delay=0.25" --set "Repeat=0.4" --set "Depth=0.6" \
  --set "Input Selector=1" --set "Power Switch=1" --tail 0 --bits float
python3 "$here/ardour/same_samples.py" "$work/wet.wav" "$work/render.wav" || fail "Ardour's export differs from the render tool's"

echo "== a learned controller in the saved state (CC 7 on Delay in program $program_index)"
python3 "$here/ardour/session_state.py" "$work/sess/sess.ardour" learn "$program_index" 1 7
saved=$(python3 "$here/ardour/session_state.py" "$work/sess/sess.ardour" show)
echo "$saved"

echo "== loading the session again"
reloaded=$(ardour "$here/ardour/reload_session.lua" "$work")
echo "$reloaded"
for i in 0 1 2 3 4 5; do
  want=$(awk -v i="$i" '$1 == "param" && $2 == i { print $3 }' <<<"$created")
  got=$(awk -v i="$i" '$1 == "param" && $2 == i { print $3 }' <<<"$reloaded")
  [ "$got" = "$want" ] || fail "parameter $i came back as $got, not $want"
done
grep -qx "program $program" <<<"$reloaded" || fail "the program did not come back"
again=$(python3 "$here/ardour/session_state.py" "$work/sess/sess.ardour" show)
echo "$again"
grep -qx "program $program_index" <<<"$again" || fail "the state saved after reloading is not at program $program_index"
grep -qx "controller $program_index 1 7" <<<"$again" || fail "the learned controller was lost"
python3 "$here/ardour/same_samples.py" "$work/wet2.wav" "$work/render.wav" || fail "the reloaded session sounds different"
echo "ardour session: ok"
