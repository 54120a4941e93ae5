# Sourced by the scripts: makes sure DISPLAY names a running X server,
# starting a virtual one (Xvfb) when there is none. Sets KORRIN_XVFB_PID
# when it started one.
korrin_ensure_display() {
  KORRIN_XVFB_PID=
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local n=91
  while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
  Xvfb ":${n}" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  KORRIN_XVFB_PID=$!
  export DISPLAY=":${n}"
  for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "could not start a virtual display" >&2
  return 1
}
