/*
 * Prints and aborts under KORVEX_CHECKS, and otherwise throws the same text as an InternalError.
 */
#include "io/internal_error.h"

#include <cstdio>
#include <cstdlib>

namespace korvex {

void internalError(const char* what) {
#if defined(KORVEX_CHECKS)
  std::fprintf(stderr, "internal error: %s\n", what);
  std::abort();
#else
  throw InternalError(std::string("internal error: ") + what);
#endif
}

}  // namespace korvex
