// "BorRadio": radio buttons with a diamond.
#include "bwcc/bwccwidgets.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {
constexpr int kDiamond = 12; // the diamond's width and height
constexpr int kGap = 5;      // between the diamond and the text
} // namespace

TDiamondRadio::TDiamondRadio(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}

QSize TDiamondRadio::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    const QSize textSize = fm.size(Qt::TextShowMnemonic, text());
    // The 4 spare pixels leave room for the focus rectangle, drawn slightly wider than the text; a
    // text 40 wide and 15 high gives 61 by 17.
    return QSize(kDiamond + kGap + textSize.width() + 4, std::max(kDiamond, textSize.height()) + 2);
}

// The whole widget takes the click, so the clickable area does not depend on where the style would
// place its own circle and label.
bool TDiamondRadio::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void TDiamondRadio::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int cy = height() / 2;
    // In a widget 20 high, cy is 10 and the corners are (6.5, 4), (12.5, 10), (6.5, 16) and (0.5,
    // 10).
    const QPointF top(kDiamond / 2.0 + 0.5, cy - kDiamond / 2.0);
    QPainterPath diamond;
    diamond.moveTo(top);
    diamond.lineTo(kDiamond + 0.5, cy);
    diamond.lineTo(kDiamond / 2.0 + 0.5, cy + kDiamond / 2.0);
    diamond.lineTo(0.5, cy);
    diamond.closeSubpath();
    // Checked, the diamond fills; pressed, it darkens before it fills.
    QColor fill = isChecked() ? bwcc::accent() : bwcc::light();
    if (isDown()) {
        fill = fill.darker(120);
    }
    // Tested last, so that the disabled colours replace whatever was chosen above.
    if (!isEnabled()) {
        fill = isChecked() ? bwcc::shadow() : bwcc::face();
    }
    p.fillPath(diamond, fill);
    p.setPen(QPen(isEnabled() ? QColor(0x20, 0x20, 0x20) : bwcc::shadow(), 1));
    p.drawPath(diamond);
    p.setRenderHint(QPainter::Antialiasing, false);

    const QRect textRect(kDiamond + kGap, 0, width() - kDiamond - kGap, height());
    style()->drawItemText(&p, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                          palette(), isEnabled(), text(), QPalette::WindowText);
    if (hasFocus()) {
        // Measured with the same flags as the drawing, so the rectangle follows the text; its left
        // edge stays within the gap, clear of the diamond.
        const QRect used = style()->itemTextRect(
            fontMetrics(), textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
            isEnabled(), text());
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(used.adjusted(-2, -1, 1, 0));
    }
}
