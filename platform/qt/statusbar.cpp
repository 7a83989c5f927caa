// Status bars.
#include "platform/qt/statusbar.h"

#include "platform/qt/window.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QWidget>

TStatusBar::TStatusBar(TWindow& window) {
    QWidget* top = window.widget();
    auto* bar = new QStatusBar(top);
    bar->setObjectName(QStringLiteral("statusLine"));
    bar->setSizeGripEnabled(false);
    label_ = new QLabel(bar);
    label_->setObjectName(QStringLiteral("statusText"));
    label_->setTextFormat(Qt::PlainText);
    // The window keeps the width of its contents: a long text is cut in the
    // label.
    label_->setMinimumWidth(1);
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(label_, 1);
    if (auto* box = qobject_cast<QBoxLayout*>(top->layout())) {
        box->addWidget(bar);
    }
    top->adjustSize();
}

void TStatusBar::SetText(const std::string& utf8) {
    const QString whole = QString::fromStdString(utf8);
    label_->setText(whole);
    label_->setToolTip(whole);
    label_->setAccessibleName(whole);
}
