// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "ui/lang/ResourceBundle.h"

#include <QFile>
#include <QResource>

#include <cstdint>
#include <vector>

namespace {

// Layout of a binary bundle: "qres", version, tree offset, payload offset, names offset
// (all 32-bit big-endian), and from version 3 on a flags word. A tree entry is 14 bytes
// (22 from version 2 on: a 64-bit modification time follows): name offset (32), flags
// (16), then for a directory its child count and first child (32 each), for a file its
// locale (2 x 16) and payload offset (32). A name is a 16-bit length, a 32-bit hash and
// UTF-16 characters; a payload is a 32-bit length and the bytes.
// Our packs are made with --no-compress: a compressed entry (whose stated size would
// be trusted when it is unpacked) marks a file that is not one of ours.
constexpr std::uint16_t kDirectory = 0x02;

class BundleReader {
 public:
  explicit BundleReader(const QByteArray& bytes) : bytes_(bytes) {}

  bool check() {
    if (!readHeader()) return false;
    return walkTree();
  }

 private:
  bool has(std::int64_t offset, std::int64_t length) const {
    return offset >= 0 && length >= 0 && offset + length <= bytes_.size();
  }
  std::uint32_t u32(std::int64_t offset) const {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.constData()) + offset;
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
           (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
  }
  std::uint16_t u16(std::int64_t offset) const {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.constData()) + offset;
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
  }

  bool readHeader() {
    if (!has(0, 20) || !bytes_.startsWith("qres")) return false;
    version_ = u32(4);
    if (version_ < 1 || version_ > 3) return false;
    tree_ = u32(8);
    payloads_ = u32(12);
    names_ = u32(16);
    if (version_ >= 3) {
      if (!has(20, 4)) return false;
      if (u32(20) != 0) return false;  // no compression of any kind
    }
    entrySize_ = version_ >= 2 ? 22 : 14;
    if (!has(tree_, entrySize_) || !has(payloads_, 0) || !has(names_, 0)) return false;
    nodeCount_ = (bytes_.size() - tree_) / entrySize_;
    return true;
  }

  bool checkName(std::int64_t entry) const {
    const std::int64_t name = names_ + u32(entry);
    if (!has(name, 6)) return false;
    const std::int64_t length = u16(name);
    return length < 0x8000 && has(name + 6, length * 2);  // Qt reads the length as signed
  }

  bool checkNode(std::int64_t node, std::vector<std::int64_t>& pending) const {
    const std::int64_t entry = tree_ + node * entrySize_;
    if (!checkName(entry)) return false;
    const std::uint16_t flags = u16(entry + 4);
    if ((flags & ~kDirectory) != 0) return false;
    if (node == 0 && (flags & kDirectory) == 0) return false;  // the root is a folder
    if ((flags & kDirectory) != 0) {
      const std::int64_t count = u32(entry + 6);
      const std::int64_t first = u32(entry + 10);
      if (count > nodeCount_ || first + count > nodeCount_) return false;
      for (std::int64_t child = first; child < first + count; ++child) pending.push_back(child);
      return true;
    }
    const std::int64_t payload = payloads_ + u32(entry + 10);
    return has(payload, 4) && has(payload + 4, u32(payload));
  }

  bool walkTree() const {
    std::vector<bool> seen(static_cast<std::size_t>(nodeCount_), false);
    std::vector<std::int64_t> pending{0};
    while (!pending.empty()) {
      const std::int64_t node = pending.back();
      pending.pop_back();
      if (node >= nodeCount_ || seen[static_cast<std::size_t>(node)]) return false;
      seen[static_cast<std::size_t>(node)] = true;
      if (!checkNode(node, pending)) return false;
    }
    return true;
  }

  const QByteArray& bytes_;
  std::uint32_t version_ = 0;
  std::int64_t tree_ = 0;
  std::int64_t payloads_ = 0;
  std::int64_t names_ = 0;
  std::int64_t entrySize_ = 14;
  std::int64_t nodeCount_ = 0;
};

int nextRootNumber() {
  static int number = 0;  // UI thread only
  return ++number;
}

}  // namespace

bool ResourceBundle::isWellFormed(const QByteArray& bytes) { return BundleReader(bytes).check(); }

std::unique_ptr<ResourceBundle> ResourceBundle::fromBytes(QByteArray bytes) {
  if (!isWellFormed(bytes)) return nullptr;
  const QString root = QStringLiteral("/mixtrel-pack-%1").arg(nextRootNumber());
  std::unique_ptr<ResourceBundle> bundle(new ResourceBundle(std::move(bytes), root));
  const auto* data = reinterpret_cast<const uchar*>(bundle->bytes_.constData());
  if (!QResource::registerResource(data, root)) {
    bundle->root_.clear();  // nothing to unregister
    return nullptr;
  }
  return bundle;
}

ResourceBundle::ResourceBundle(QByteArray bytes, QString root)
    : bytes_(std::move(bytes)), root_(std::move(root)) {}

ResourceBundle::~ResourceBundle() {
  if (!root_.isEmpty())
    QResource::unregisterResource(reinterpret_cast<const uchar*>(bytes_.constData()), root_);
}

QString ResourceBundle::resourcePath(const QString& relativePath) const {
  return QLatin1Char(':') + root_ + QLatin1Char('/') + relativePath;
}

QByteArray ResourceBundle::file(const QString& relativePath) const {
  QFile file(resourcePath(relativePath));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}
