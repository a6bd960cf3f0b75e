// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "ui/UiFont.h"

#include <QApplication>
#include <QStringList>

// Builds the window font from an ordered list of families, sized in pixels so that the screen's
// logical DPI does not change it, and installs it application-wide.
QFont uiFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
                    QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(kUiFontPixels);
  font.setWeight(QFont::Normal);
  return font;
}

void applyUiFont() { QApplication::setFont(uiFont()); }
