// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The about box: the dialog "AboutBox" of the language pack, modal, closed by its control
// 1 or 2 (or Escape, or the close box). Nothing else happens in it.
//
// Threads: UI thread only.
#pragma once

class LanguagePack;
class QWidget;

class AboutBox {
 public:
  // Runs the about box owned by `owner`; returns 0 (also when the pack has no template).
  static int run(const LanguagePack& pack, QWidget* owner);
};
