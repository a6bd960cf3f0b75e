#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

# End to end: a deck engine plays a tone MP3 on two sinks of a private PulseAudio
# server, both monitors are recorded with parec and analysed.
# Usage: run_audio_e2e.sh PLAYER_BINARY
set -u
PLAYER=$1
. "$(dirname "$0")/private_pulse.sh"
trap 'kill ${REC1:-} ${REC2:-} 2>/dev/null; stop_private_pulse' EXIT
start_private_pulse || exit 1
sox -n -r 44100 -c 2 -b 16 "$PULSE_DIR/tone.wav" synth 30 sine 997 vol 0.5 || exit 1
lame --quiet -b 192 "$PULSE_DIR/tone.wav" "$PULSE_DIR/tone.mp3" || exit 1
parec --latency-msec=50 -d mixtrel_e2e_1.monitor --format=s16le --rate=44100 --channels=2 --raw "$PULSE_DIR/sink1.raw" &
REC1=$!
parec --latency-msec=50 -d mixtrel_e2e_2.monitor --format=s16le --rate=44100 --channels=2 --raw "$PULSE_DIR/sink2.raw" &
REC2=$!
# parec is recording once both files grow (the monitors deliver silence meanwhile).
for _ in $(seq 1 100); do
  [ "$(stat -c %s "$PULSE_DIR/sink1.raw" 2>/dev/null || echo 0)" -gt 20000 ] &&
    [ "$(stat -c %s "$PULSE_DIR/sink2.raw" 2>/dev/null || echo 0)" -gt 20000 ] && break
  sleep 0.1
done
"$PLAYER" play "$PULSE_DIR/tone.mp3" || { echo "player failed" >&2; exit 1; }
sleep 1
kill "$REC1" "$REC2"; wait "$REC1" "$REC2" 2>/dev/null
REC1= REC2=
[ -n "${MXL_E2E_KEEP:-}" ] && cp "$PULSE_DIR"/sink*.raw "$MXL_E2E_KEEP"/
status=0
"$PLAYER" analyse "$PULSE_DIR/sink1.raw" -6 || status=1
"$PLAYER" analyse "$PULSE_DIR/sink2.raw" 0 || status=1
exit $status
