// The program's host over Qt.
#include "platform/qt/qthost.h"

#include "platform/qt/messagebox.h"
#include "platform/qt/qttext.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

namespace {
// Answers the program's host calls with Qt. A sound goes from event name to theme file to a helper
// program started detached, and ends at the system bell when a link of that chain is missing.
// Clipboard texts are converted to Unicode first, and message boxes go to showMessageBox. This
// counter follows the wait cursors pushed on Qt's stack of override cursors; it is one count for
// the whole process, so showWaitCursor and restoreCursor have to be called as nested pairs.
int waitCursorDepth = 0;

// Event sound names of the freedesktop sound theme, best first.
QStringList soundNames(TSound sound) {
    switch (sound) {
    case TSound::Asterisk:
        return {QStringLiteral("dialog-warning"), QStringLiteral("bell")};
    case TSound::Question:
        return {QStringLiteral("dialog-question"), QStringLiteral("dialog-information")};
    case TSound::Information:
        return {QStringLiteral("dialog-information"), QStringLiteral("message")};
    }
    // A value outside the cases gets no names, which leads alertSound to the bell.
    return {};
}

// The folders of the standard locations come first and the two fixed ones last, so a sound found
// in an earlier folder wins. Within a folder .oga is tried before .ogg and .wav. An empty result
// means that no folder has the sound.
QString themeSoundFile(const QString& name) {
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    dirs << QStringLiteral("/usr/share") << QStringLiteral("/usr/local/share");
    for (const QString& dir : dirs) {
        for (const char* ext : {".oga", ".ogg", ".wav"}) {
            const QString path =
                dir + QStringLiteral("/sounds/freedesktop/stereo/") + name + QLatin1String(ext);
            if (QFileInfo::exists(path)) {
                return path;
            }
        }
    }
    return {};
}
} // namespace

TQtHost::TQtHost() {
    setHost(this);
}

TQtHost::~TQtHost() {
    // A host installed after this one stays in force; only the object's own registration is taken
    // back.
    if (&host() == this) {
        setHost(nullptr);
    }
}

QString TQtHost::findProgram(const QString& name) {
    const QString path = QString::fromLocal8Bit(qgetenv("PATH"));
    for (const QString& dir : path.split(QLatin1Char(':'))) {
        // A relative entry (".", "bin", the empty entry) names a folder of
        // the working directory, where any file may lie: only absolute
        // entries are searched.
        if (!QDir::isAbsolutePath(dir)) {
            continue;
        }
        const QFileInfo program(QDir(dir).filePath(name));
        if (program.isFile() && program.isExecutable()) {
            return program.absoluteFilePath();
        }
    }
    return {};
}

// The first name that has a theme file decides. The list holds the program first and its arguments
// after it, the form alertSound splits up.
QStringList TQtHost::soundCommand(TSound sound) {
    const QStringList names = soundNames(sound);
    // canberra plays by event name from the desktop's own theme, but only
    // when the theme exists on disk; without a theme file it stays silent.
    for (const QString& name : names) {
        const QString file = themeSoundFile(name);
        if (file.isEmpty()) {
            continue;
        }
        const QString canberra = findProgram(QStringLiteral("canberra-gtk-play"));
        if (!canberra.isEmpty()) {
            return {canberra, QStringLiteral("-i"), name};
        }
        const QString paplay = findProgram(QStringLiteral("paplay"));
        if (!paplay.isEmpty()) {
            return {paplay, file};
        }
        // The search for the two players does not depend on the sound name, so the next name could
        // not find one either.
        break;
    }
    return {};
}

void TQtHost::alertSound(TSound sound) {
    const QStringList command = soundCommand(sound);
    // The arguments are passed as a list, without a shell. A helper that cannot be started also
    // ends in the beep.
    if (command.isEmpty() || !QProcess::startDetached(command.first(), command.mid(1))) {
        QApplication::beep();
    }
}

int TQtHost::messageBox(const char* text, const char* caption, TMessageStyle style) {
    return showMessageBox(text, caption, style);
}

void TQtHost::setClipboardText(const char* text, size_t length) {
    // The length counts, not a final NUL. A null text becomes an empty one whatever length says.
    const std::string bytes(text ? text : "", text ? length : 0);
    QGuiApplication::clipboard()->setText(toQt(bytes));
}

void TQtHost::setClipboardTable(const char* text, size_t length, const char* html,
                                size_t htmlLength) {
    const std::string bytes(text ? text : "", text ? length : 0);
    const QString unicode = toQt(bytes);
    // The clipboard owns the data from here on.
    auto* data = new QMimeData;
    data->setText(unicode);
    data->setData(QStringLiteral("text/plain;charset=utf-8"), unicode.toUtf8());
    // Unlike the text, the HTML bytes are handed over unconverted, so the caller supplies them in
    // their final encoding.
    data->setData(QStringLiteral("text/html"),
                  QByteArray(html ? html : "", html ? static_cast<qsizetype>(htmlLength) : 0));
    QGuiApplication::clipboard()->setMimeData(data);
}

void TQtHost::exitProgram(int status) {
    // _Exit need not write out buffered C streams, so they are flushed while that is still
    // possible.
    std::fflush(nullptr);
    std::_Exit(status);
}

int TQtHost::showWaitCursor() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Returns the depth before this cursor, which is what restoreCursor needs to undo it.
    return waitCursorDepth++;
}

void TQtHost::restoreCursor(int previous) {
    // Pops down to the given depth. After two nested calls that returned 0 and 1, restoreCursor(0)
    // removes both cursors, and a second restoreCursor(0) does nothing. The test against 0 keeps a
    // negative argument from popping more than was pushed.
    while (waitCursorDepth > previous && waitCursorDepth > 0) {
        QGuiApplication::restoreOverrideCursor();
        --waitCursorDepth;
    }
}
