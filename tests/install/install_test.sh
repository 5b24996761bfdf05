#!/usr/bin/env bash
# install_test.sh INSTALL_SCRIPT DIST_DIR: installs into a scratch HOME and a scratch PREFIX, renders
# with the installed tool away from the build tree, and checks that uninstall leaves nothing behind.
set -uo pipefail
installer=$1 dist=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
check() {  # check WHAT COMMAND...
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $what"; fi
}
no_files_under() { [ -z "$(find "$1" -type f -o -type l)" ]; }
renders() {  # renders HOME TOOL: a short demo render through the installed tool, run from elsewhere
  (cd "$work" && HOME=$1 "$2" --tail 0 --demo "$work/out.wav" >/dev/null 2>"$work/stderr") && [ -s "$work/out.wav" ]
}

# For the user: ~/.vst and ~/.local/bin.
home=$work/home
mkdir -p "$home"
HOME=$home PREFIX= bash "$installer" install "$dist" >/dev/null
check "user install puts the plug-in into ~/.vst" test -x "$home/.vst/BrickhutReverb.so"
check "user install puts the tool into ~/.local/bin" test -x "$home/.local/bin/brickhut-render"
check "user install puts the LV2 bundle into ~/.lv2" test -x "$home/.lv2/BrickhutReverb.lv2/BrickhutReverb.so"
check "the LV2 bundle holds its Turtle" test -f "$home/.lv2/BrickhutReverb.lv2/manifest.ttl"
vst3=BrickhutReverb.vst3/Contents
check "user install puts the VST 3 bundle into ~/.vst3" test -x "$home/.vst3/$vst3/x86_64-linux/BrickhutReverb.so"
check "the VST 3 bundle holds its moduleinfo.json" test -f "$home/.vst3/$vst3/Resources/moduleinfo.json"
if command -v lv2ls >/dev/null; then
  check "lv2ls finds the installed bundle" bash -c 'LV2_PATH=$1 lv2ls | grep -q "^urn:coldwire-labs:brickhut-reverb$"' _ "$home/.lv2"
fi
check "user install puts the CLAP file into ~/.clap" test -x "$home/.clap/BrickhutReverb.clap"
# A sanitizer build's binary needs its runtime loaded first, which Qtractor's scanner does not do.
scanner=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan
if [ -x "$scanner" ] && [ -z "${BH_SANITIZED:-}" ]; then
  check "Qtractor's scanner loads the installed CLAP file" \
    bash -c 'echo "CLAP:$1" | "$2" | grep -q "^CLAP|Brickhut Reverb|"' _ "$home/.clap/BrickhutReverb.clap" "$scanner"
fi
check "the installed tool finds the plug-in in ~/.vst" renders "$home" "$home/.local/bin/brickhut-render"
check "the installed tool holds no build path" bash -c '! grep -qF "$1" "$2"' _ "$dist" "$home/.local/bin/brickhut-render"
HOME=$home PREFIX= bash "$installer" uninstall >/dev/null
check "user uninstall leaves no file" no_files_under "$home"
check "user uninstall takes ~/.vst away" test ! -e "$home/.vst"
check "user uninstall takes ~/.lv2 away" test ! -e "$home/.lv2"
check "user uninstall takes ~/.vst3 away" test ! -e "$home/.vst3"
check "user uninstall takes ~/.clap away" test ! -e "$home/.clap"

# For everybody: PREFIX/lib/vst and PREFIX/bin; the user's HOME holds nothing.
prefix=$work/prefix empty=$work/empty
mkdir -p "$prefix" "$empty"
PREFIX=$prefix bash "$installer" install "$dist" >/dev/null
check "system install puts the plug-in into PREFIX/lib/vst" test -x "$prefix/lib/vst/BrickhutReverb.so"
check "system install puts the tool into PREFIX/bin" test -x "$prefix/bin/brickhut-render"
check "system install puts the LV2 bundle into PREFIX/lib/lv2" test -f "$prefix/lib/lv2/BrickhutReverb.lv2/manifest.ttl"
check "system install puts the VST 3 bundle into PREFIX/lib/vst3" test -x "$prefix/lib/vst3/$vst3/x86_64-linux/BrickhutReverb.so"
check "system install puts the CLAP file into PREFIX/lib/clap" test -x "$prefix/lib/clap/BrickhutReverb.clap"
check "the installed tool finds the plug-in in ../lib/vst" renders "$empty" "$prefix/bin/brickhut-render"
rm "$prefix/lib/vst/BrickhutReverb.so"
(cd "$work" && HOME=$empty "$prefix/bin/brickhut-render" --demo out2.wav >/dev/null 2>"$work/stderr")
status=$?
check "without its plug-in the tool fails instead of reaching for the build tree" \
  bash -c '[ "$1" -ne 0 ] && grep -q "no plug-in found" "$2" && [ ! -e "$3" ]' _ "$status" "$work/stderr" "$work/out2.wav"
PREFIX=$prefix bash "$installer" install "$dist" >/dev/null
PREFIX=$prefix bash "$installer" uninstall >/dev/null
check "system uninstall leaves no file" no_files_under "$prefix"
check "system uninstall takes PREFIX/lib/vst away" test ! -e "$prefix/lib/vst"
check "system uninstall takes PREFIX/lib/lv2 away" test ! -e "$prefix/lib/lv2"
check "system uninstall takes PREFIX/lib/vst3 away" test ! -e "$prefix/lib/vst3"
check "system uninstall takes PREFIX/lib/clap away" test ! -e "$prefix/lib/clap"
check "system install touched no HOME" no_files_under "$empty"

# For packagers: the system-wide layout staged under DESTDIR, nothing written to PREFIX itself; moved
# to its place, as a package manager unpacks it, the tool finds its plug-in.
stage=$work/stage final=$work/final
DESTDIR=$stage PREFIX=$final bash "$installer" install "$dist" >/dev/null
check "a staged install puts the plug-in under DESTDIR" test -x "$stage$final/lib/vst/BrickhutReverb.so"
check "a staged install puts the tool under DESTDIR" test -x "$stage$final/bin/brickhut-render"
check "a staged install puts the LV2 bundle under DESTDIR" test -f "$stage$final/lib/lv2/BrickhutReverb.lv2/manifest.ttl"
check "a staged install puts the CLAP file under DESTDIR" test -x "$stage$final/lib/clap/BrickhutReverb.clap"
check "a staged install writes nothing to PREFIX itself" test ! -e "$final"
mv "$stage$final" "$final"
check "the unpacked tree's tool finds its plug-in" renders "$empty" "$final/bin/brickhut-render"
mv "$final" "$stage$final"
DESTDIR=$stage PREFIX=$final bash "$installer" uninstall >/dev/null
check "a staged uninstall leaves no file" no_files_under "$stage"
DESTDIR=$stage bash "$installer" install "$dist" >/dev/null 2>"$work/stderr"
status=$?
check "DESTDIR without PREFIX is refused" bash -c '[ "$1" -eq 2 ] && grep -q "give PREFIX too" "$2"' _ "$status" "$work/stderr"
check "a refused staged install writes nothing" no_files_under "$stage"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
