// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "ui/lang/ReadMessages.h"

#include <cerrno>

#include "base/ReadCheck.h"
#include "ui/TextIds.h"
#include "ui/lang/LanguagePack.h"

namespace {

constexpr int kTextCapacity = 254;
constexpr int kReasonCapacity = 200;

// The reasons the pack words, by errno; any other errno gives text::reading::kOtherError.
struct Reason {
  int error;
  int text;
};
constexpr Reason kReasons[] = {
    {0, text::reading::kNotDecodable},   {ENOENT, text::reading::kNotThere}, {ENOTDIR, text::reading::kNotThere},
    {EACCES, text::reading::kMayNotRead}, {EPERM, text::reading::kMayNotRead}, {EISDIR, text::reading::kIsFolder},
    {EIO, text::reading::kReadError},
};

QString named(const LanguagePack& pack, int textId, const std::string& path) {
  const QString file = QString::fromLocal8Bit(path.data(), qsizetype(path.size()));
  // One pass over both markers: a "%2" in the file's name stays as it is.
  return pack.text(textId, kTextCapacity).arg(file, readReasonText(pack, fileReadError(path)));
}

}  // namespace

QString readReasonText(const LanguagePack& pack, int error) {
  for (const Reason& reason : kReasons)
    if (reason.error == error) return pack.text(reason.text, kReasonCapacity);
  return pack.text(text::reading::kOtherError, kReasonCapacity).arg(error);
}

QString songNotPlayableText(const LanguagePack& pack, const std::string& path) {
  return named(pack, text::reading::kSongNotPlayable, path);
}

QString entryPassedOverText(const LanguagePack& pack, const std::string& path) {
  return named(pack, text::reading::kEntryPassedOver, path);
}
