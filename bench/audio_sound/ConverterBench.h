// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The converter comparison of audio_sound_bench ("converters"): quality and cost of each
// candidate converter, side by side in one run. Prints a Markdown table; returns 0.
#pragma once

int benchConverters();
