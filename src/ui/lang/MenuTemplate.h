// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// A menu of a language pack in its text form (see lang/README.md):
//   POPUP "&File"                      opens a submenu, closed by END
//     MENUITEM "&Scan library\tCtrl+L" 102       a command (text, id)
//     MENUITEM "&Mixer\tF9" 131 CHECKABLE        a command with a check mark
//     MENUITEM SEPARATOR
//   END
// Lines it cannot read are left out; submenus left open close at the end of the text;
// nesting deeper than kMaxDepth is left out.
// Threads: parse on any thread; the create functions on the UI thread only.
// Ownership: created menus belong to the given parent (Qt parent-child).
#pragma once

#include "ui/lang/ResourceText.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QMenu;
class QMenuBar;
class QWidget;

class MenuTemplate {
 public:
  static constexpr int kMaxDepth = 8;

  static MenuTemplate parse(const QByteArray& source);

  bool isEmpty() const { return root_.children.isEmpty(); }

  // The whole menu as a menu bar: top-level submenus and commands in order.
  QMenuBar* createMenuBar(QWidget* parent) const;

  // The first top-level submenu as a popup menu; nullptr when there is none.
  QMenu* createFirstPopup(QWidget* parent) const;

 private:
  struct Node {
    enum class Kind { Popup, Command, Separator } kind = Kind::Popup;
    QString text;
    int command = 0;
    bool checkable = false;
    QList<Node> children;
  };
  template <typename Target>
  static void addEntries(Target* target, const Node& popup);
  static bool readLine(const ResourceLine& tokens, Node& node);
  Node root_;
};
