// The converter comparison of audio_sound_bench ("converters"): quality and cost of each
// candidate converter, side by side in one run. Prints a Markdown table; returns 0.
#pragma once

int benchConverters();
