// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The program's help viewer: one window with the contents (a list of topics), the
// keyword index with a search field, and the page of the chosen topic. The lists' pane
// is as wide as the widest entry (up to half the window), so no keyword is cut.
//
// Threads: UI thread only.
// Ownership: a QWidget; Help.cpp makes it a window of its owner (Qt::Window) and reuses
// it. The file is read at each open(), so a help file installed later is found.
// Failure: a help file that cannot be read shows one message in the page; the lists
// stay empty. An unknown context shows the file's "no topic" message and the contents.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "ui/help/HelpFile.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTextBrowser;

class HelpViewer : public QWidget {
  Q_OBJECT

 public:
  explicit HelpViewer(QWidget* parent = nullptr);

  // Reads the help file `helpFile` (a plain name, found in the working directory, then
  // beside the executable, then in ../share/mixtrel). Returns false, and shows that the
  // file is missing, when it cannot be read.
  bool open(const QString& helpFile);
  // The message shown for a help file that cannot be read; %1 is the file's name. Without
  // one (no language pack) the name alone is shown.
  void setMissingFileText(const QString& text) { missingFileText_ = text; }
  const QString& helpFileName() const { return fileName_; }
  bool hasFile() const { return file_.isValid(); }

  void showTopic(int context);
  void showContents();
  // The index tab with an empty search field, focused.
  void showIndex();
  // The page shown before the current one (Alt+Left); nothing when there is none.
  void back();
  bool canGoBack() const { return !history_.isEmpty(); }

  // What is shown: the topic's context, or 0 for the contents or a message.
  int currentContext() const { return context_; }
  // The page as plain text.
  QString pageText() const;

  QLineEdit* searchField() const { return search_; }
  QListWidget* indexList() const { return index_; }
  QListWidget* contentsList() const { return contents_; }

 private:
  void build();
  void fillLists();
  // Widens the lists' pane to the widest entry, up to half the window; never narrows it.
  void fitListPane();
  void applyLabels();
  void filterIndex(const QString& text);
  void showIndexSelection();
  void showItemTopic(QListWidgetItem* item);  // a contents or index entry
  void showPage(const QString& html, int context);
  void markInContents(int context);
  void remember(int nextContext);

  HelpFile file_;
  QString fileName_;
  QString missingFileText_;
  int context_ = 0;
  bool pageShown_ = false;  // a topic or the contents is shown (not a message)
  QList<int> history_;      // pages shown before: contexts, 0 for the contents
  QSplitter* splitter_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QListWidget* contents_ = nullptr;
  QLabel* searchLabel_ = nullptr;
  QLineEdit* search_ = nullptr;
  QListWidget* index_ = nullptr;
  QTextBrowser* page_ = nullptr;
  QPushButton* back_ = nullptr;
};
