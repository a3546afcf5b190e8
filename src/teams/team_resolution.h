#pragma once

#include "data/form1.h"

namespace korvex {

// First placement: each roster player goes to the team named by the label of
// the last event of the latest flag kind credited to the name (GetFlagInfo
// over the kinds in kFlagKinds order); players without one stay unplaced.
void SplitByColor(Form1& form);

// One propagation pass: every unplaced roster player whose first kill record
// (as killer, or as victim of a real kill) involves a player placed before
// the pass began joins the opposite team.
void subCheckTeam(Form1& form);

}  // namespace korvex
