// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// An array of plain records (SongRecord, index entries) whose elements lie either in a
// mapped library file (MappedFile: as loaded, nothing copied) or in memory of its own (a
// PlainArray: after a commit, a sort, a rebuild). Used like a std::vector: reading and
// changing elements works on either; any call that changes the size (assign, resize,
// push_back, clear, swap with a PlainArray) first turns a mapped array into its own copy,
// and a copy of the array is always its own memory. Changing an element of a mapped array
// writes into the private mapping: that page is copied (copy-on-write), the file is not
// changed.
//
// Same thread rules as its owner; const access may run beside other const access.

#include <cstddef>
#include <memory>
#include <utility>

#include "library/MappedFile.h"
#include "library/NoInitAllocator.h"

template <class T>
class FileArray {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  FileArray() = default;
  explicit FileArray(PlainArray<T> own) : own_(std::move(own)) {}
  // count elements of file at byte offset (the caller checked that they lie inside it).
  FileArray(std::shared_ptr<MappedFile> file, std::size_t offset, std::size_t count)
      : file_(std::move(file)), mapped_(reinterpret_cast<T*>(file_->data() + offset)), mappedSize_(count) {}
  FileArray(const FileArray& other) : own_(other.begin(), other.end()) {}
  FileArray(FileArray&& other) noexcept { swap(other); }
  FileArray& operator=(const FileArray& other) {
    if (this != &other) {
      FileArray copy(other);
      swap(copy);
    }
    return *this;
  }
  FileArray& operator=(FileArray&& other) noexcept {
    FileArray moved(std::move(other));
    swap(moved);
    return *this;
  }
  FileArray& operator=(PlainArray<T>&& own) {
    *this = FileArray(std::move(own));
    return *this;
  }

  std::size_t size() const { return file_ ? mappedSize_ : own_.size(); }
  bool empty() const { return size() == 0; }
  T* data() { return file_ ? mapped_ : own_.data(); }
  const T* data() const { return file_ ? mapped_ : own_.data(); }
  T* begin() { return data(); }
  T* end() { return data() + size(); }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size(); }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T& back() { return data()[size() - 1]; }

  // The elements as an array of its own (a mapped array is copied once).
  PlainArray<T>& own() {
    if (file_) {
      own_.assign(mapped_, mapped_ + mappedSize_);
      file_.reset();
      mapped_ = nullptr;
      mappedSize_ = 0;
    }
    return own_;
  }

  template <class... Args>
  void assign(Args&&... args) {
    dropFile();
    own_.assign(std::forward<Args>(args)...);
  }
  void clear() {
    dropFile();
    own_.clear();
  }
  void resize(std::size_t n) { own().resize(n); }
  void reserve(std::size_t n) { own().reserve(n); }
  void push_back(const T& value) { own().push_back(value); }
  void swap(PlainArray<T>& other) { own().swap(other); }
  void swap(FileArray& other) noexcept {
    own_.swap(other.own_);
    file_.swap(other.file_);
    std::swap(mapped_, other.mapped_);
    std::swap(mappedSize_, other.mappedSize_);
  }

 private:
  void dropFile() {
    file_.reset();
    mapped_ = nullptr;
    mappedSize_ = 0;
  }

  PlainArray<T> own_;
  std::shared_ptr<MappedFile> file_;  // set: the elements are mapped_[0 .. mappedSize_)
  T* mapped_ = nullptr;
  std::size_t mappedSize_ = 0;
};
