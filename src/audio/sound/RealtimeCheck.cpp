// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

#include "audio/sound/RealtimeCheck.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Per-thread marks. Trivial thread_locals: reading them never allocates.
thread_local const char* tRealtimeName = nullptr;
// Counts this thread's live AllowAllocation objects. A depth rather than a flag, so that the end
// of an inner one leaves the outer one's permission standing.
thread_local int tAllowDepth = 0;

void say(const char* text) {
  // A direct write() bypasses stdio, whose locks and buffers the offending thread might otherwise
  // need on its way to abort().
  const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

[[noreturn]] void offence(const char* what) {
  say("mixtrel: real-time thread \"");
  say(tRealtimeName != nullptr ? tRealtimeName : "?");
  say("\" performed ");
  say(what);
  say("; aborting\n");
  std::abort();
}

}  // namespace

namespace realtime {

bool checksEnabled() {
#ifdef MIXTREL_RT_CHECKS
  return true;
#else
  return false;
#endif
}

// A null pointer means "not marked", so a null name is replaced to keep the mark in force.
void markThisThreadRealtime(const char* name) { tRealtimeName = name != nullptr ? name : "audio"; }

void unmarkThisThread() { tRealtimeName = nullptr; }

bool isRealtimeThread() { return tRealtimeName != nullptr; }

void noteBlocking(const char* what) {
  // The depth counts here too: inside an AllowAllocation a blocking lock passes as well as an
  // allocation.
  if (checksEnabled() && tRealtimeName != nullptr && tAllowDepth == 0) offence(what);
}

AllowAllocation::AllowAllocation() { ++tAllowDepth; }
AllowAllocation::~AllowAllocation() { --tAllowDepth; }

// previous_ is initialised before the body overwrites the mark; the destructor can then restore an
// outer name, or null for a thread that was unmarked.
ScopedRealtime::ScopedRealtime(const char* name) : previous_(tRealtimeName) { markThisThreadRealtime(name); }
ScopedRealtime::~ScopedRealtime() { tRealtimeName = previous_; }

}  // namespace realtime

#ifdef MIXTREL_RT_CHECKS
// The global allocation hook: every form of operator new checks the calling thread.
namespace {

void checkAllocation() {
  if (tRealtimeName != nullptr && tAllowDepth == 0) offence("an allocation (operator new)");
}

void* allocate(std::size_t size) {
  checkAllocation();
  // malloc(0) may return null, which would look like a failure here, so an empty request asks for
  // one byte.
  void* p = std::malloc(size != 0 ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  checkAllocation();
  void* p = nullptr;
  const auto align = static_cast<std::size_t>(alignment);
  // posix_memalign() refuses alignments below the size of a pointer: with 8-byte pointers, a
  // request for 4 is raised to 8. It reports failure by its return value.
  if (posix_memalign(&p, align < sizeof(void*) ? sizeof(void*) : align, size != 0 ? size : 1) != 0)
    throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // Checked directly rather than through allocate(), because this form reports failure as null and
  // not by throwing.
  checkAllocation();
  return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  checkAllocation();
  return std::malloc(size != 0 ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  // Only a failed allocation ends as null here; an offence on a marked thread still aborts, since
  // abort() is no exception.
  try { return allocateAligned(size, a); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  try { return allocateAligned(size, a); } catch (...) { return nullptr; }
}
// free() releases memory from both malloc() and posix_memalign(), so every form of delete can
// ignore size and alignment. Freeing is not checked against the thread's mark.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
#endif
