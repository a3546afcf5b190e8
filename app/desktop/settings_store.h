#pragma once

#include <QString>

namespace korvex {

// The per-user settings store: the platform's native one (an INI file under
// $XDG_CONFIG_HOME on Linux), application "Korvex Log Analyzer", section
// "Main". Every call opens the store afresh, so a value saved by the options
// window is what the next run reads; a missing value reads as "".
QString readSetting(const QString& key);
void writeSetting(const QString& key, const QString& value);

// The file (or registry path) that holds the values.
QString settingsLocation();

}  // namespace korvex
