#!/usr/bin/env bash
# render_cli.sh RENDER PLUGIN: the render tool's promises, through its command line.
# Each error case must print one line on stderr, exit non-zero and leave no output file behind.
set -uo pipefail
render=$1 plugin=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
pass() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAILED: $*"; }

expect_error() {
  local what=$1; shift
  local out="$work/out.wav"
  rm -f "$out" "$out.part"
  "$render" "$@" 2>"$work/stderr" >/dev/null
  local status=$?
  local lines
  lines=$(wc -l <"$work/stderr")
  if [ "$status" -ne 0 ] && [ "$lines" -eq 1 ] && grep -q '^brickhut-render: ' "$work/stderr" &&
      [ ! -e "$out" ] && [ ! -e "$out.part" ]; then
    pass
  else
    fail "$what (exit $status, $lines stderr lines: $(cat "$work/stderr"))"
  fi
}

out="$work/out.wav"
expect_error "unknown option" --plugin "$plugin" --frobnicate "$out"
expect_error "unknown parameter" --plugin "$plugin" --set Wobble=0.5 "$out"
expect_error "bad parameter value" --plugin "$plugin" --set Delay=lots "$out"
expect_error "unknown program" --plugin "$plugin" --program "No Such Program" "$out"
expect_error "program out of range" --plugin "$plugin" --program 5 "$out"
expect_error "missing input" --plugin "$plugin" "$work/missing.wav" "$out"
printf 'not a wave file' >"$work/garbage.wav"
expect_error "unreadable input" --plugin "$plugin" "$work/garbage.wav" "$out"
expect_error "plug-in that does not load" --plugin "$work/missing.so" "$out"
cp "$work/garbage.wav" "$work/fake.so"
expect_error "file that is no plug-in" --plugin "$work/fake.so" "$out"
expect_error "bad rate" --plugin "$plugin" --rate 0 "$out"
expect_error "bad block" --plugin "$plugin" --block -3 "$out"
head -c 100 /dev/zero >"$work/short.chunk"
expect_error "chunk of the wrong size" --plugin "$plugin" --chunk "$work/short.chunk" "$out"
expect_error "missing chunk" --plugin "$plugin" --chunk "$work/none.chunk" "$out"
expect_error "no output named" --plugin "$plugin"

# A demo render, a saved bank, and the same render again from that bank (the bank holds the
# programs, not which one was current): identical files.
if "$render" --plugin "$plugin" --program Dimed --set Delay=0.25 --rate 48000 --block 100 \
    --save-chunk "$work/bank.chunk" "$work/a.wav" 2>"$work/stderr" &&
    [ "$(stat -c %s "$work/bank.chunk")" -eq 280 ] && [ -s "$work/a.wav" ]; then
  pass
else
  fail "demo render with a saved bank: $(cat "$work/stderr")"
fi
if "$render" --plugin "$plugin" --chunk "$work/bank.chunk" --program 3 --rate 48000 --block 100 \
    "$work/b.wav" &&
    cmp -s "$work/a.wav" "$work/b.wav"; then
  pass
else
  fail "render from the saved bank differs"
fi
# A file through the tool: the demo rendered above goes in again and comes out longer by the tail.
if "$render" --plugin "$plugin" "$work/a.wav" "$work/c.wav" &&
    [ "$(stat -c %s "$work/c.wav")" -gt "$(stat -c %s "$work/a.wav")" ]; then
  pass
else
  fail "file render"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
