// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// Why a file cannot be read: the errno of opening it for reading (ENOENT, EACCES, ...),
// EISDIR for a folder, 0 when it opens (then what fails is its content). The file is
// closed again at once; nothing is read or written. Any thread.
#include <string>

int fileReadError(const std::string& path);
