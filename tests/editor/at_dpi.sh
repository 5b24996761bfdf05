#!/usr/bin/env bash
# at_dpi.sh DPI PREFIX_DIR PROGRAM [ARGS...]: runs a Windows test program under Wine in a prefix of
# its own (made under PREFIX_DIR on first use) whose desktop is at DPI. Wine reads the DPI from the
# prefix's registry when a process starts, for the whole prefix, so no other test may share it.
set -euo pipefail
dpi=$1
export WINEPREFIX=$2/wineprefix-dpi$dpi
shift 2
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ ! -f "$WINEPREFIX/dpi-$dpi" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -w || true
  touch "$WINEPREFIX/dpi-$dpi"
fi
status=0
wine "$@" || status=$?
wineserver -k 2>/dev/null || true
exit $status
