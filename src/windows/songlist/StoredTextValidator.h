// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// The tag editor's cell limit: a text is accepted while the bytes it will be stored as
// (storedBytes of library/TextCodec.h: Windows-1252 when it can, otherwise UTF-8) fit the
// field's capacity, so that nothing typed is cut after it was accepted (15 "Ω" fill a
// 30-byte field, 30 "é" do too). UI thread only, as its line edit.

#include <QValidator>

class StoredTextValidator : public QValidator {
  Q_OBJECT

 public:
  StoredTextValidator(std::size_t capacity, QObject* parent);

  State validate(QString& input, int& position) const override;

 private:
  std::size_t capacity_;
};
