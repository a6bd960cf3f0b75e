// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "windows/songlist/StoredTextValidator.h"

#include <string_view>

#include "library/TextCodec.h"

StoredTextValidator::StoredTextValidator(std::size_t capacity, QObject* parent) : QValidator(parent), capacity_(capacity) {}

QValidator::State StoredTextValidator::validate(QString& input, int&) const {
  const QByteArray utf8 = input.toUtf8();
  const std::string_view typed(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  // Stored bytes are never more than the UTF-8 bytes: that capacity cuts nothing.
  return storedBytes(typed, typed.size()).size() <= capacity_ ? Acceptable : Invalid;
}
