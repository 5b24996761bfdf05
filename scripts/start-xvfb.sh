# Sourced: starts a private Xvfb on the first free display number and exports DISPLAY and XVFB_PID.
for n in $(seq 90 140); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
  done
  if kill -0 "$XVFB_PID" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
    export DISPLAY=":$n" XVFB_PID
    break
  fi
  unset XVFB_PID
done
if [ -z "${XVFB_PID:-}" ]; then echo "start-xvfb: no X display could be started" >&2; return 1; fi
