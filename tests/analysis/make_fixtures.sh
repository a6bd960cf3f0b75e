#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2027 Mixtrel developers

# Makes the MP3 files the analysis tests measure: songs mastered at loudness levels from
# about -30 to -8 LUFS (pink noise, tones and a music-like mix), a fade-out, a hard ending,
# a song framed by rumble, a mono song and a quiet song with loud peaks. sox runs with -R
# (repeatable), so every build makes the same bytes. Usage: make_fixtures.sh OUTPUT_FOLDER
set -eu
out=$1
mkdir -p "$out"
cd "$out"

mp3() {  # name: name.wav to name.mp3
  lame --quiet -b 192 "$1.wav" "$1.mp3"
  rm -f "$1.wav"
}

# Pink noise at four levels (about -30, -23, -18 and -14 LUFS), 20 s each.
for gain in 19 12 7 3; do
  sox -q -R -n -r 44100 -c 2 -b 16 "pink$gain.wav" synth 20 pinknoise gain "-$gain"
  mp3 "pink$gain"
done
# Two tones, a quiet and a loud one.
sox -q -R -n -r 44100 -c 2 -b 16 tone_quiet.wav synth 15 sine 1000 gain -26
mp3 tone_quiet
sox -q -R -n -r 44100 -c 2 -b 16 tone_loud.wav synth 15 sine 220 sine 330 gain -8
mp3 tone_loud
# Music-like: a beat of noise bursts over a chord, squashed loud (about -8 LUFS).
sox -V1 -q -R -n -r 44100 -c 2 -b 16 music_loud.wav synth 20 pinknoise synth 20 sine amod 2 \
  synth 20 sine mix 110 synth 20 sine mix 165 gain -8 compand 0.01,0.1 -60,-60,-30,-8,0,-4 2 -3 gain -n -4
mp3 music_loud
# A long fade-out: 30 s of sound falling in 5 s to a quiet tail (-36 dB) that lingers for
# 15 s more before its last sound.
sox -q -R -n -r 44100 -c 2 -b 16 fade_body.wav synth 35 pinknoise gain -12 fade t 0 35 5
sox -q -R -n -r 44100 -c 2 -b 16 fade_tail.wav synth 18 pinknoise gain -36 fade t 0 18 18 pad 32 0
sox -q -m -v 1 fade_body.wav -v 1 fade_tail.wav fade.wav
rm -f fade_body.wav fade_tail.wav
mp3 fade
# A hard ending: 30 s of sound, then half a second of silence.
sox -q -R -n -r 44100 -c 2 -b 16 hard.wav synth 30 pinknoise gain -12 pad 0 0.5
mp3 hard
# Rumble (20 Hz at -45 dBFS) for 3 s before and after 10 s of sound.
sox -q -R -n -r 44100 -c 2 -b 16 rumble_part.wav synth 3 sine 20 gain -45
sox -q -R -n -r 44100 -c 2 -b 16 music_part.wav synth 10 pinknoise gain -15
sox -q rumble_part.wav music_part.wav rumble_part.wav rumble.wav
rm -f rumble_part.wav music_part.wav
mp3 rumble
# Mono.
sox -q -R -n -r 44100 -c 1 -b 16 mono.wav synth 15 pinknoise gain -18
lame --quiet -m m -b 96 mono.wav mono.mp3
rm -f mono.wav
# Quiet with loud peaks: a soft tone and a click every second near full scale, so the
# true-peak limit holds its gain down.
sox -q -R -n -r 44100 -c 2 -b 16 soft.wav synth 15 sine 440 gain -36
sox -q -R -n -r 44100 -c 2 -b 16 click.wav synth 0.002 square 500 gain -1.5 pad 0 0.998 repeat 14
sox -q -m soft.wav click.wav peaky.wav
rm -f soft.wav click.wav
mp3 peaky
# A kick drum at 124 BPM for 30 s: a 60 Hz thump of 60 ms on every beat from 0 s.
sox -q -R -n -r 44100 -c 2 -b 16 beat124.wav synth 0.06 sine 60 gain -3 fade 0 0.06 0.05 pad 0 0.42387097 repeat 61
mp3 beat124
touch stamp
