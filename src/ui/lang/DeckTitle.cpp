// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "ui/lang/DeckTitle.h"

#include "settings/DeckSettings.h"
#include "ui/TextIds.h"
#include "ui/lang/LanguagePack.h"

namespace {

// Puts the number from a deck's name into the pack's title format, and falls back to the plain
// name when prefix, number or format does not fit.
constexpr int kTitleCapacity = 63;

}  // namespace

QString deckTitle(const LanguagePack& pack, const QString& deckName) {
  static const QString kPrefix = QString::fromUtf8(DeckSettings::kNamePrefix.data(),
                                                   static_cast<qsizetype>(DeckSettings::kNamePrefix.size()));
  // Kept as text so leading zeros survive: "00" stays "00", while toInt() only tests it.
  const QString number = deckName.mid(kPrefix.size());
  bool isNumber = false;
  number.toInt(&isNumber);
  const QString format = pack.text(text::deck::kTitle, kTitleCapacity);
  if (!deckName.startsWith(kPrefix) || !isNumber || !format.contains(QLatin1String("%1"))) return deckName;
  return format.arg(number);
}
