#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>

namespace korvex {

// The fuzz build divides the minimum piece sizes, so that its small inputs
// reach the code that works in pieces too.
#ifndef KORVEX_PIECE_MINIMUM_DIVISOR
#define KORVEX_PIECE_MINIMUM_DIVISOR 1
#endif

// The cores this process may run on: those of its CPU affinity mask (a
// program started under taskset or in a container with fewer cores gets only
// those), at least 1. Read once. Safe from any thread.
std::size_t availableCores();

// How many pieces to cut work of `items` units into: one per available core,
// but no piece smaller than `minimum` units, so small inputs stay on one
// thread.
inline std::size_t pieceCount(std::size_t items, std::size_t minimum) {
  minimum = std::max<std::size_t>(1, minimum / KORVEX_PIECE_MINIMUM_DIVISOR);
  return std::max<std::size_t>(1, std::min(availableCores(), items / minimum));
}

// Runs work(i) for every i below pieces, spread over the cores, and returns
// when all have finished. The pieces must not touch shared state, except
// disjoint parts of it; callers merge the pieces' results in order, so the
// outcome is that of doing the pieces one after another. The threads are
// started once and kept for the program's lifetime.
void runPieces(std::size_t pieces, const std::function<void(std::size_t)>& work);

template <class Work>
void forEachPiece(std::size_t pieces, Work work) {
  if (pieces <= 1) {
    if (pieces == 1) work(std::size_t{0});
    return;
  }
  runPieces(pieces, std::function<void(std::size_t)>(std::ref(work)));
}

}  // namespace korvex
