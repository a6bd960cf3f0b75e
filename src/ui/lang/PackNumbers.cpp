// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "ui/lang/PackNumbers.h"

#include "ui/TextIds.h"
#include "ui/lang/LanguagePack.h"

QString decimalText(const LanguagePack& pack, double value, int decimals) {
  QString text = QString::number(value, 'f', decimals);  // always "." (the C locale's form)
  const QString separator = pack.text(text::language::kDecimalSeparator, 1);
  if (!separator.isEmpty()) text.replace(QLatin1Char('.'), separator);
  return text;
}
