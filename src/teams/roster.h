#pragma once

#include "data/form1.h"

namespace korvex {

// The roster List7: every distinct name of the killer column, then of the
// victim column, in order of first appearance, without "Himself"; then every
// row that contains "Himself" anywhere is removed.
void GetIndividualPlayers(Form1& form);

}  // namespace korvex
