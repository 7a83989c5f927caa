// The main window's status line.
#include "shell/statusline.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QWidget>

TStatusLine::TStatusLine(QWidget* window) {
    bar_ = new QStatusBar(window);
    bar_->setObjectName(QStringLiteral("statusLine"));
    bar_->setSizeGripEnabled(false);
    label_ = new QLabel(bar_);
    label_->setObjectName(QStringLiteral("statusText"));
    label_->setTextFormat(Qt::PlainText);
    // The window keeps the width of its picture: a long folder is cut in
    // the label, and the whole text is its tool tip and accessible name.
    label_->setMinimumWidth(1);
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar_->addWidget(label_, 1);
    if (auto* box = qobject_cast<QBoxLayout*>(window->layout())) {
        box->addWidget(bar_);
    }
    window->adjustSize();
}

std::string TStatusLine::recordsText(int records) {
    return records == 1 ? "1 record" : std::to_string(records) + " records";
}

std::string TStatusLine::folderText(const std::string& folder) {
    return "Data folder: " + folder;
}

std::string TStatusLine::schemeText(int scheme) {
    return scheme == 1 ? "NACA regions" : "Tourbook regions";
}

std::string TStatusLine::copiedText(int count) {
    return (count == 1 ? std::string("1 record") : std::to_string(count) + " records") +
           " copied to the clipboard";
}

void TStatusLine::showTotals(int records, const std::string& folder, int scheme) {
    totals_ = recordsText(records) + " \xc2\xb7 " + schemeText(scheme);
    folder_ = folderText(folder);
    refresh();
}

void TStatusLine::showCopied(int count) {
    copied_ = count < 0 ? std::string() : copiedText(count);
    refresh();
}

void TStatusLine::showNotice(const std::string& text) {
    copied_ = text;
    refresh();
}

std::string TStatusLine::text() const {
    // One part a line, so that the narrow window shows each whole.
    std::string line = totals_ + "\n" + folder_;
    return copied_.empty() ? line : line + "\n" + copied_;
}

void TStatusLine::refresh() {
    const QString whole = QString::fromStdString(text());
    label_->setText(whole);
    label_->setToolTip(whole);
    label_->setAccessibleName(whole);
}
