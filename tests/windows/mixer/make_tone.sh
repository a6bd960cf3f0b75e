#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

# Makes the mixer tests' song: a 3-second stereo 440 Hz tone MP3.
# Usage: make_tone.sh OUTPUT_FOLDER
set -eu
mkdir -p "$1"
cd "$1"
sox -q -R -n -r 44100 -c 2 -b 16 tone.wav synth 3 sine 440 gain -6
lame --quiet -b 128 tone.wav tone.mp3
rm -f tone.wav
