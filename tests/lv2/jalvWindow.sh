#!/usr/bin/env bash
# jalvWindow.sh BUNDLE: jalv (GTK) runs the bundle's plug-in with the plug-in's own UI in a real X11
# window, on a private JACK server with the dummy driver, and the window's size hints say the user
# cannot resize it: the minimum and the maximum size are both the window's size. Needs DISPLAY.
set -uo pipefail
bundle=$1
[ -n "${DISPLAY:-}" ] || { echo "FAILED: no X display"; exit 1; }
work=$(mktemp -d)
jackd_pid= jalv_pid=
cleanup() {
  [ -n "$jalv_pid" ] && kill "$jalv_pid" 2>/dev/null && wait "$jalv_pid" 2>/dev/null
  [ -n "$jackd_pid" ] && kill "$jackd_pid" 2>/dev/null && wait "$jackd_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# Only our bundle on the LV2 path.
mkdir "$work/lv2" && ln -s "$bundle" "$work/lv2/"
export LV2_PATH=$work/lv2
plugin=$(lv2ls | head -n 1)
[ -n "$plugin" ] || { echo "FAILED: lv2ls finds no plug-in in $bundle"; exit 1; }

# A server of our own, so that tests running at once never meet, and none started behind our back.
export JACK_DEFAULT_SERVER=bh-jalv-$$ JACK_NO_START_SERVER=1
jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
jack_wait --wait --timeout 10 >/dev/null || { echo "FAILED: the JACK server does not start"; cat "$work/jackd.log"; exit 1; }
jalv.gtk3 "$plugin" >"$work/jalv.log" 2>&1 &
jalv_pid=$!

# The window and its size hints as jalv settles them: poll until they say fixed, or time out.
fixedSizeOf() {
  local hints size minimum maximum
  hints=$(xprop -id "$1" WM_NORMAL_HINTS 2>/dev/null) || return 1
  size=$(xwininfo -id "$1" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w " by " h }')
  minimum=$(awk -F': ' '/minimum size/ { print $2 }' <<<"$hints")
  maximum=$(awk -F': ' '/maximum size/ { print $2 }' <<<"$hints")
  seen="window $1: $size; minimum ${minimum:-none}, maximum ${maximum:-none}"
  [ "$minimum" = "$size" ] && [ "$maximum" = "$size" ]
}
seen="no jalv window"
for _ in $(seq 1 100); do
  for window in $(xwininfo -root -tree 2>/dev/null | awk '/\("jalv/ { print $1 }'); do
    xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    if fixedSizeOf "$window"; then
      echo "$seen"
      exit 0
    fi
  done
  kill -0 "$jalv_pid" 2>/dev/null || break
  sleep 0.1
done
echo "FAILED: the user can resize the window ($seen)"
cat "$work/jackd.log" "$work/jalv.log"
exit 1
