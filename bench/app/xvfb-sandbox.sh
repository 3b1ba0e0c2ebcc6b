# Sourced by the benchmark scripts that run programs under Xvfb: a sandbox
# HOME and XDG folders of their own, and a 1600×1000 screen on `display`.
# Sets sandbox; on exit stops editor_pid (when a script set it) and the
# server, and removes the sandbox.
sandbox=$(mktemp -d)
xvfb_pid=""
editor_pid=""
finish() {
  [ -n "$editor_pid" ] && kill "$editor_pid" 2> /dev/null && wait "$editor_pid" 2> /dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null || true
  rm -rf "$sandbox"
}
trap finish EXIT
mkdir -p "$sandbox/data" "$sandbox/config" "$sandbox/runtime"
chmod 700 "$sandbox/runtime"
export HOME="$sandbox" XDG_DATA_HOME="$sandbox/data" XDG_CONFIG_HOME="$sandbox/config" XDG_RUNTIME_DIR="$sandbox/runtime"
export DISPLAY="$display" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp > "$sandbox/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
