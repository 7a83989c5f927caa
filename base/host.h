// The few system services the core needs: alert sounds, message boxes,
// the clipboard, ending the program and the wait cursor. The core calls
// these free functions; the program, the command-line tools and the tests
// each install their own THost.
#pragma once

#include <cstddef>

// Alert sounds.
enum class TSound { Asterisk, Question, Information };

// Message box styles. Every box has no owner window.
enum class TMessageStyle {
    Ok,                  // OK alone, no icon
    ExclamationOk,       // exclamation icon and OK
    InformationOk,       // information icon and OK
    QuestionYesNo,       // question icon with Yes and No
    QuestionYesNoCancel, // question icon with Yes, No and Cancel
    StopOk,              // stop icon and OK
};

// Answers of a message box (IDCANCEL: the Cancel button).
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// The program's caption, shown on every message box.
inline constexpr const char* kCaption = "Tourbook";

class THost {
  public:
    virtual ~THost() = default;
    virtual void alertSound(TSound sound) = 0;
    // text and caption are in the Windows character set. Returns IDOK,
    // IDYES or IDNO.
    virtual int messageBox(const char* text, const char* caption, TMessageStyle style) = 0;
    // Puts plain text on the clipboard. text holds length bytes of the
    // Windows character set, without the final NUL.
    virtual void setClipboardText(const char* text, size_t length) = 0;
    // Whether the clipboard also takes the export as an HTML table; a host
    // that takes only text spares the export building it.
    virtual bool takesClipboardTable() const { return false; }
    // Puts the text on the clipboard together with the same records as an
    // HTML table (htmlLength bytes of UTF-8), which other programs read as
    // text/html; the text is also offered as UTF-8.
    virtual void setClipboardTable(const char* text, size_t length, const char* html,
                                   size_t htmlLength) {
        (void)html;
        (void)htmlLength;
        setClipboardText(text, length);
    }
    [[noreturn]] virtual void exitProgram(int status) = 0;
    // Shows the wait cursor; returns a handle of the cursor shown before.
    virtual int showWaitCursor() = 0;
    virtual void restoreCursor(int previous) = 0;
};

// The host in force; the console host until another is installed.
THost& host();
// Installs a host (not owned); nullptr goes back to the console host.
void setHost(THost* h);

// Shorthands on the host in force.
void alertSound(TSound sound);
int messageBox(const char* text, TMessageStyle style, const char* caption = kCaption);
void putTextOnClipboard(const char* text, size_t length);
bool clipboardTakesTable();
void putTableOnClipboard(const char* text, size_t length, const char* html, size_t htmlLength);
[[noreturn]] void exitProgram(int status);

// Shows the wait cursor for the life of the object.
class TWaitCursor {
  public:
    TWaitCursor() : previous_(host().showWaitCursor()) {}
    ~TWaitCursor() { host().restoreCursor(previous_); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

  private:
    int previous_;
};
