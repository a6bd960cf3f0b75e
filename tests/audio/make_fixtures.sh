#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

# Makes the small MP3 files the audio engine tests decode, and mpg123's own decoding of
# each (WAV) as the reference. Usage: make_fixtures.sh OUTPUT_FOLDER
# sox runs with -R (repeatable): every build makes the same bytes, so no outcome depends on
# the random dither sox would otherwise add.
set -eu
out=$1
mkdir -p "$out"
cd "$out"

tone() {  # name rate channels seconds
  if [ "$3" = 1 ]; then
    sox -q -R -n -r "$2" -c 1 -b 16 "$1.wav" synth "$4" sine 440 gain -3
  else
    sox -q -R -n -r "$2" -c 2 -b 16 "$1.wav" synth "$4" sine 440 sine 660 gain -3
  fi
}

tone stereo44 44100 2 3
lame --quiet -b 128 stereo44.wav stereo44.mp3
tone mono44 44100 1 2
lame --quiet -m m -b 64 mono44.wav mono44.mp3
lame --quiet -m m -b 64 --id3v2-only --tt "Tagged mono" --ta "Mixtrel tests" mono44.wav mono44tag.mp3
tone mpeg2 22050 2 2
lame --quiet -b 64 mpeg2.wav mpeg2_22k.mp3
tone mono22 22050 1 2
lame --quiet -m m -b 32 mono22.wav mono22k.mp3
tone mpeg25 8000 1 2
lame --quiet -b 16 mpeg25.wav mpeg25_8k.mp3
tone short 44100 2 0.3
lame --quiet -b 128 short.wav short.mp3
# A 210-second song for the time texts: tiny at 8 kbit/s.
sox -q -R -n -r 8000 -c 1 -b 16 long210.wav synth 210 sine 440 gain -3
lame --quiet -b 8 long210.wav long210.mp3
# 20 s of VBR without a Xing/Info header (common in real collections): only a scan of
# its frames gives its length.
sox -q -R -n -r 44100 -c 2 -b 16 vbr20.wav synth 20 pinknoise synth 20 sine amod 1.5 gain -4
lame --quiet -t -V 2 vbr20.wav vbr20.mp3
# A file stitched from a part at 44.1 kHz and a part at 48 kHz (7 kHz tones, 320 kbit/s
# without headers), and mpg123's decoding of the 48 kHz part alone at its own rate.
sox -q -R -n -r 44100 -c 2 -b 16 part44.wav synth 5 sine 7000 gain -6
sox -q -R -n -r 48000 -c 2 -b 16 part48.wav synth 5 sine 7000 gain -6
lame --quiet -t -b 320 part44.wav part44.mp3
lame --quiet -t -b 320 part48.wav part48.mp3
cat part44.mp3 part48.mp3 > ratechange.mp3
rm -f part44.mp3 part44.wav part48.wav
# A download cut short: the header counts frames the file no longer holds.
head -c 24577 stereo44.mp3 > cutshort.mp3
# Layer II only where an encoder is installed; the tests skip that row otherwise.
if command -v twolame >/dev/null 2>&1; then
  tone layer2 44100 2 2
  twolame --quiet -b 192 layer2.wav layer2.mp2
fi

for f in stereo44.mp3 mono44.mp3 mono44tag.mp3 mpeg2_22k.mp3 mono22k.mp3 mpeg25_8k.mp3 short.mp3 vbr20.mp3 part48.mp3 cutshort.mp3 layer2.mp2; do
  [ -e "$f" ] || continue
  mpg123 -q -e s16 -w "${f%.*}.ref.wav" "$f"
done
# Songs with silence around their sound, for the sound span: 3 s before and 5 s after a
# 2-second tone; a tone 50 dB and one 70 dB below full scale; pure silence; a tone
# followed by 40 s of silence (more than the tail search covers).
sox -q -R -n -r 44100 -c 2 -b 16 padded.wav synth 2 sine 440 gain -3 pad 3 5
lame --quiet -b 128 padded.wav padded.mp3
sox -q -R -n -r 44100 -c 2 -b 16 quiet50.wav synth 2 sine 440 gain -50
lame --quiet -b 128 quiet50.wav quiet50.mp3
sox -q -R -n -r 44100 -c 2 -b 16 quiet70.wav synth 2 sine 440 gain -70
lame --quiet -b 128 quiet70.wav quiet70.mp3
sox -q -R -n -r 44100 -c 2 -b 16 silent.wav trim 0 4
lame --quiet -b 128 silent.wav silent.mp3
sox -q -R -n -r 8000 -c 1 -b 16 tail40.wav synth 2 sine 440 gain -3 pad 0 40
lame --quiet -b 8 tail40.wav tail40.mp3
rm -f padded.wav quiet50.wav quiet70.wav silent.wav tail40.wav
rm -f vbr20.wav mono22.wav long210.wav stereo44.wav mono44.wav mpeg2.wav mpeg25.wav short.wav layer2.wav
touch stamp
