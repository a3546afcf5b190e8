#pragma once

namespace korvex {

// Starts loading the cache line at `at` without waiting for it, where the
// compiler can (nothing elsewhere). Walks over millions of names whose reads
// land anywhere in memory ask for the reads of a few steps ahead, so that
// their misses overlap instead of coming one after another.
inline void prefetch(const void* at) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(at);
#else
  static_cast<void>(at);
#endif
}

}  // namespace korvex
