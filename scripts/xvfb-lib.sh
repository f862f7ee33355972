# Sourced by the run and test scripts: starts an Xvfb on a free display number
# (unless told to use the current display) and stops it on exit.
start_xvfb() {
  local n=${TESSALOOM_XVFB_FIRST:-90}
  while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
  Xvfb ":${n}" -screen 0 1920x1080x24 +extension GLX -nolisten tcp >/tmp/tessaloom-xvfb-${n}.log 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":${n}"
  trap 'kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null' EXIT
  for _ in $(seq 1 100); do
    if xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 || [ -e "/tmp/.X11-unix/X${n}" ]; then
      sleep 0.2
      return 0
    fi
    sleep 0.1
  done
  echo "could not start Xvfb on $DISPLAY (see /tmp/tessaloom-xvfb-${n}.log)" >&2
  return 1
}
