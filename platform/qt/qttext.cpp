// Conversions between the Windows character set and Qt's strings.
#include "platform/qt/qttext.h"

#include "base/charset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Carries texts between the program's character set and Qt's strings, with UTF-8 as the step
// between, and holds small helpers for buffers, labels and fatal errors. A null pointer becomes a
// null QString.
QString toQt(const char* windowsText) {
    return windowsText ? QString::fromStdString(windowsToUtf8(windowsText)) : QString();
}

QString toQt(const std::string& windowsText) {
    return QString::fromStdString(windowsToUtf8(windowsText.data(), windowsText.size()));
}

std::string fromQt(const QString& text) {
    return utf8ToWindows(text.toStdString());
}

// Cuts a text that does not fit: "Monday" with maxChars 4 leaves "Mon" and returns 3. A null
// buffer returns 0.
int copyToBuffer(const std::string& text, char* buffer, int maxChars) {
    if (!buffer || maxChars <= 0) {
        return 0;
    }
    const size_t n = std::min(text.size(), static_cast<size_t>(maxChars - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// "&Save && Close" becomes "Save & Close": a pair gives one ampersand and skips both characters,
// while a single one is dropped, also at the end of the text.
QString labelText(const char* windowsText) {
    const QString text = toQt(windowsText);
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                shown += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        shown += text[i];
    }
    return shown;
}

void layerFailure(const std::string& message) {
    std::fprintf(stderr, "Tourbook: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}
