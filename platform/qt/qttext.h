// Texts between the Windows character set of the program and Qt's Unicode.
#pragma once

#include <QString>

#include <string>

QString toQt(const char* windowsText);
QString toQt(const std::string& windowsText);
std::string fromQt(const QString& text);

// Copies at most maxChars - 1 characters of text and a final NUL into
// buffer; returns the number of characters copied. maxChars <= 0 copies
// nothing.
int copyToBuffer(const std::string& text, char* buffer, int maxChars);

// A label's text from a template text: "&&" is an ampersand, a single "&"
// only marks a mnemonic and is not shown.
QString labelText(const char* windowsText);

// Ends the program with a message on standard error: a programming error
// that must not pass unnoticed, such as a control id missing from a template.
[[noreturn]] void layerFailure(const std::string& message);
