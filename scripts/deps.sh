#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

# Installs the Debian packages Mixtrel needs to build, run and test, when they are missing.
# As root it runs apt-get itself, otherwise through sudo when that works without a prompt
# in a terminal; failing both it prints the exact command and exits non-zero.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-tools-dev qt6-tools-dev-tools libqt6uitools6 qt6-l10n-tools
  qt6-translations-l10n  # Qt's own catalogues: each language pack carries its language's (build time only)
  libmpg123-dev libpulse-dev libsamplerate0-dev
  zlib1g-dev  # zlib: inflates compressed ID3v2 frames (the library reads and edits the tags itself)
  python3-mutagen  # the tag tests read the written tags back with an independent reader
  eyed3 id3v2  # the tag tests make fixtures with other taggers, as real collections hold them
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  lame twolame sox mpg123 pulseaudio pulseaudio-utils xvfb xauth xdotool imagemagick
  x11-utils  # xev: the start-up and scan benchmarks time windows mapped and gone on the display
  python3 fonts-dejavu-core fonts-liberation
  libsndfile1-dev flac  # recording the mix (FLAC/WAV writer); flac decodes recordings in the tests
  poppler-utils  # pdftotext: the printing test reads the printed song list back
  librubberband-dev  # Rubber Band R3: the decks' key lock stretches the tempo and keeps the key
  libebur128-dev  # EBU R128 loudness, loudness range and true peak of every song (the analysis)
  libsqlite3-dev  # the song-analysis store, Data/Analysis.db
  ffmpeg  # the loudness tests check the store and the recordings with ffmpeg's ebur128 meter
  libqm-dsp-dev  # the Queen Mary onset detection and beat tracker: every song's tempo and beat grid
  libaubio-dev   # aubio's beat tracker, the other candidate in the trackers' comparison (bench/analysis, build time only)
  libdbus-1-dev   # real-time scheduling of the audio threads through rtkit (libpulse already uses libdbus)
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  "${cmd[@]}"
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo DEBIAN_FRONTEND=noninteractive apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive "${cmd[@]}"
elif command -v sudo >/dev/null && [ -t 0 ]; then
  sudo apt-get update -qq
  sudo "${cmd[@]}"
else
  echo "Mixtrel needs these Debian packages; install them as root with:" >&2
  echo "  apt-get update && ${cmd[*]}" >&2
  exit 1
fi
