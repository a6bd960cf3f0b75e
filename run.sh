#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

# Installs what is missing, builds Mixtrel and starts it in $MIXTREL_HOME (default ~/Mixtrel).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found; start Mixtrel under a virtual one with: xvfb-run -a $0" >&2
  exit 2
fi
home=${MIXTREL_HOME:-$HOME/Mixtrel}
mkdir -p "$home"
cd "$home"
exec "$root/build/mixtrel"
