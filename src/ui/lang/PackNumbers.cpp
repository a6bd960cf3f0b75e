/*
 * Formats the number independently of any locale, then swaps the point for the pack's separator,
 * so QLocale's default has no influence.
 */
#include "ui/lang/PackNumbers.h"

#include "ui/lang/LanguagePack.h"

namespace {

constexpr int kDecimalSeparator = 3119;

}  // namespace

QString decimalText(const LanguagePack& pack, double value, int decimals) {
  QString text = QString::number(value, 'f', decimals);  // always "." (the C locale's form)
  const QString separator = pack.text(kDecimalSeparator, 1);
  if (!separator.isEmpty()) text.replace(QLatin1Char('.'), separator);
  return text;
}
