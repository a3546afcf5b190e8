#include "app/desktop/settings_store.h"

#include <QSettings>

#include "io/messages.h"

namespace korvex {
namespace {

constexpr const char* kSection = "Main";

// The program's title names both the organisation and the application, so
// the values live in ".../Korvex Log Analyzer/Korvex Log Analyzer.conf".
QSettings openStore() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, kProgramTitle, kProgramTitle);
}

QString sectionKey(const QString& key) { return QString::fromLatin1(kSection) + '/' + key; }

}  // namespace

QString readSetting(const QString& key) {
  return openStore().value(sectionKey(key)).toString();
}

void writeSetting(const QString& key, const QString& value) {
  QSettings store = openStore();
  store.setValue(sectionKey(key), value);
  store.sync();
}

QString settingsLocation() { return openStore().fileName(); }

}  // namespace korvex
