// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The bytes of one Qt binary resource bundle (made by `rcc --binary`), checked and
// registered under a root of its own (":/mixtrel-pack-N/..."), so several packs can be
// loaded side by side. Qt trusts a registered bundle's offsets, so every offset of the
// bundle is checked against its size before it is registered: a damaged file is refused
// and never read out of bounds.
// Threads: UI thread (QResource registration is process-wide).
// Ownership: owns the bytes; they stay alive and registered until destruction.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class ResourceBundle {
 public:
  // The bundle made of `bytes`, or nullptr when they are not a well-formed bundle or
  // registration fails.
  static std::unique_ptr<ResourceBundle> fromBytes(QByteArray bytes);

  // True when `bytes` are a well-formed rcc bundle: header, every tree entry, name and
  // payload inside the buffer, no cycles, no compression this build cannot read.
  static bool isWellFormed(const QByteArray& bytes);

  ~ResourceBundle();
  ResourceBundle(const ResourceBundle&) = delete;
  ResourceBundle& operator=(const ResourceBundle&) = delete;

  // The Qt resource path of `relativePath` inside this bundle (":/mixtrel-pack-N/...").
  QString resourcePath(const QString& relativePath) const;

  // The contents of the file at `relativePath`; empty when absent.
  QByteArray file(const QString& relativePath) const;

 private:
  ResourceBundle(QByteArray bytes, QString root);
  QByteArray bytes_;
  QString root_;
};
