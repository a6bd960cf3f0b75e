#!/bin/sh
# Makes the deck tests' MP3 files: a 2-second stereo tone and a 1-second one.
# Usage: make_fixtures.sh OUTPUT_FOLDER
set -eu
out=$1
mkdir -p "$out"
cd "$out"
sox -q -n -r 44100 -c 2 -b 16 tone.wav synth 2 sine 440 gain -3
lame --quiet -b 128 tone.wav tone.mp3
sox -q -n -r 44100 -c 2 -b 16 short.wav synth 1 sine 660 gain -3
lame --quiet -b 128 short.wav short.mp3
printf "%020000d" 0 > noise.mp3  # opens, but holds no MPEG frame
rm -f tone.wav short.wav
touch stamp
