#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

# build.sh DIR [cmake options...]: configures (once) and builds Mixtrel in DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
# MIXTREL_JOBS caps the parallel jobs (a machine shared with other builds); default all cores.
jobs=${MIXTREL_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j "$jobs"
