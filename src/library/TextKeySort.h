// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// Sorting fixed-width texts in the text order (TextOrder.h) without folding both sides at
// every comparison: each text's first thirty-two folded bytes become four integers, so most
// comparisons are integer comparisons; only texts that agree there compare the rest.
// Pure functions: any thread (stableSortedOrder starts threads of its own and joins them).

#include <cstddef>
#include <cstdint>
#include <vector>

// The permutation that sorts count texts in the text order: texts[i] starts at
// base + i*stride and is width bytes wide (it ends at its first NUL). Result[k] is the
// number of the k-th text in order; ties in no defined order.
std::vector<std::uint32_t> sortedOrder(const char* base, std::size_t stride, std::size_t width,
                                       std::size_t count);
// The same for texts that lie anywhere: texts[i] starts text i (width bytes wide). The
// same texts in the same order give the same permutation as the strided form.
std::vector<std::uint32_t> sortedOrder(const std::vector<const char*>& texts, std::size_t width);
// The same, but texts equal in the order keep their order in `texts` (stable): one
// permutation however the work is split, so large counts are sorted in parallel parts.
std::vector<std::uint32_t> stableSortedOrder(const std::vector<const char*>& texts, std::size_t width);
