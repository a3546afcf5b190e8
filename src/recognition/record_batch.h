#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "data/form1.h"

namespace korvex {

// The records that recognition found in a run of lines, in line order, kept
// apart so that pieces of List1 can be recognised side by side and their
// records appended afterwards in order. The texts are views into List1's rows
// or into the rule table.
struct RecordBatch {
  std::vector<std::string_view> killers, victims, methods;  // kill records
  std::vector<std::string_view> flagPlayers, flagLabels;    // flag events
  std::vector<std::string_view> sentries;                   // sentry kills
  std::vector<std::size_t> doneRows;                        // rows of List1 recognised

  void kill(std::string_view killer, std::string_view victim, std::string_view method) {
    killers.push_back(killer);
    victims.push_back(victim);
    methods.push_back(method);
  }
  void flag(std::string_view player, std::string_view label) {
    flagPlayers.push_back(player);
    flagLabels.push_back(label);
  }
  void sentry(std::string_view name) { sentries.push_back(name); }
  void done(std::size_t row) { doneRows.push_back(row); }

  // Room for the records of that many lines, reserved at once: growing the
  // vectors step by step costs more in page faults than the lines themselves.
  void reserve(std::size_t lines) {
    for (auto* column : {&killers, &victims, &methods}) column->reserve(lines);
    doneRows.reserve(lines);
  }

  // Appends the records to the tables and marks the recognised rows of List1.
  void applyTo(Form1& form) const;
};

}  // namespace korvex
