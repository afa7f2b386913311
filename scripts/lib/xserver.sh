# Kestrum - process viewer and task manager.
# Sourced by the scripts that need a private X server: start_private_x starts Xvfb on a free
# display (and openbox unless told not to), exports DISPLAY, and remembers the pids;
# stop_private_x ends exactly what it started.

kes_x_pids=()

# start_private_x [--no-wm]
start_private_x() {
  local n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  kes_x_pids+=($!)
  export DISPLAY=":$n"
  local i
  for i in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! xdpyinfo >/dev/null 2>&1; then
    echo "could not start Xvfb on $DISPLAY" >&2
    return 1
  fi
  if [ "${1:-}" != "--no-wm" ]; then
    openbox >/dev/null 2>&1 &
    kes_x_pids+=($!)
    sleep 0.5
  fi
}

stop_private_x() {
  local p
  for p in "${kes_x_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${kes_x_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  kes_x_pids=()
}

# wait_for_window TITLE-PREFIX [SECONDS]: true once a window whose name starts so is mapped.
wait_for_window() {
  local title=$1 seconds=${2:-20} i
  for i in $(seq $((seconds * 10))); do
    if xwininfo -root -tree 2>/dev/null | grep -q "\"$title"; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}
