#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

# Makes the deck tests' MP3 files: a 2-second stereo tone, a 1-second one and 12 s of
# VBR without a header.
# Usage: make_fixtures.sh OUTPUT_FOLDER
set -eu
out=$1
mkdir -p "$out"
cd "$out"
sox -q -R -n -r 44100 -c 2 -b 16 tone.wav synth 2 sine 440 gain -3
lame --quiet -b 128 tone.wav tone.mp3
sox -q -R -n -r 44100 -c 2 -b 16 short.wav synth 1 sine 660 gain -3
lame --quiet -b 128 short.wav short.mp3
# 12 s of VBR without a Xing header, and mpg123's decoding of it (its exact length).
sox -q -R -n -r 44100 -c 2 -b 16 vbr12.wav synth 12 pinknoise synth 12 sine amod 1.5 gain -6
lame --quiet -t -V 2 vbr12.wav vbr12.mp3
mpg123 -q -e s16 -w vbr12.ref.wav vbr12.mp3
rm -f vbr12.wav
printf "%020000d" 0 > noise.mp3  # opens, but holds no MPEG frame
rm -f tone.wav short.wav
touch stamp
