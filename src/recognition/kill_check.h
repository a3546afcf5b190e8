#pragma once

#include "data/form1.h"

namespace korvex {

// The recognition stage: every row of List1 against the rules in order, the
// first match recording its event; then every empty row leaves List1, so
// only the lines no rule matched remain, in their order.
void KillCheck(Form1& form);

}  // namespace korvex
