// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The main window ("MainWnd"): the program's frame. It carries the menu, the four search
// boxes at fixed pixel places, the find box in the menu bar's right corner on a light grey client area and the song list below them,
// which follows the client area's size. F1 shows help topic 60. Closing it (close box,
// the exit command 107, SIGINT/SIGTERM) destroys it, and with it the deck windows it
// owns; App ends the event loop when it is gone.
//
// Threads: UI thread only.
// Ownership: deletes itself when closed (Qt::WA_DeleteOnClose); owns its children (menu
// bar, search boxes, song list, deck windows).
#pragma once

#include <QMainWindow>
#include <QString>

#include <array>

class QLineEdit;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(const QString& helpFileName);

  // The client area: parent of the search boxes, the song list and nothing else.
  QWidget* client() const;

  // Creates the four search boxes (objectName "191".."194", control::mainwindow), in the
  // application's font (ui/UiFont.h).
  const std::array<QLineEdit*, 4>& createSearchBoxes();

  // Creates the find box (objectName "195", control::find) in the menu bar's right corner,
  // 180 pixels wide, with placeholder as its hint; call after the menu bar is set (without
  // one, right of the search boxes). Ctrl+F
  // (the system's Find key) gives it the focus with its text selected. Tab reaches it
  // after the Year box.
  QLineEdit* createFindBox(const QString& placeholder);

  // Puts `songList` (a child of client()) at (0, 22), sized to the client area now and on
  // every size change.
  void setSongList(QWidget* songList);

  // The background work's progress ("Analysing songs: 1,234 of 10,000") in a status line
  // at the window's foot, shown while the text is not empty; nothing waits for it.
  void setProgressText(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fitSongList();

  QString helpFileName_;
  QWidget* client_ = nullptr;
  QWidget* songList_ = nullptr;
  std::array<QLineEdit*, 4> searchBoxes_{};
  QLineEdit* findBox_ = nullptr;
};
