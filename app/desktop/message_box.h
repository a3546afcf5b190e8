#pragma once

class QMessageBox;

namespace korvex {

struct Message;

// Fills a message box with a message of the analysis as this program tells
// it: the title, the icon, the text, the file it is about, the next step a
// user of this window can take, and a width that leaves the window
// manager room for the whole title.
void fillMessageBox(QMessageBox& box, const Message& message);

}  // namespace korvex
