// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#pragma once
// An allocator whose value-less construction leaves the memory as it is, for arrays that
// are read from a file right after they are sized (records, index entries): the plain
// data types stored here are implicit-lifetime types, so the read creates them, and the
// file's bytes are not preceded by a pass that zeroes hundreds of megabytes.
// Construction from a value (assign, push_back, insert) copies as usual.

#include <memory>
#include <utility>
#include <vector>

template <class T>
struct NoInitAllocator : std::allocator<T> {
  using std::allocator<T>::allocator;
  NoInitAllocator() = default;
  template <class U>
  NoInitAllocator(const NoInitAllocator<U>&) noexcept {}
  template <class U>
  struct rebind {
    using other = NoInitAllocator<U>;
  };
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// A vector of plain data whose resize() leaves the new elements unset: write them all.
template <class T>
using PlainArray = std::vector<T, NoInitAllocator<T>>;
