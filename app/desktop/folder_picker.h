#pragma once

#include <QString>

class QWidget;

namespace korvex {

// BrowseForDirectory: the desktop's own folder dialog (Qt's, or the
// platform's where Qt hands it on), folders only, starting at initialFolder
// or, when that is no folder, at the home folder. Returns the chosen folder's
// path, or "" when the user cancelled.
QString BrowseForDirectory(QWidget* owner, const QString& title, const QString& initialFolder);

}  // namespace korvex
