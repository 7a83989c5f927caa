// The host of the windowed program: message boxes, alert sounds from the
// desktop's sound theme, the wait cursor, the clipboard and the end of the
// program, over Qt. Installs itself as the host in force for its lifetime.
#pragma once

#include "base/host.h"

#include <QString>
#include <QStringList>

class TQtHost : public THost {
  public:
    TQtHost();
    ~TQtHost() override;

    // Plays the sound of the desktop's sound theme when one is installed
    // (through canberra-gtk-play, or paplay on a theme's file), started
    // detached; the system bell otherwise.
    void alertSound(TSound sound) override;
    int messageBox(const char* text, const char* caption, TMessageStyle style) override;
    // The text is converted from the Windows character set to Unicode.
    void setClipboardText(const char* text, size_t length) override;
    bool takesClipboardTable() const override { return true; }
    // Offers text/plain, text/plain;charset=utf-8 and text/html.
    void setClipboardTable(const char* text, size_t length, const char* html,
                           size_t htmlLength) override;
    // Ends the process at once with status, without running destructors.
    [[noreturn]] void exitProgram(int status) override;
    // The wait cursor over every window of the program; restoreCursor shows
    // again the cursor shown before the matching showWaitCursor.
    int showWaitCursor() override;
    void restoreCursor(int previous) override;

    // The command that plays a sound, or an empty list for the system bell.
    // The helper program is named by its absolute path.
    static QStringList soundCommand(TSound sound);
    // The absolute path of the executable file of that name in the first
    // absolute entry of PATH that holds one; empty when none does. Relative
    // entries are skipped.
    static QString findProgram(const QString& name);
};
