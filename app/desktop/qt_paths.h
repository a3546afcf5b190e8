#pragma once

#include <QFile>
#include <QString>

#include <filesystem>

namespace korvex {

// Paths cross between Qt and the core as the file system's own bytes, so
// names with non-ASCII characters come out as they went in.
inline std::filesystem::path toPath(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

inline QString toQString(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

}  // namespace korvex
