#include "app/desktop/program_icon.h"

#include <QDirIterator>

namespace korvex {

QIcon programIcon() {
  // One PNG per size, laid out as in an icon theme (hicolor/NxN/apps).
  QIcon icon;
  QDirIterator sizes(QStringLiteral(":/icons/hicolor"), {QStringLiteral("*.png")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (sizes.hasNext()) icon.addFile(sizes.next());
  return icon;
}

}  // namespace korvex
