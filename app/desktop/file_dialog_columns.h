#pragma once

class QFileDialog;

namespace korvex {

// Qt's own file dialog (the one it shows where the desktop offers none of
// its own) sizes its Size, Type and Date Modified columns for texts such as
// "128.88 GB", so sizes in MiB, longer type names and dates with seconds
// come out cut ("190…MiB"). Whenever the dialog has read a folder or
// changed its size, this widens those columns to their texts (never making
// one narrower) and gives the Name column the rest of the view, at least
// what the names need. A desktop's own dialog is left as it is.
void showWholeColumns(QFileDialog& dialog);

}  // namespace korvex
