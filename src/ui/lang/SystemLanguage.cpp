// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "ui/lang/SystemLanguage.h"

#include <QLocale>

#include <cstdlib>

namespace {

struct LanguageChoice {
  const char* code;  // ISO 639-1 language code of a locale name
  const char* pack;
};

// Every language without a row here gets the English pack.
constexpr LanguageChoice kChoices[] = {
    {"de", "lger.dll"},
    {"fr", "lfra.dll"},
};
constexpr const char* kFallbackPack = "leng.dll";

}  // namespace

QString languagePackForLocale(const QString& localeName) {
  // "de_DE.UTF-8@euro" -> "de"; "C" and "POSIX" have no language and fall through.
  const QString code = localeName.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('.'), 0, 0)
                           .section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
  for (const auto& choice : kChoices)
    if (code == QLatin1String(choice.code)) return QString::fromLatin1(choice.pack);
  return QString::fromLatin1(kFallbackPack);
}

QString defaultLanguagePack() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return languagePackForLocale(QString::fromLocal8Bit(value));
  }
  return languagePackForLocale(QLocale::system().name());
}
