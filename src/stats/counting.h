#pragma once

#include <string_view>

#include "data/form1.h"

namespace korvex {

// The counting routines, by exact comparison of whole rows.

// Rows of List2 (killer) equal to name.
Count GetKillCount(const Form1& form, std::string_view name);
// Rows of List3 (victim) equal to name.
Count GetDeathCount(const Form1& form, std::string_view name);
// Rows of List10 equal to name.
Count GetSentryKills(const Form1& form, std::string_view name);
// Kill records with victim name and this method; removes each one counted.
Count TakeMethodDeaths(Form1& form, std::string_view name, std::string_view method);
// Kill records with killer name and this method; removes each one counted.
Count TakeMethodKills(Form1& form, std::string_view name, std::string_view method);

}  // namespace korvex
