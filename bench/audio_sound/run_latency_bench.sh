#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

# The sound layer's latency benchmark on a private PulseAudio server (default queue).
# Usage: run_latency_bench.sh BENCH_BINARY
set -u
. "$(dirname "$0")/../../tests/e2e/audio/private_pulse.sh"
trap stop_private_pulse EXIT
start_private_pulse || exit 1
"$1" latency
