#pragma once

#include <cstddef>
#include <string_view>

#include "data/form1.h"

namespace korvex {

// The rule routines, one line and one rule at a time, copying what they cut
// into the tables. Each returns true exactly when the line holds what its rule
// needs; then it has marked row r of List1 as done and appended at most one
// whole record. When it returns false it has changed nothing. Names are cut
// from the line as they stand, without trimming.

void MarkLineDone(Form1& form, std::size_t r);

// Victim before the phrase, killer after it.
bool AddKill(Form1& form, std::string_view line, std::string_view phrase,
             std::string_view method, std::size_t r);

// Victim before the phrase; killer between the phrase and the weapon text,
// less its last two characters (the "'s"). The weapon text is the first
// occurrence that begins at least two characters after the phrase. A name of
// 3 characters or fewer: recognised, but no record.
bool AddWeaponKill(Form1& form, std::string_view line, std::string_view phrase,
                   std::string_view weapon, std::string_view method, std::size_t r);

// The destroyer: everything after the phrase except the line's last character.
bool AddSentryKill(Form1& form, std::string_view line, std::string_view phrase, std::size_t r);

// The player before the phrase, with the rule's label.
bool AddFlagEvent(Form1& form, std::string_view line, std::string_view phrase,
                  std::string_view label, std::size_t r);

// Killer "Himself", the player before the phrase as victim, method "Suicide".
bool AddSuicide(Form1& form, std::string_view line, std::string_view phrase, std::size_t r);

}  // namespace korvex
