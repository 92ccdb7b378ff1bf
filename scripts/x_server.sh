# Sourced by the test scripts: start_x_server starts an X server of the caller's own (Xvfb) on
# the first display number that no X server uses, waits until it takes connections, exports
# DISPLAY and sets xvfb_pid, which the caller stops by that process id when it ends.
start_x_server() {
  local display=90
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
  done
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
  done
  export DISPLAY=":$display"
}
