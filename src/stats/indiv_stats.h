#pragma once

#include <cstddef>
#include <functional>

#include "data/form1.h"
#include "io/progress.h"
#include "stats/statistics_lists.h"

namespace korvex {

// Writes the report for the Blue and the Red players (slots 0 to
// blueCount + redCount - 1, Blue first).
using ReportWriter = std::function<void(std::size_t blueCount, std::size_t redCount)>;

// The statistics stage: counts for every player of the team tables into the
// player slots (Blue rows first, then Red), the statistics lists, and then
// the report. Frags and deaths of every player are counted before any record
// is taken; the suicides and weapon kills counted leave the kill table, so a
// name standing twice in the team tables has them all in its first slot.
void GetIndivStats(Form1& form, StatisticsLists& lists, Progress& progress,
                   const ReportWriter& outputToHtml);

}  // namespace korvex
