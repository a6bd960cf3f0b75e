#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

# A sound server restart under two playing decks (RestartStress.cpp): the program kills
# the server, this script starts it again once it is gone.
# Usage: run_restart_stress.sh STRESS_BINARY
set -u
. "$(dirname "$0")/../audio/private_pulse.sh"
trap 'kill ${STRESS:-} 2>/dev/null; stop_private_pulse' EXIT
start_private_pulse || exit 1
sox -n -r 44100 -c 2 -b 16 "$PULSE_DIR/tone.wav" synth 30 sine 440 vol 0.5 || exit 1
lame --quiet -b 128 "$PULSE_DIR/tone.wav" "$PULSE_DIR/tone.mp3" || exit 1
"$1" "$PULSE_PID" "$PULSE_DIR/tone.mp3" &
STRESS=$!
while kill -0 "$PULSE_PID" 2>/dev/null; do
  kill -0 "$STRESS" 2>/dev/null || { wait "$STRESS"; exit $?; }   # ended before the restart: its status
  sleep 0.05
done
wait "$PULSE_PID" 2>/dev/null
sleep 1.5
restart_private_pulse || { echo "the server did not start again" >&2; exit 1; }
wait "$STRESS"
status=$?
STRESS=
exit $status
