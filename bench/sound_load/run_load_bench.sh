#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

# Four decks on a private PulseAudio server at the default queue setting with every core
# busy (a busy loop per core) and a second program making decks; the main sink is
# recorded and searched for gaps after the first 10 s.
# Usage: run_load_bench.sh BENCH_BINARY [SECONDS]   (MXL_LOAD_BENCH_KEEP=DIR keeps the logs;
# MXL_LOAD_BENCH_FIXED_MS=40 runs the baseline with the queue fixed at that length;
# MXL_LOAD_BENCH_KEYLOCK=1 plays the four decks with key lock at +-8 %; MXL_LOAD_BENCH_SOAK=1
# adds no load of its own: the decks alone on a machine as it is)
set -u
BENCH=$1
SECONDS_TO_PLAY=${2:-300}
. "$(dirname "$0")/../../tests/e2e/audio/private_pulse.sh"
LOOPS=()
cleanup() {
  kill ${REC:-} ${CHURN:-} "${LOOPS[@]}" 2>/dev/null
  for pid in ${REC:-} ${CHURN:-} "${LOOPS[@]}"; do wait "$pid" 2>/dev/null; done
  stop_private_pulse
}
trap cleanup EXIT
unset MXL_PULSE_LATENCY_MS
[ -n "${MXL_LOAD_BENCH_FIXED_MS:-}" ] && export MXL_PULSE_LATENCY_MS=$MXL_LOAD_BENCH_FIXED_MS
echo "queue: ${MXL_PULSE_LATENCY_MS:-adaptive from 40 ms}"
export MXL_SOUND=pulse
start_private_pulse || exit 1
files=()
for f in 330 440 550 660; do
  sox -n -r 44100 -c 2 -b 16 "$PULSE_DIR/$f.wav" synth $((SECONDS_TO_PLAY + 30)) sine $f vol 0.5 || exit 1
  lame --quiet -b 128 "$PULSE_DIR/$f.wav" "$PULSE_DIR/$f.mp3" && rm "$PULSE_DIR/$f.wav" || exit 1
  files+=("$PULSE_DIR/$f.mp3")
done
if [ -n "${MXL_LOAD_BENCH_SOAK:-}" ]; then
  echo "load: none of its own (a soak); load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  : > "$PULSE_DIR/churn.log"
else
  echo "load: $(nproc) busy loops, a second program making decks; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  for _ in $(seq 1 "$(nproc)"); do
    sh -c 'while :; do :; done' &
    LOOPS+=($!)
  done
  "$BENCH" churn $((SECONDS_TO_PLAY + 15)) "${files[0]}" > "$PULSE_DIR/churn.log" 2>&1 &
  CHURN=$!
fi
parec --latency-msec=50 -d mixtrel_e2e_1.monitor --raw --format=s16le --rate=44100 --channels=2 "$PULSE_DIR/main.raw" &
REC=$!
sleep 0.5
"$BENCH" play "$SECONDS_TO_PLAY" "${files[@]}" 2>&1
status=$?
kill "$REC"; wait "$REC" 2>/dev/null; REC=
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
cat "$PULSE_DIR/churn.log"
# The recording starts before the decks: skip their start and the first 10 s.
"$BENCH" gaps "$PULSE_DIR/main.raw" 11
gaps_status=$?
[ -n "${MXL_LOAD_BENCH_KEEP:-}" ] && cp "$PULSE_DIR"/*.log "$MXL_LOAD_BENCH_KEEP"/ 2>/dev/null
# 1 when a goal was missed (latency or gaps), any other failure's code first.
[ "$status" -gt 1 ] && exit "$status"
[ "$gaps_status" -gt 1 ] && exit "$gaps_status"
[ "$status" -eq 0 ] && [ "$gaps_status" -eq 0 ] && exit 0
exit 1
