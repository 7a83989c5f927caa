// Status bars.
#include "platform/qt/statusbar.h"

#include "platform/qt/window.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStatusBar>
#include <QStringList>
#include <QWidget>

namespace {

// The bar's text: each line that its width cannot hold is cut in the
// middle, so that both ends of a long folder stay in sight, and cut again
// whenever the width changes.
class TElidingLabel : public QLabel {
  public:
    explicit TElidingLabel(QWidget* parent) : QLabel(parent) {}

    void setWholeText(const QString& text) {
        whole_ = text;
        elide();
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }
    void showEvent(QShowEvent* event) override {
        QLabel::showEvent(event);
        elide();
    }

  private:
    void elide() {
        // Until the label is shown its width is not yet the window's.
        if (!isVisible()) {
            setText(whole_);
            return;
        }
        const QFontMetrics metrics(font());
        const int width = contentsRect().width();
        QStringList lines = whole_.split(QLatin1Char('\n'));
        for (QString& line : lines) {
            line = metrics.elidedText(line, Qt::ElideMiddle, width);
        }
        setText(lines.join(QLatin1Char('\n')));
    }

    QString whole_;
};

} // namespace

TStatusBar::TStatusBar(TWindow& window) {
    QWidget* top = window.widget();
    auto* bar = new QStatusBar(top);
    bar->setObjectName(QStringLiteral("statusLine"));
    bar->setSizeGripEnabled(false);
    auto* label = new TElidingLabel(bar);
    label_ = label;
    label_->setObjectName(QStringLiteral("statusText"));
    label_->setTextFormat(Qt::PlainText);
    // The window keeps the width of its contents: a long text is cut in the
    // label.
    label_->setMinimumWidth(1);
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(label_, 1);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (auto* box = qobject_cast<QBoxLayout*>(top->layout())) {
        // A window made larger keeps its contents at the top and the bar
        // across its bottom.
        box->addStretch(1);
        box->addWidget(bar);
    }
    top->adjustSize();
}

void TStatusBar::SetText(const std::string& utf8) {
    const QString whole = QString::fromStdString(utf8);
    static_cast<TElidingLabel*>(label_)->setWholeText(whole);
    label_->setToolTip(whole);
    label_->setAccessibleName(whole);
    // A text of more lines than before makes the window taller rather than
    // losing its last line below the window's edge.
    QWidget* top = label_->window();
    if (top->layout()) {
        top->layout()->activate();
        const int need = top->sizeHint().height();
        if (top->height() < need) {
            top->resize(top->width(), need);
        }
    }
}
