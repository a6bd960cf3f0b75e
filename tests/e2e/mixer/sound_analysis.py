# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""What a recorded sink played: which test tone sounded when, and the silent gaps.

Standard library only. A recording is a 16-bit PCM WAV file (any channel count; the
channels are averaged)."""

import array
import math
import wave


def read_mono(path):
    """(samples as a list of ints, frame rate) of a WAV file, channels averaged."""
    with wave.open(str(path), "rb") as wav:
        channels = wav.getnchannels()
        rate = wav.getframerate()
        data = array.array("h", wav.readframes(wav.getnframes()))
    if channels > 1:
        data = [sum(data[i:i + channels]) // channels for i in range(0, len(data) - channels + 1, channels)]
    return list(data), rate


def goertzel_power(block, rate, frequency):
    """Power of one frequency in a block of samples (normalised by the block length)."""
    coefficient = 2.0 * math.cos(2.0 * math.pi * frequency / rate)
    s1 = s2 = 0.0
    for x in block:
        s0 = x + coefficient * s1 - s2
        s2, s1 = s1, s0
    return (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / (len(block) * len(block))


def rms(block):
    return math.sqrt(sum(x * x for x in block) / len(block)) if block else 0.0


def tone_sequence(samples, rate, frequencies, block_seconds=0.1, min_blocks=5, floor=300.0):
    """The order in which the tones of `frequencies` dominated, as indexes into it: each
    run of at least `min_blocks` blocks where one tone is strongest (and the block is not
    silent) counts once; consecutive equal runs merge."""
    size = int(rate * block_seconds)
    runs = []  # [tone, length]
    for start in range(0, len(samples) - size + 1, size):
        block = samples[start:start + size]
        if rms(block) < floor:
            tone = None
        else:
            powers = [goertzel_power(block, rate, f) for f in frequencies]
            tone = max(range(len(frequencies)), key=lambda i: powers[i])
        if runs and runs[-1][0] == tone:
            runs[-1][1] += 1
        else:
            runs.append([tone, 1])
    sequence = []
    for tone, length in runs:
        if tone is None or length < min_blocks:
            continue
        if not sequence or sequence[-1] != tone:
            sequence.append(tone)
    return sequence


def longest_gap(samples, rate, window_seconds=0.005, floor=300.0):
    """Seconds of the longest silence between the first and the last sound."""
    size = max(1, int(rate * window_seconds))
    loud = [rms(samples[i:i + size]) >= floor for i in range(0, len(samples) - size + 1, size)]
    if True not in loud:
        return None
    first = loud.index(True)
    last = len(loud) - 1 - loud[::-1].index(True)
    longest = current = 0
    for flag in loud[first:last + 1]:
        current = 0 if flag else current + 1
        longest = max(longest, current)
    return longest * size / rate
