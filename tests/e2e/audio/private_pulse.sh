# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

# Sourced by the end-to-end audio test and the sound benchmark: a private PulseAudio
# server with two null sinks ("mixtrel_e2e_1", "mixtrel_e2e_2") on a private socket in a
# temporary folder. start_private_pulse sets PULSE_SERVER and friends; stop_private_pulse
# ends the server it started (by its process id) and removes the folder.
start_private_pulse() {
  PULSE_DIR=$(mktemp -d /tmp/mixtrel-pulse-XXXXXX)
  export HOME="$PULSE_DIR" XDG_RUNTIME_DIR="$PULSE_DIR/run" PULSE_RUNTIME_PATH="$PULSE_DIR/run"
  export PULSE_STATE_PATH="$PULSE_DIR/state" PULSE_CONFIG_PATH="$PULSE_DIR/config"
  mkdir -p "$PULSE_DIR/run" "$PULSE_DIR/state" "$PULSE_DIR/config"
  chmod 700 "$PULSE_DIR/run"
  cat > "$PULSE_DIR/server.pa" <<PA
load-module module-native-protocol-unix socket=$PULSE_DIR/native auth-anonymous=1
load-module module-null-sink sink_name=mixtrel_e2e_1 sink_properties=device.description=Mixtrel-E2E-1
load-module module-null-sink sink_name=mixtrel_e2e_2 sink_properties=device.description=Mixtrel-E2E-2
set-default-sink mixtrel_e2e_1
PA
  export PULSE_SERVER="unix:$PULSE_DIR/native"
  run_private_pulse server.log && return 0
  echo "private PulseAudio server did not start:" >&2
  cat "$PULSE_DIR/server.log" >&2
  return 1
}

# The server of $PULSE_DIR/server.pa in the background (PULSE_PID), logging into LOG in
# that folder; returns once it answers (10 s at most).
run_private_pulse() {
  pulseaudio -n --daemonize=no --realtime=true --high-priority=true --exit-idle-time=-1 --system=false --disallow-exit \
    --use-pid-file=false --log-target=file:"$PULSE_DIR/$1" -F "$PULSE_DIR/server.pa" &
  PULSE_PID=$!
  for _ in $(seq 1 100); do
    if pactl info >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

stop_private_pulse() {
  if [ -n "${PULSE_PID:-}" ]; then
    kill "$PULSE_PID" 2>/dev/null
    wait "$PULSE_PID" 2>/dev/null
    PULSE_PID=
  fi
  [ -n "${PULSE_DIR:-}" ] && rm -rf "$PULSE_DIR"
}

# The same server again after it was killed: the same socket, sinks and default sink.
restart_private_pulse() { run_private_pulse server-again.log; }
