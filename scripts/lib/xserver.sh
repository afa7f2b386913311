# SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
# Sourced by the scripts that need a private X server. start_private_x starts Xvfb on a display
# it picks itself (-displayfd), and openbox unless told not to, exports DISPLAY and remembers
# the pids; stop_private_x ends exactly what it started.

kes_x_pids=()

# start_private_x [--no-wm]
start_private_x() {
  local numfile i
  numfile=$(mktemp)
  # -noreset: without it the server resets whenever its last client leaves, and a client that
  # connects during the reset fails.
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1600x1000x24 3>"$numfile" >/dev/null 2>&1 &
  kes_x_pids+=($!)
  for i in $(seq 100); do [ -s "$numfile" ] && break; sleep 0.1; done
  DISPLAY=":$(head -n1 "$numfile")"
  rm -f "$numfile"
  if [ "$DISPLAY" = ":" ]; then
    echo "could not start Xvfb" >&2
    return 1
  fi
  export DISPLAY
  if [ "${1:-}" != "--no-wm" ]; then
    openbox >/dev/null 2>&1 &
    kes_x_pids+=($!)
    for i in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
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
