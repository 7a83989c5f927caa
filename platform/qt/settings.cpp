// Settings through QSettings. Each call opens the store anew, so that a
// value set is written when the call returns.
#include "platform/qt/settings.h"

#include "platform/qt/window.h"

#include <QSettings>
#include <QStringList>
#include <QWidget>

namespace {
// Keeps switches, lists of texts and window places in QSettings, under keys read as Latin-1. Every
// method goes through store, whose temporary object lasts to the end of the calling statement; its
// destructor then writes out what was set. QSettings cannot be copied, so store has to build it
// directly in the return statement.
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

// A list of one text may come back from a text-based store as a plain string; toStringList turns
// that into a list of one again.
std::vector<std::string> TSettings::texts(const char* key) const {
    const QStringList stored =
        store(organization_, program_).value(QString::fromLatin1(key)).toStringList();
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(stored.size()));
    for (const QString& text : stored)
        texts.push_back(text.toStdString());
    return texts;
}

void TSettings::setTexts(const char* key, const std::vector<std::string>& texts) {
    QStringList stored;
    for (const std::string& text : texts)
        stored.append(QString::fromStdString(text));
    store(organization_, program_).setValue(QString::fromLatin1(key), stored);
}

void TSettings::savePlace(const TWindow& window, const char* key) {
    store(organization_, program_)
        .setValue(QString::fromLatin1(key), window.widget()->saveGeometry());
}

void TSettings::restorePlace(TWindow& window, const char* key) const {
    const QByteArray geometry =
        store(organization_, program_).value(QString::fromLatin1(key)).toByteArray();
    // With nothing stored the array is empty, and the window keeps the place it already has.
    if (!geometry.isEmpty())
        window.widget()->restoreGeometry(geometry);
}
