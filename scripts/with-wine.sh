#!/usr/bin/env bash
# with-wine.sh COMMAND...: runs COMMAND with one Wine prefix for the whole run (created on first use,
# about 30 s) and an X display for the windowed tests (a private Xvfb when none is set).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ]; then exec bash "$root/scripts/with-display.sh" "$0" "$@"; fi

export WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers: the tests need neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "with-wine: creating the Wine prefix $WINEPREFIX" >&2
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
status=0
"$@" || status=$?
wineserver -k 2>/dev/null || true
exit $status
