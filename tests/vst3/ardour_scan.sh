#!/usr/bin/env bash
# ardour_scan.sh BUNDLE: Ardour's own VST 3 scanner (a separate process, as Ardour runs it) loads
# the bundle and reports the one class with its identity and buses.
set -euo pipefail
bundle=$1
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$scanner" ] || { echo "no $scanner (scripts/install-deps.sh ardour)"; exit 1; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# The scanner writes its cache below the home folder; Ardour's libraries live beside it.
out=$(HOME=$home XDG_CACHE_HOME=$home/cache LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f -v "$bundle" 2>&1)
echo "$out"
expect() {
  grep -qF -- "$1" <<<"$out" || { echo "FAIL: the scanner did not report: $1"; exit 1; }
}
expect 'Found Plugin: Brickhut Reverb'
expect 'uid="E4E2DF2BD6344249B05E5239004345BF"'
expect 'name="Brickhut Reverb" vendor="Coldwire Labs, Inc." category="Fx|Delay"'
expect "version=\"$(sed -n 's/.*kVersionText = "\(.*\)";/\1/p' "$(dirname "$0")/../../plugin/pluginInfo.h")\""
expect 'n_inputs="2" n_outputs="2" n_aux_inputs="0" n_aux_outputs="0" n_midi_inputs="1" n_midi_outputs="0"'
if grep -q '\[ERROR\]\|\[Error\]' <<<"$out"; then echo "FAIL: the scanner reported an error"; exit 1; fi
echo "ardour-vst3-scanner: ok"
