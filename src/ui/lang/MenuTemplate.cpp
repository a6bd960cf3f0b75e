// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "ui/lang/MenuTemplate.h"

#include "ui/lang/ResourceText.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

bool isWord(const ResourceToken& token, const char* word) {
  return !token.quoted && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Every command action carries its id as data and as objectName, so windows find and
// dispatch it by number.
QAction* makeCommand(QObject* parent, const QString& text, int command, bool checkable) {
  auto* action = new QAction(text, parent);
  action->setData(command);
  action->setObjectName(QString::number(command));
  action->setCheckable(checkable);
  return action;
}

}  // namespace

// Reads a MENUITEM line (without the keyword) into `node`; false when unreadable.
bool MenuTemplate::readLine(const ResourceLine& tokens, Node& node) {
  if (tokens.size() == 2 && isWord(tokens[1], "SEPARATOR")) {
    node.kind = Node::Kind::Separator;
    return true;
  }
  if (tokens.size() < 3 || tokens.size() > 4 || !tokens[1].quoted) return false;
  const int command = resourceNumber(tokens[2].text);
  if (command <= 0 || tokens[2].quoted) return false;
  if (tokens.size() == 4 && !isWord(tokens[3], "CHECKABLE")) return false;
  node.kind = Node::Kind::Command;
  node.text = tokens[1].text;
  node.command = command;
  node.checkable = tokens.size() == 4;
  return true;
}

MenuTemplate MenuTemplate::parse(const QByteArray& source) {
  MenuTemplate menu;
  QList<Node*> open{&menu.root_};
  int skippedDepth = 0;  // submenus opened beyond kMaxDepth, left out with their contents
  for (const ResourceLine& tokens : readResourceLines(source)) {
    if (isWord(tokens[0], "END")) {
      if (skippedDepth > 0) --skippedDepth;
      else if (open.size() > 1) open.removeLast();
      continue;
    }
    if (isWord(tokens[0], "POPUP")) {
      if (skippedDepth > 0 || open.size() > kMaxDepth || tokens.size() != 2 || !tokens[1].quoted) {
        ++skippedDepth;
        continue;
      }
      Node popup;
      popup.text = tokens[1].text;
      open.last()->children.append(popup);
      open.append(&open.last()->children.last());
      continue;
    }
    Node item;
    if (skippedDepth == 0 && isWord(tokens[0], "MENUITEM") && readLine(tokens, item))
      open.last()->children.append(item);
  }
  return menu;
}

// Adds the entries of `popup` to a menu or a menu bar (both offer the same three adds).
template <typename Target>
void MenuTemplate::addEntries(Target* target, const Node& popup) {
  for (const Node& node : popup.children) {
    switch (node.kind) {
      case Node::Kind::Separator: target->addSeparator(); break;
      case Node::Kind::Command:
        target->addAction(makeCommand(target, node.text, node.command, node.checkable));
        break;
      case Node::Kind::Popup: addEntries(target->addMenu(node.text), node); break;
    }
  }
}

QMenuBar* MenuTemplate::createMenuBar(QWidget* parent) const {
  auto* bar = new QMenuBar(parent);
  addEntries(bar, root_);
  return bar;
}

QMenu* MenuTemplate::createFirstPopup(QWidget* parent) const {
  for (const Node& node : root_.children) {
    if (node.kind != Node::Kind::Popup) continue;
    auto* menu = new QMenu(node.text, parent);
    addEntries(menu, node);
    return menu;
  }
  return nullptr;
}
