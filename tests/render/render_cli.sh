#!/usr/bin/env bash
# render_cli.sh RENDER PLUGIN: the render tool's promises, through its command line.
# A failing case exits 1 with one line on stderr and leaves no file of any kind behind; a render
# ends with one summary line.
set -uo pipefail
render=$1 plugin=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/out   # every case writes here, and a failing one must leave it empty
fixtures=$work/fixtures
mkdir -p "$out" "$fixtures"
passed=0 failed=0
pass() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAILED: $*"; }
run() { (cd "$out" && "$render" --plugin "$plugin" "$@" >"$work/stdout" 2>"$work/stderr"); }

# fails WHAT STDERR-PATTERN ARGS...: exit 1, exactly that one line, nothing left in out/.
fails() {
  local what=$1 pattern=$2; shift 2
  rm -rf "$out" && mkdir "$out"
  run "$@"
  local status=$? lines left
  lines=$(wc -l <"$work/stderr")
  left=$(ls -A "$out")
  if [ "$status" -eq 1 ] && [ "$lines" -eq 1 ] && grep -qE "^brickhut-render: $pattern" "$work/stderr" &&
      [ -z "$left" ]; then
    pass
  else
    fail "$what (exit $status, stderr: $(cat "$work/stderr"), left: $left)"
  fi
}
# renders WHAT LAST-LINE-PATTERN ARGS...: exit 0 and the summary (or the warning before it) matches.
renders() {
  local what=$1 pattern=$2; shift 2
  rm -rf "$out" && mkdir "$out"
  run "$@"
  local status=$?
  if [ "$status" -eq 0 ] && grep -qE "$pattern" "$work/stderr"; then
    pass
  else
    fail "$what (exit $status, stderr: $(cat "$work/stderr"))"
  fi
}
keep() { cp "$out/$1" "$fixtures/$2"; }
# patch FILE OFFSET BYTES: overwrites bytes in place (printf escapes).
patch() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
u32at() { od -An -tu1 -j "$2" -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
textat() { dd if="$1" bs=1 skip="$2" count="$3" status=none; }

# ---- Fixtures: made by the tool itself --------------------------------------------------------
run --bits 16 --tail 0 --demo demo16.wav && keep demo16.wav demo16.wav || fail "16-bit fixture"
frames=$(( ($(stat -c %s "$fixtures/demo16.wav") - 44) / 4 ))
head -c $((44 + 4 * 2500)) "$fixtures/demo16.wav" >"$fixtures/truncated.wav"
for kind in flac aiff; do
  run --bits 16 --tail 0 --demo "demo16.$kind" && keep "demo16.$kind" "demo16.$kind" || fail "16-bit $kind fixture"
  head -c $(( $(stat -c %s "$fixtures/demo16.$kind") / 3 )) "$fixtures/demo16.$kind" >"$fixtures/truncated.$kind"
done
head -c 44 "$fixtures/demo16.wav" >"$fixtures/empty.wav"
patch "$fixtures/empty.wav" 4 '\x24\x00\x00\x00'
patch "$fixtures/empty.wav" 40 '\x00\x00\x00\x00'
printf 'not a wave file' >"$fixtures/garbage.wav"
cp "$fixtures/garbage.wav" "$fixtures/fake.so"
head -c 100 /dev/zero >"$fixtures/short.chunk"
run --program 1 --set Delay=0.25 --tail 1 --save-preset p1.fxp --save-chunk bank1.chunk --demo a.wav &&
  keep p1.fxp p1.fxp && keep bank1.chunk bank1.chunk && keep a.wav p1.wav || fail "program 1 fixture"
run --program 3 --tail 1 --save-preset b3.fxb --demo b.wav && keep b3.fxb b3.fxb && keep b.wav p3.wav ||
  fail "program 3 fixture"
cp "$fixtures/p1.fxp" "$fixtures/foreign.fxp" && patch "$fixtures/foreign.fxp" 16 'ABCD'
cp "$fixtures/p1.fxp" "$fixtures/params.fxp" && patch "$fixtures/params.fxp" 8 'FxCk'
cp "$fixtures/b3.fxb" "$fixtures/params.fxb" && patch "$fixtures/params.fxb" 8 'FxBk'
head -c 200 "$fixtures/b3.fxb" >"$fixtures/truncated.fxb"
cp "$fixtures/b3.fxb" "$fixtures/badchunk.fxb" && patch "$fixtures/badchunk.fxb" 156 '\x00\x00\x01\x00'
cp "$fixtures/b3.fxb" "$fixtures/badprogram.fxb" && patch "$fixtures/badprogram.fxb" 28 '\x00\x00\x00\x07'
cp "$fixtures/b3.fxb" "$fixtures/wrongsize.fxb" && head -c 216 "$fixtures/b3.fxb" >"$fixtures/wrongsize.fxb" &&
  patch "$fixtures/wrongsize.fxb" 4 '\x00\x00\x00\xd0' && patch "$fixtures/wrongsize.fxb" 156 '\x00\x00\x00\x38'
cp "$fixtures/b3.fxb" "$fixtures/b3.wav"
run --program 1 --set Delay=0.25 --tail 0 --save-preset edited.fxb --demo x.wav && keep edited.fxb edited.fxb ||
  fail "edited bank fixture"
textat "$fixtures/p1.fxp" 60 56 >"$fixtures/program.chunk"
f=$fixtures

# ---- Failures: one line each, nothing left behind -----------------------------------------------
fails "unknown option" "unknown option --frobnicate" --frobnicate --demo o.wav
fails "no output named" "give an output file"
# A lone name is never an output: it may be the recording the user forgot to name an output for.
fails "a lone name is not an output" "give an output file after take\.wav \(INPUT OUTPUT\), or --demo OUTPUT" take.wav
cp "$f/demo16.wav" "$work/take.wav"
run "$work/take.wav"
status=$?
[ "$status" -eq 1 ] && cmp -s "$work/take.wav" "$f/demo16.wav" && pass || fail "a lone name leaves its file untouched (exit $status)"
fails "--demo with an input file" "--demo renders the built-in demo: give it no input file" --demo o.wav "$f/demo16.wav"
renders "--demo renders the eight-second demo" '^o\.wav: 8\.00 s, ' --tail 0 --demo o.wav
fails "unknown parameter" "no parameter named 'Wobble' \(parameters: Mic Level \(" --set Wobble=0.5 --demo o.wav
fails "value not a number" "--set Delay=lots: the value must be a number from 0 to 1" --set Delay=lots --demo o.wav
fails "value above the range" "--set Delay=1.5: the value must be a number from 0 to 1" --set Delay=1.5 --demo o.wav
fails "value below the range" "--set Repeat=-0.1: the value must be a number from 0 to 1" --set Repeat=-0.1 --demo o.wav
fails "value not finite" "--set Depth=inf: the value must be a number from 0 to 1" --set Depth=inf --demo o.wav
fails "value NaN" "--set Depth=nan: the value must be a number from 0 to 1" --set Depth=nan --demo o.wav
# The switches' words, and a value on the box's 0 to 10 scale answered with what to write instead.
fails "a value on the box's scale" \
  "--set Delay=5\.1: the value must be a number from 0 to 1; for 5\.1 on the box's 0 to 10 scale write Delay=0\.51$" \
  --set Delay=5.1 --demo o.wav
fails "the top of the box's scale" "--set depth=10: .*write depth=1$" --set depth=10 --demo o.wav
fails "beyond the box's scale: no hint" "--set Delay=11: the value must be a number from 0 to 1$" --set Delay=11 --demo o.wav
fails "a word for a slider" "--set Delay=Line: the value must be a number from 0 to 1$" --set Delay=Line --demo o.wav
fails "a word the switch does not have" "--set Input=Loud: the value must be Mic or Line \(or a number from 0 to 1\)$" \
  --set Input=Loud --demo o.wav
fails "a switch beyond 1" "--set Power=2: the value must be Off or On \(or a number from 0 to 1\)$" --set Power=2 --demo o.wav
fails "unknown program lists the five" \
  "no program named 'No Such' \(the programs: 0 \"Brickhut Reverb\", 1 \"On The Edge\", 2 \"Thicker Loop\", 3 \"Dimed\", 4 \"Smooth Operator\"\)" \
  --program "No Such" --demo o.wav
fails "program out of range lists the five" "no program 5 \(the programs: 0 \"Brickhut Reverb\"" --program 5 --demo o.wav
fails "missing input" "cannot read $f/missing.wav" "$f/missing.wav" o.wav
fails "unreadable input" "cannot read $f/garbage.wav" "$f/garbage.wav" o.wav
fails "input without frames" "$f/empty.wav holds no audio frames" "$f/empty.wav" o.wav
fails "--rate with an input file" "--rate is for the built-in demo" --rate 48000 "$f/demo16.wav" o.wav
fails "plug-in that does not load" "" --plugin "$f/missing.so" --demo o.wav
fails "file that is no plug-in" "" --plugin "$f/fake.so" --demo o.wav
fails "bad rate" "--rate wants" --rate 0 --demo o.wav
fails "bad block" "--block wants" --block -3 --demo o.wav
fails "bad tail" "--tail wants a number of seconds" --tail -1 --demo o.wav
fails "bad bits" "--bits wants 16, 24, 32 or float" --bits 12 --demo o.wav
fails "unknown extension" "cannot tell the format of o.mp3 from its name" --demo o.mp3
fails "no extension" "cannot tell the format of o from its name" --demo o
fails "bits FLAC cannot hold" "--bits float is not possible in FLAC \(it holds 16 or 24 bits\)" --bits float --demo o.flac
fails "bits for Ogg" "--bits is for the PCM formats" --bits 16 --demo o.ogg
fails "output folder missing" "cannot write missing/o.wav: No such file or directory" --demo missing/o.wav
mkdir "$fixtures/folder.wav"
fails "output is a folder" "cannot write $fixtures/folder.wav: Is a directory" --tail 0 --demo "$fixtures/folder.wav"
[ -z "$(ls -A "$fixtures/folder.wav")" ] && [ -z "$(ls -A "$fixtures" | grep '^\.')" ] && pass ||
  fail "output is a folder: something left in $fixtures"
fails "chunk of the wrong size" "$f/short.chunk is not a saved state \(100 bytes" --chunk "$f/short.chunk" --demo o.wav
fails "missing chunk" "cannot read $f/none.chunk: No such file or directory" --chunk "$f/none.chunk" --demo o.wav
fails "preset for another plug-in" "cannot load $f/foreign.fxp: it is for another plug-in \(fxID 'ABCD', this one is 'CWrv'\)" \
  --preset "$f/foreign.fxp" --demo o.wav
fails "program preset in the parameter form" "cannot load $f/params.fxp: a preset in the parameter form" --preset "$f/params.fxp" --demo o.wav
fails "bank preset in the parameter form" "cannot load $f/params.fxb: a preset in the parameter form" --preset "$f/params.fxb" --demo o.wav
fails "truncated bank" "cannot load $f/truncated.fxb: truncated: the header announces 440 bytes, the file has 200" \
  --preset "$f/truncated.fxb" --demo o.wav
fails "bank whose chunk size lies" "cannot load $f/badchunk.fxb: damaged: the chunk announces 256 bytes" --preset "$f/badchunk.fxb" --demo o.wav
fails "bank with a current program out of range" "cannot load $f/badprogram.fxb: damaged: current program 7 of a bank of 5" \
  --preset "$f/badprogram.fxb" --demo o.wav
fails "bank whose chunk the plug-in refuses" "cannot load $f/wrongsize.fxb: the plug-in refused its 56-byte bank chunk" \
  --preset "$f/wrongsize.fxb" --demo o.wav
fails "not a preset at all" "cannot load $f/garbage.wav: not a preset file" --preset "$f/garbage.wav" --demo o.wav
fails "a preset too large to be one" "$f/demo16.wav is too large for a saved state" --preset "$f/demo16.wav" --demo o.wav
fails "missing preset" "cannot read $f/none.fxp: No such file or directory" --preset "$f/none.fxp" --demo o.wav
fails "save-preset of another kind" "--save-preset wants a name ending in .fxp" --save-preset p.txt --demo o.wav
fails "a failing preset save leaves no audio" "cannot write missing/p.fxb: No such file or directory" \
  --save-preset missing/p.fxb --demo o.wav
fails "a failing chunk save leaves no audio or preset" "cannot write missing/b.chunk: No such file or directory" \
  --save-preset p.fxb --save-chunk missing/b.chunk --demo o.wav

# ---- Renders -------------------------------------------------------------------------------------
renders "default WAV is 32-bit float with a summary" \
  '^o\.wav: [0-9.]+ s, 44100 Hz stereo, 32-bit float WAV, peak [-+][0-9.]+ dBFS, 0 samples over full scale$' --tail 0 --demo o.wav
renders "over full scale kept in float" '32-bit float WAV, peak \+[0-9.]+ dBFS, [1-9][0-9]* samples over full scale$' \
  --program "on the edge" --tail 0 --demo o.wav
renders "clipped in 16 bits" '16-bit WAV, peak \+[0-9.]+ dBFS, [1-9][0-9]* samples over full scale \(clipped\)$' \
  --program 1 --bits 16 --tail 0 --demo o.wav
renders "24-bit FLAC by default" '^o\.flac: .*, 24-bit FLAC, ' --tail 0 --demo o.flac
renders "16-bit FLAC" ', 16-bit FLAC, ' --bits 16 --tail 0 --demo o.flac
renders "AIFF by .aif" ', 24-bit AIFF, ' --tail 0 --demo o.aif
renders "AIFF float by .AIFF" ', 32-bit float AIFF, ' --bits float --tail 0 --demo o.AIFF
renders "Ogg Vorbis" ', Ogg Vorbis, ' --tail 0 --demo o.ogg
renders "32-bit integer WAV" ', 32-bit WAV, ' --bits 32 --tail 0 --demo o.wav
renders "short names, long names, any case" '^o\.wav: ' --set micLVL=0.3 --set "mic level=0.4" --set "INPUT SELECTOR=1" \
  --set power=1 --set "Power Switch=1" --set delay=0 --tail 0 --demo o.wav
renders "truncated input: rendered with a warning naming the frames" \
  "^brickhut-render: warning: $f/truncated.wav ends before its header says: read 2500 of $frames frames$" "$f/truncated.wav" o.wav
for kind in flac aiff; do
  renders "truncated $kind: rendered with a warning naming the frames" \
    "^brickhut-render: warning: $f/truncated.$kind ends before its header says: read [0-9]+ of $frames frames$" \
    "$f/truncated.$kind" o.wav
done
renders "Dimed never dies away: stopped at the cap with one note" \
  '^brickhut-render: the echo had not died away 60 s after the input; stopped there' --program Dimed "$f/truncated.wav" o.wav
grep -qE '^o\.wav: 60\.06 s,' "$work/stderr" && pass || fail "Dimed renders the input and exactly 60 s of tail: $(cat "$work/stderr")"
[ "$(wc -l <"$work/stderr")" -eq 3 ] && pass || fail "Dimed: warning, note and summary, nothing more: $(cat "$work/stderr")"
renders "--tail sets the tail exactly" '^o\.wav: 2\.06 s,' --tail 2 "$f/truncated.wav" o.wav
renders "a dying echo ends by itself, well before the cap" '^o\.wav: [0-4]\.[0-9]+ s,' "$f/truncated.wav" o.wav
renders "a Mic program's settled constant ends the tail too" '^o\.wav: [0-4]\.[0-9]+ s,' --program 0 "$f/truncated.wav" o.wav
renders "a plain render" '^o\.wav: ' --tail 0 --demo o.wav
[ ! -s "$work/stdout" ] && pass || fail "a render prints nothing on stdout"
[ "$(wc -l <"$work/stderr")" -eq 1 ] && pass || fail "a render away from a terminal prints only its summary"
(cd "$out" && script -qec "'$render' --plugin '$plugin' --tail 0 --demo o.wav" /dev/null >"$work/tty") &&
  grep -q 'rendering [0-9.]* of [0-9.]* s' "$work/tty" && pass || fail "progress on a terminal: $(cat -v "$work/tty")"
[ -z "$(cd "$out" && ls -A | grep -v '^o\.wav$')" ] && pass || fail "a render leaves only its output: $(ls -A "$out")"
# The progress line is cleared before the warning, the note and the summary: none is glued to it.
(cd "$out" && script -qec "'$render' --plugin '$plugin' --program Dimed '$f/truncated.wav' o.wav" /dev/null >"$work/tty")
glued() { perl -0777 -ne 'while (/rendering [0-9.]+ (?:of [0-9.]+ s|s \(tail\))(?:\e\[K)?(.{0,4})/gs) {
    exit 0 unless $1 =~ /^\r(?:\e\[K|ren)/ } exit 1' "$1"; }
grep -q 'rendering [0-9.]* s (tail)' "$work/tty" && ! glued "$work/tty" &&
  grep -qa $'\r\e\[Kbrickhut-render: warning: ' "$work/tty" && grep -qa $'^brickhut-render: the echo had not died away' "$work/tty" &&
  grep -qa $'^o\.wav: 60\.06 s' "$work/tty" && pass || fail "messages glued to the progress line: $(cat -v "$work/tty" | tail -c 400)"
# The input ends after 0.06 s, before its header's 8 s: all that follows is counted as tail.
! grep -qa 'rendering [0-9.]* of ' "$work/tty" && pass || fail "a truncated input's tail counted as input: $(cat -v "$work/tty" | head -c 200)"

(cd "$out" && "$render" --plugin "$plugin" --program Dimed --set Depth=0 --list >"$work/list") &&
  grep -qx $'3\tDimed\tcurrent' "$work/list" && grep -qE $'^p1\tDelay\t10\.0\t1$' "$work/list" &&
  grep -qE $'^p3\tDepth\t0\.0\t0$' "$work/list" && [ "$(grep -c $'\tcurrent$' "$work/list")" -eq 1 ] &&
  pass || fail "--list shows the parameters of the chosen program and settings: $(cat "$work/list")"

(cd "$out" && "$render" --plugin "$plugin" --set Input=Line --set "power switch=off" --set Delay=0.51 --list >"$work/list") &&
  grep -qx $'p4\tInput\tLine\t1' "$work/list" && grep -qx $'p5\tPower\tOff\t0' "$work/list" &&
  grep -qx $'p1\tDelay\t5\.1\t0\.51' "$work/list" && pass || fail "the switches' words, and each value both ways: $(cat "$work/list")"
renders "switch words render as their numbers" '^o\.wav: ' --set Input=line --set Power=OFF --tail 0 --demo o.wav
cp "$out/o.wav" "$work/words.wav"
renders "switch numbers" '^o\.wav: ' --set Input=1 --set Power=0 --tail 0 --demo o.wav
cmp -s "$out/o.wav" "$work/words.wav" && pass || fail "Input=line Power=OFF renders what Input=1 Power=0 does"

# ---- GNU spellings: --name=value, --, -h, --version ----------------------------------------------
renders "--name=value spellings" '^o\.wav: 2\.06 s,' --program=3 --tail=2 --set=Delay=0.25 "$f/truncated.wav" o.wav
cp "$out/o.wav" "$work/attached.wav"
renders "the same with separate values" '^o\.wav: 2\.06 s,' --program 3 --tail 2 --set Delay=0.25 "$f/truncated.wav" o.wav
cmp -s "$out/o.wav" "$work/attached.wav" && pass || fail "--name=value renders what --name value does"
renders "-- ends the options: a name may start with -" '^-o\.wav: ' --tail 0 -- "$f/truncated.wav" -o.wav
for flag in --list --stereo --no-dither; do
  fails "a flag takes no value: $flag" "option $flag takes no value" $flag=yes
done
fails "an empty attached value" "--tail wants a number of seconds" --tail= --demo o.wav
for help in -h --help; do
  run "$help" && grep -q '^usage: brickhut-render \[options\] INPUT OUTPUT$' "$work/stdout" && [ ! -s "$work/stderr" ] &&
    pass || fail "$help prints the usage on stdout"
done
run --version && grep -qxE 'brickhut-render \(Brickhut Reverb\) [0-9]+\.[0-9]+\.[0-9]+' "$work/stdout" &&
  [ ! -s "$work/stderr" ] && pass || fail "--version: $(cat "$work/stdout" "$work/stderr")"

# ---- Presets: the layout byte by byte, and round trips -------------------------------------------
p=$f/p1.fxp b=$f/b3.fxb
[ "$(textat "$p" 0 4)" = CcnK ] && [ "$(u32at "$p" 4)" -eq $(( $(stat -c %s "$p") - 8 )) ] &&
  [ "$(textat "$p" 8 4)" = FPCh ] && [ "$(u32at "$p" 12)" -eq 1 ] && [ "$(textat "$p" 16 4)" = CWrv ] &&
  [ "$(u32at "$p" 20)" -ge 1 ] && [ "$(u32at "$p" 24)" -eq 6 ] && [ "$(u32at "$p" 56)" -eq 56 ] &&
  [ "$(stat -c %s "$p")" -eq 116 ] && pass || fail ".fxp header fields"
cmp -s <(textat "$p" 28 28) <(printf 'On The Edge'; head -c 17 /dev/zero) && pass || fail ".fxp program name, zero-padded"
cmp -s <(textat "$p" 60 56) <(textat "$f/bank1.chunk" 56 56) && pass || fail ".fxp chunk is the current program's record"
[ "$(textat "$b" 0 4)" = CcnK ] && [ "$(u32at "$b" 4)" -eq 432 ] && [ "$(textat "$b" 8 4)" = FBCh ] &&
  [ "$(u32at "$b" 12)" -eq 2 ] && [ "$(textat "$b" 16 4)" = CWrv ] && [ "$(u32at "$b" 24)" -eq 5 ] &&
  [ "$(u32at "$b" 28)" -eq 3 ] && [ "$(u32at "$b" 156)" -eq 280 ] && [ "$(stat -c %s "$b")" -eq 440 ] &&
  pass || fail ".fxb header fields"
cmp -s <(textat "$b" 32 124) <(head -c 124 /dev/zero) && pass || fail ".fxb reserved bytes are zero"
[ "$(textat "$b" 160 15)" = "Brickhut Reverb" ] && pass || fail ".fxb chunk is the bank, program 0 first"
renders "a bank saved with program 3 current renders program 3" '^o\.wav: ' --preset "$b" --tail 1 --demo o.wav
cmp -s "$out/o.wav" "$f/p3.wav" && pass || fail "bank round trip: not program 3's sound"
renders "a program preset brings its sound back" '^o\.wav: ' --preset "$p" --tail 1 --demo o.wav
cmp -s "$out/o.wav" "$f/p1.wav" && pass || fail "program round trip: not the saved sound"
renders "a loaded program saves the same file again" '^o\.wav: ' --preset "$p" --tail 0 --save-preset again.fxp --demo o.wav
cmp -s "$out/again.fxp" "$p" && pass || fail ".fxp round trip"
renders "a loaded bank saves the same file again" '^o\.wav: ' --preset "$b" --tail 0 --save-preset again.fxb --demo o.wav
cmp -s "$out/again.fxb" "$b" && pass || fail ".fxb round trip"
renders "a preset file's extension does not decide its kind" '^o\.wav: ' --preset "$f/b3.wav" --tail 1 --demo o.wav
cmp -s "$out/o.wav" "$f/p3.wav" && pass || fail "a bank named .wav loads as the bank"

# ---- A preset without a render: --save-preset (or --save-chunk) with no input and no output -------
saves() {  # saves WHAT FILE EXPECTED ARGS...: exit 0, only FILE written, and it is EXPECTED byte for byte
  local what=$1 file=$2 expected=$3; shift 3
  rm -rf "$out" && mkdir "$out"
  run "$@"
  local status=$?
  [ "$status" -eq 0 ] && [ "$(ls -A "$out")" = "$file" ] && cmp -s "$out/$file" "$expected" && [ ! -s "$work/stderr" ] &&
    pass || fail "$what (exit $status, stderr: $(cat "$work/stderr"), left: $(ls -A "$out"))"
}
saves "--set and --program saved as an .fxp, nothing rendered" x.fxp "$p" --program 1 --set Delay=0.25 --save-preset x.fxp
saves "--program saved as an .fxb" x.fxb "$b" --program 3 --save-preset x.fxb
saves "the raw bank saved without a render" x.chunk "$f/bank1.chunk" --program 1 --set Delay=0.25 --save-chunk x.chunk
saves "--list and --save-preset: listed and saved" x.fxb "$b" --program Dimed --list --save-preset x.fxb
grep -qE $'^3\tDimed(\t|$)' "$work/stdout" && pass || fail "--list --save-preset lists too: $(cat "$work/stdout")"
fails "a preset save that cannot be written" "cannot write missing/x.fxp: No such file or directory" --save-preset missing/x.fxp
fails "settings alone still need files" "give an output file" --set Delay=0.3

# ---- Presets with --program: an .fxp goes into the program named, an .fxb's program is picked ------
renders "an .fxp loads into the program --program names" '^o\.wav: ' --program 2 --preset "$p" --tail 1 --demo o.wav
cmp -s "$out/o.wav" "$f/p1.wav" && pass || fail "--program 2 --preset p1.fxp does not render the preset's sound"
(cd "$out" && "$render" --plugin "$plugin" --program 2 --preset "$p" --list >"$work/list") &&
  grep -qE $'^2\tOn The Edge(\t|$)' "$work/list" && grep -qE $'^0\tBrickhut Reverb(\t|$)' "$work/list" &&
  grep -qE $'^p1\tDelay\t2\.5(\t|$)' "$work/list" && pass ||
  fail "the .fxp lands in program 2 and nowhere else: $(cat "$work/list")"
renders "an .fxb's program picked by number" '^o\.wav: ' --preset "$f/edited.fxb" --program 1 --tail 1 --demo o.wav
cmp -s "$out/o.wav" "$f/p1.wav" && pass || fail "--preset edited.fxb --program 1 is not the bank's program 1"
renders "an .fxb's program picked by name" '^o\.wav: ' --program "on the edge" --preset "$f/edited.fxb" --tail 1 --demo o.wav
cmp -s "$out/o.wav" "$f/p1.wav" && pass || fail "--preset edited.fxb --program 'on the edge' is not the bank's program 1"
renders "a raw bank, and an .fxp into one of its programs" '^o\.wav: ' --chunk "$f/bank1.chunk" --preset "$p" --program 4 \
  --tail 1 --demo o.wav
cmp -s "$out/o.wav" "$f/p1.wav" && pass || fail "--chunk bank --preset p1.fxp --program 4 is not the preset's sound"
fails "a raw bank and a bank preset" "--chunk $f/bank1.chunk and --preset $b both give the whole bank: give one of them" \
  --chunk "$f/bank1.chunk" --preset "$b" --demo o.wav
fails "a raw program and a program preset" \
  "--chunk $f/program.chunk and --preset $p both give the current program's state: give one of them" \
  --chunk "$f/program.chunk" --preset "$p" --demo o.wav

# The raw chunks stay: a saved bank and the same render again from it.
renders "demo render with a saved raw bank" '^a\.wav: ' --program Dimed --set Delay=0.25 --rate 48000 --block 100 \
  --tail 0.5 --save-chunk bank.chunk --demo a.wav
[ "$(stat -c %s "$out/bank.chunk")" -eq 280 ] && cp "$out/a.wav" "$out/bank.chunk" "$fixtures/" && pass ||
  fail "raw bank size"
renders "render from the raw bank" '^b\.wav: ' --chunk "$f/bank.chunk" --program 3 --rate 48000 --block 100 --tail 0.5 --demo b.wav
cmp -s "$f/a.wav" "$out/b.wav" && pass || fail "render from the saved raw bank differs"

# An interrupted render leaves nothing behind either.
rm -rf "$out" && mkdir "$out"
(cd "$out" && exec "$render" --plugin "$plugin" --program Dimed --tail 3000 --save-preset p.fxb --demo o.wav 2>/dev/null) &
pid=$!
for _ in $(seq 1 50); do [ -n "$(ls -A "$out")" ] && break; sleep 0.02; done
kill -INT "$pid"
wait "$pid"
status=$?
[ "$status" -eq 130 ] && [ -z "$(ls -A "$out")" ] && pass || fail "interrupted render (exit $status, left: $(ls -A "$out"))"

# Streaming: a five-minute file renders in the memory of a five-second one (blocks in, blocks out).
peak_kb() { /usr/bin/time -f %M -o "$work/rss" "$render" --plugin "$plugin" "$@" 2>/dev/null && cat "$work/rss"; }
(cd "$out" && "$render" --plugin "$plugin" --program 2 --bits 16 --tail 300 --demo long.wav 2>/dev/null &&
  "$render" --plugin "$plugin" --program 2 --bits 16 --tail 0 "$f/truncated.wav" short.wav 2>/dev/null) ||
  fail "streaming fixtures"
short_kb=$(peak_kb --tail 5 "$out/short.wav" "$out/short-out.wav")
long_kb=$(peak_kb --tail 0 "$out/long.wav" "$out/long-out.wav")
[ -n "$short_kb" ] && [ -n "$long_kb" ] && [ "$long_kb" -le $((short_kb + 4096)) ] && pass ||
  fail "memory grows with the file: ${short_kb:-?} kB for 5 s, ${long_kb:-?} kB for 5 min"
rm -f "$out"/long*.wav

# ---- WAV files that sox, ffmpeg and libsndfile read without a word ------------------------------
here=$(cd "$(dirname "$0")" && pwd)
u16le() { od -An -tu2 --endian=little -j "$2" -N2 "$1" | tr -d ' '; }
u32le() { od -An -tu4 --endian=little -j "$2" -N4 "$1" | tr -d ' '; }
/usr/bin/python3 "$here/quantisation.py" make "$f/tone.wav" || fail "quiet tone fixture"
sox "$f/demo16.wav" "$f/mono.wav" remix 1 || fail "mono fixture"
take=$f/demo16.wav  # a stereo recording, eight seconds long
# read_back WHAT FILE: each reader takes FILE, succeeds and has nothing to say about it. (ffmpeg's
# command line notes that it guesses the channel layout of any WAV without a channel mask, the
# plainest 16-bit file included; -guess_layout_max 0 leaves the layout unguessed, not the reading.)
read_back() {
  local what=$1 file=$2 said
  said=$(sox "$file" -n 2>&1) && [ -z "$said" ] && pass || fail "$what: sox says: $said"
  said=$(ffmpeg -nostdin -hide_banner -v warning -guess_layout_max 0 -i "$file" -f null - 2>&1) && [ -z "$said" ] &&
    pass || fail "$what: ffmpeg says: $said"
  said=$(sndfile-info "$file" 2>&1) && ! grep -qiE '\*\*\*|should be|warn|error' <<<"$said" && pass ||
    fail "$what: libsndfile says: $said"
}
while IFS='|' read -r what args; do
  args=${args//TONE/$f/tone.wav}
  renders "$what WAV" '^o\.wav: ' ${args//TAKE/$take} o.wav
  read_back "$what WAV" "$out/o.wav"
done <<'EOF'
32-bit float stereo|--tail 0 TAKE
32-bit float mono|--tail 0.1 TONE
16-bit stereo|--bits 16 --tail 0 TAKE
24-bit mono|--bits 24 --tail 0.1 TONE
32-bit stereo|--bits 32 --tail 0 TAKE
EOF
renders "float WAV header" '^o\.wav: ' --tail 0 "$take" o.wav
w=$out/o.wav
[ "$(textat "$w" 12 4)" = "fmt " ] && [ "$(u32le "$w" 16)" -eq 18 ] && [ "$(u16le "$w" 20)" -eq 3 ] &&
  [ "$(u16le "$w" 36)" -eq 0 ] && [ "$(textat "$w" 38 4)" = fact ] && [ "$(u32le "$w" 42)" -eq 4 ] &&
  [ "$(u32le "$w" 46)" -eq $(( ($(stat -c %s "$w") - 58) / 8 )) ] && [ "$(textat "$w" 50 4)" = data ] &&
  [ "$(u32le "$w" 54)" -eq $(( $(stat -c %s "$w") - 58 )) ] && [ "$(u32le "$w" 4)" -eq $(( $(stat -c %s "$w") - 8 )) ] &&
  pass || fail "float WAV: fmt chunk of 18 bytes with cbSize 0, then a fact chunk with the frames"
# 24-bit mono with an odd number of frames: a pad byte after the data, counted by RIFF, not by data.
renders "24-bit WAV with an odd number of data bytes" '^o\.wav: ' --bits 24 --tail 0.10003 "$f/tone.wav" o.wav
[ "$(u32le "$w" 40)" -eq $((3 * 48511)) ] && [ "$(stat -c %s "$w")" -eq $((44 + 3 * 48511 + 1)) ] &&
  [ "$(u32le "$w" 4)" -eq $(( $(stat -c %s "$w") - 8 )) ] && [ "$(sox "$w" -n stat 2>&1 | grep -c WARN)" -eq 0 ] &&
  [ "$(sox "$w" -n stat 2>&1 | awk '/Samples read/ { print $3 }')" -eq 48511 ] && pass ||
  fail "24-bit WAV with an odd number of data bytes: no pad byte, or miscounted"

# ---- Dither at 16 bits: the rounding error of a quiet tone is a flat hiss ----------------------
# With the effect switched off the output is the input, rounded by the output format.
quantised() {  # quantised WHAT CASE ARGS...: a render of the quiet tone, its error within CASE's limits
  local what=$1 case=$2; shift 2
  renders "$what" '^o\.wav: ' --set power=0 --tail 0 "$@" "$f/tone.wav" o.wav
  /usr/bin/python3 "$here/quantisation.py" check "$case" "$f/tone.wav" "$out/o.wav" >"$work/measured" 2>&1 &&
    pass || fail "$what: $(cat "$work/measured")"
}
quantised "16 bits are dithered by default" dithered16 --bits 16
cp "$out/o.wav" "$f/dithered.wav"
quantised "--no-dither rounds plainly" undithered16 --bits 16 --no-dither
quantised "24 bits are rounded, not dithered" plain24 --bits 24
renders "the dither is the same every time" '^o\.wav: ' --set power=0 --tail 0 --bits 16 "$f/tone.wav" o.wav
cmp -s "$out/o.wav" "$f/dithered.wav" && pass || fail "two dithered renders differ"
for kind in flac aiff; do
  renders "16-bit $kind, dithered" '^o\.' --bits 16 --tail 0 "$take" "o.$kind" && cp "$out/o.$kind" "$f/dithered.$kind"
  renders "16-bit $kind, --no-dither" '^o\.' --bits 16 --tail 0 --no-dither "$take" "o.$kind"
  ! cmp -s "$out/o.$kind" "$f/dithered.$kind" && pass || fail "16-bit $kind is not dithered"
  renders "24-bit $kind" '^o\.' --bits 24 --tail 0 "$take" "o.$kind" && cp "$out/o.$kind" "$f/plain.$kind"
  renders "24-bit $kind, --no-dither" '^o\.' --bits 24 --tail 0 --no-dither "$take" "o.$kind"
  cmp -s "$out/o.$kind" "$f/plain.$kind" && pass || fail "24-bit $kind changes with --no-dither"
done

# ---- Mono in, mono out --------------------------------------------------------------------------
renders "a mono input gives a mono output" '^o\.wav: 8\.[0-9]+ s, 44100 Hz mono, 32-bit float WAV, ' \
  --program 4 --tail 0.5 "$f/mono.wav" o.wav
[ "$(u16le "$out/o.wav" 22)" -eq 1 ] && cp "$out/o.wav" "$f/mono-out.wav" && pass || fail "mono output: not one channel"
renders "--stereo gives a mono input two channels" '^o\.wav: 8\.[0-9]+ s, 44100 Hz stereo, ' \
  --stereo --program 4 --tail 0.5 "$f/mono.wav" o.wav
[ "$(u16le "$out/o.wav" 22)" -eq 2 ] && pass || fail "--stereo output: not two channels"
# The mono path is the left voice alone: the same samples as the stereo path's left channel.
/usr/bin/python3 -c 'import sys
m, s = (open(p, "rb").read()[58:] for p in sys.argv[1:])
sys.exit(m != b"".join(s[i:i + 4] for i in range(0, len(s), 8)))' "$f/mono-out.wav" "$out/o.wav" &&
  pass || fail "the mono output is not the left voice"
renders "a stereo input stays stereo" ', 44100 Hz stereo, ' --tail 0 "$f/demo16.wav" o.wav

# ---- A tail cut short fades out over its last 10 ms ---------------------------------------------
# faded CUT LONGER: CUT ends in silence after 441 frames of fade, and matches LONGER before them.
faded() {
  /usr/bin/python3 -c 'import struct, sys
cut, longer = (open(p, "rb").read()[58:] for p in sys.argv[1:])
fade = 441 * 8
last = struct.unpack("<2f", cut[-8:])
body_same = cut[:-fade] == longer[:len(cut) - fade]
before = max(abs(x) for x in struct.unpack("<%df" % (fade // 4), cut[-2 * fade:-fade]))
end = max(abs(x) for x in struct.unpack("<88f", cut[-44 * 8:]))
faded_out = last == (0.0, 0.0) and end <= 0.1 * before and not cut[-fade:] == longer[len(cut) - fade:len(cut)]
sys.exit(not (body_same and faded_out))' "$1" "$2"
}
renders "--tail: the longer render" '^o\.wav: ' --program Dimed --tail 1 "$f/truncated.wav" o.wav && cp "$out/o.wav" "$f/tail1.wav"
renders "--tail: the cut render" '^o\.wav: 0\.56 s,' --program Dimed --tail 0.5 "$f/truncated.wav" o.wav
faded "$out/o.wav" "$f/tail1.wav" && pass || fail "--tail does not fade out over the last 10 ms only"
renders "the cap fades out, and the note says so" \
  '^brickhut-render: the echo had not died away 60 s after the input; stopped there, fading out over the last 10 ms' \
  --program Dimed "$f/truncated.wav" o.wav && cp "$out/o.wav" "$f/capped.wav"
renders "the cap: a longer render" '^o\.wav: ' --program Dimed --tail 61 "$f/truncated.wav" o.wav
faded "$f/capped.wav" "$out/o.wav" && pass || fail "the cap does not fade out over the last 10 ms only"

# ---- Standard streams ---------------------------------------------------------------------------
renders "a file to compare with" '^o\.wav: ' --tail 0 "$take" o.wav && cp "$out/o.wav" "$f/plain.wav"
piped() {  # piped ARGS...: the tool's standard output through a pipe into $work/piped
  rm -rf "$out" && mkdir "$out"
  (cd "$out" && "$render" --plugin "$plugin" "$@" 2>"$work/stderr" | cat >"$work/piped")
}
piped --tail 0 --type wav "$take" -
grep -qE '^standard output: 8\.00 s, 44100 Hz stereo, 32-bit float WAV, ' "$work/stderr" && [ -z "$(ls -A "$out")" ] &&
  pass || fail "WAV to a pipe: $(cat "$work/stderr"), left: $(ls -A "$out")"
cmp -s <(tail -c +59 "$work/piped") <(tail -c +59 "$f/plain.wav") && [ "$(u32le "$work/piped" 54)" -eq 4294967295 ] &&
  pass || fail "WAV to a pipe: not the same audio, or a length it could not know"
(cd "$out" && "$render" --plugin "$plugin" --tail 0 - o.wav <"$work/piped" 2>"$work/stderr") &&
  [ "$(wc -l <"$work/stderr")" -eq 1 ] && grep -q '^o\.wav: 8\.00 s' "$work/stderr" && pass ||
  fail "a streamed WAV read back from standard input: $(cat "$work/stderr")"
renders "WAV to standard output as a file" '^standard output: ' --tail 0 --type wav "$take" -
cmp -s "$work/stdout" "$f/plain.wav" && [ -z "$(ls -A "$out")" ] && pass || fail "WAV to a file on standard output differs"
for kind in flac ogg; do
  piped --tail 0 --type $kind "$take" -
  grep -q '^standard output: 8\.00 s' "$work/stderr" && [ -z "$(ls -A "$out")" ] && pass || fail "$kind to a pipe: $(cat "$work/stderr")"
  cp "$work/piped" "$f/piped.$kind"
  # Nothing after the audio: libsndfile's FLAC header update, which needs a seek, is left out.
  said=$(sox "$f/piped.$kind" -n 2>&1) && [ -z "$said" ] && pass || fail "sox reads $kind from a pipe with: $said"
  renders "$kind from a pipe reads back" '^o\.wav: 8\.00 s' --tail 0 "$f/piped.$kind" o.wav
done
piped --tail 0 --type aiff "$take" -
[ ! -s "$work/piped" ] && grep -qx 'brickhut-render: cannot write 24-bit AIFF to a pipe .*' "$work/stderr" &&
  [ -z "$(ls -A "$out")" ] && pass || fail "AIFF to a pipe: $(cat "$work/stderr")"
renders "AIFF to standard output as a file" '^standard output: ' --tail 0 --type aiff "$take" - && cp "$work/stdout" "$f/stdout.aiff"
renders "AIFF to a file to compare with" '^o\.aiff: ' --tail 0 "$take" o.aiff
cmp -s "$f/stdout.aiff" "$out/o.aiff" && pass || fail "AIFF to a file on standard output differs"
piped --tail 0 --preset "$f/none.fxp" --type wav "$take" -
[ ! -s "$work/piped" ] && grep -q 'cannot read' "$work/stderr" && pass || fail "a failing render wrote to standard output"
fails "standard output needs a type" "standard output \(-\) has no name to tell the format by" --tail 0 "$take" -
fails "an unknown --type" "--type wants wav, flac, aiff or ogg, not 'mp3'" --type mp3 "$take" o.wav
renders "--type wins over the name" '^o\.wav: .*, 24-bit FLAC, ' --type flac --tail 0 "$take" o.wav
(cd "$out" && "$render" --plugin "$plugin" --tail 0 - o.wav <"$f/demo16.wav" 2>"$work/stderr") &&
  grep -q '^o\.wav: 8\.00 s' "$work/stderr" && pass || fail "input from standard input: $(cat "$work/stderr")"
(cd "$out" && "$render" --plugin "$plugin" --tail 0 --type wav "$take" - 2>/dev/null |
  "$render" --plugin "$plugin" --tail 0 - o.wav 2>"$work/stderr") && [ "$(wc -l <"$work/stderr")" -eq 1 ] &&
  grep -q '^o\.wav: 8\.00 s' "$work/stderr" && pass || fail "one render piped into another: $(cat "$work/stderr")"

# ---- An output lands where the name points, as the user may write it ----------------------------
# The rows run as the user running the tests and, when that is root (which may write anything),
# again as an unprivileged user.
landing() {  # landing WHO TOOL PLUGIN DIR [RUNNER...]
  local who=$1 tool=$2 plug=$3 dir=$4; shift 4
  local runner=("$@") left
  cp "$take" "$dir/in.wav" && chmod 644 "$dir/in.wav"
  go() { (cd "$dir/here" && "${runner[@]}" "$tool" --plugin "$plug" --bits 16 --tail 0 ../in.wav "$@" 2>"$dir/stderr"); }
  setup() {
    rm -rf "$dir/here" "$dir/there" && mkdir "$dir/here" "$dir/there"
    printf 'old' >"$dir/there/take.wav"
    [ ${#runner[@]} -eq 0 ] || chown -R nobody "$dir/here" "$dir/there"
  }
  setup && ln -s ../there/take.wav "$dir/here/link.wav"
  go link.wav && [ -L "$dir/here/link.wav" ] && [ "$(readlink "$dir/here/link.wav")" = ../there/take.wav ] &&
    [ "$(textat "$dir/there/take.wav" 0 4)" = RIFF ] && [ -z "$(ls -A "$dir/here" | grep -v '^link\.wav$')" ] &&
    [ -z "$(ls -A "$dir/there" | grep -v '^take\.wav$')" ] && pass ||
    fail "$who: a symlinked output replaces the file it points at ($(cat "$dir/stderr"))"
  setup && ln -s "$dir/there/new.wav" "$dir/here/link.wav"
  go link.wav && [ -L "$dir/here/link.wav" ] && [ "$(textat "$dir/there/new.wav" 0 4)" = RIFF ] && pass ||
    fail "$who: a symlink to a file not made yet makes it ($(cat "$dir/stderr"))"
  setup && chmod 640 "$dir/there/take.wav"
  go ../there/take.wav && [ "$(stat -c %a "$dir/there/take.wav")" = 640 ] && pass ||
    fail "$who: the replaced file keeps its mode (now $(stat -c %a "$dir/there/take.wav"))"
  setup && chmod 444 "$dir/there/take.wav"
  go ../there/take.wav
  local status=$?
  left=$(ls -A "$dir/there")
  if [ ${#runner[@]} -eq 0 ] && [ "$(id -u)" -eq 0 ]; then
    [ "$status" -eq 0 ] && [ "$(textat "$dir/there/take.wav" 0 4)" = RIFF ] &&
      [ "$(stat -c %a "$dir/there/take.wav")" = 444 ] && [ "$left" = take.wav ] && pass ||
      fail "$who: root writes a read-only file and keeps its mode ($(cat "$dir/stderr"))"
  else
    [ "$status" -eq 1 ] && grep -qx 'brickhut-render: cannot write ../there/take.wav: Permission denied' "$dir/stderr" &&
      [ "$(cat "$dir/there/take.wav")" = old ] && [ "$left" = take.wav ] && pass ||
      fail "$who: a read-only file is refused, with the reason (exit $status, $(cat "$dir/stderr"), left: $left)"
  fi
}
landing "as $(id -un)" "$render" "$plugin" "$work"
if [ "$(id -u)" -eq 0 ]; then
  if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    # The unprivileged user reaches only a world-readable copy of the binaries.
    shared=$(mktemp -d)
    chmod 755 "$shared" && cp "$render" "$plugin" "$shared/" && chmod 755 "$shared"/*
    landing "as nobody" "$shared/$(basename "$render")" "$shared/$(basename "$plugin")" "$shared" \
      setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups --
    rm -rf "$shared"
  else
    echo "note: cannot drop to an unprivileged user here: the rows on permissions ran as root only"
  fi
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
