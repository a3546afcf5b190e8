/*
 * Words an errno value through the standard library's generic error category.
 */
#include "io/file_error.h"

#include <system_error>

namespace korvex {

std::string errnoReason(int error) { return std::generic_category().message(error); }

}  // namespace korvex
