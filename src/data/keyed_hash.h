#pragma once

#include <cstdint>
#include <string_view>

namespace korvex {

// Hashes of texts that come from a log, keyed with random bits drawn once
// per run: a log cannot be written so that its names collide, since the
// key is not known when the log is written.
struct HashKey {
  std::uint64_t k0, k1;
};

// The key of this run, drawn from the system's random source on first use.
// Safe to call from several threads at once.
const HashKey& runHashKey();

// A quick keyed hash (multiply-and-fold over 16-byte blocks) for the hot
// paths. Good spread for any input; not proven against an attacker who can
// watch the table's timing, which is why tables fall back to sipHash13.
std::uint64_t quickHash(std::string_view text, const HashKey& key);

// SipHash-1-3: a keyed hash built to resist inputs made to collide.
std::uint64_t sipHash13(std::string_view text, const HashKey& key);

}  // namespace korvex
