#pragma once

#include <QIcon>

namespace korvex {

// The program's icon in every size built into it, for the title bar, the
// task bar and the window switcher.
QIcon programIcon();

}  // namespace korvex
