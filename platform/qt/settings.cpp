// Settings through QSettings. Each call opens the store anew, so that a
// value set is written when the call returns.
#include "platform/qt/settings.h"

#include "platform/qt/window.h"

#include <QSettings>
#include <QWidget>

namespace {
QSettings store(const std::string& organization, const std::string& program) {
    return QSettings(QString::fromStdString(organization), QString::fromStdString(program));
}
} // namespace

TSettings::TSettings(std::string organization, std::string program)
    : organization_(std::move(organization)), program_(std::move(program)) {}

bool TSettings::flag(const char* key, bool fallback) const {
    return store(organization_, program_).value(QString::fromLatin1(key), fallback).toBool();
}

void TSettings::setFlag(const char* key, bool value) {
    store(organization_, program_).setValue(QString::fromLatin1(key), value);
}

void TSettings::savePlace(const TWindow& window, const char* key) {
    store(organization_, program_)
        .setValue(QString::fromLatin1(key), window.widget()->saveGeometry());
}

void TSettings::restorePlace(TWindow& window, const char* key) const {
    const QByteArray geometry =
        store(organization_, program_).value(QString::fromLatin1(key)).toByteArray();
    if (!geometry.isEmpty())
        window.widget()->restoreGeometry(geometry);
}
