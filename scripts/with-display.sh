#!/usr/bin/env bash
# with-display.sh COMMAND...: runs COMMAND with an X display, starting a private Xvfb when none is set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  source "$root/scripts/start-xvfb.sh"
  xvfb_pid=$XVFB_PID
fi
"$@"
