// The page painter on a QPainter.
#include "platform/qt/printpagespainter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <vector>

namespace {

// Text is set at this many times its size and drawn scaled down: the
// widths are then those of the face's outlines, not of a screen's pixels.
constexpr double kTextScale = 64.0;

QString fromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The face's files where the font package puts them, registered once so
// that the face is found without the system's font configuration.
QString loadFamily() {
    QString family;
    for (const char* file : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        if (id >= 0 && family.isEmpty()) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                family = families.front();
        }
    }
    return family.isEmpty() ? QStringLiteral("DejaVu Sans") : family;
}

// The text in pieces that the face sets without ligatures: each piece
// ends after an "f" that an "f", "i" or "l" follows. A PDF's text then
// reads "ff" and "fi" as their letters, which a search in a viewer finds.
std::vector<QString> unligated(const QString& text) {
    std::vector<QString> pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const QChar next = text[i + 1];
        if (text[i] == u'f' && (next == u'f' || next == u'i' || next == u'l')) {
            pieces.push_back(text.mid(start, i + 1 - start));
            start = i + 1;
        }
    }
    pieces.push_back(text.mid(start));
    return pieces;
}

} // namespace

TQtPagePainter::TQtPagePainter(QPainter* painter)
    : painter_(painter),
      scale_(painter && painter->device() ? painter->device()->logicalDpiX() / 72.0 : 1.0) {}

TQtPagePainter::~TQtPagePainter() = default;

QString TQtPagePainter::family() {
    static const QString family = loadFamily();
    return family;
}

QFont TQtPagePainter::fontFor(const TPrintFont& font) const {
    QFont f(family());
    f.setPixelSize(std::max(1, static_cast<int>(font.pointSize * kTextScale + 0.5)));
    f.setBold(font.bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

double TQtPagePainter::textWidth(std::string_view utf8, const TPrintFont& font) {
    const QFontMetricsF metrics(fontFor(font));
    double width = 0;
    for (const QString& piece : unligated(fromUtf8(utf8)))
        width += metrics.horizontalAdvance(piece);
    return width / kTextScale;
}

double TQtPagePainter::ascent(const TPrintFont& font) {
    return QFontMetricsF(fontFor(font)).ascent() / kTextScale;
}

double TQtPagePainter::lineSpacing(const TPrintFont& font) {
    return QFontMetricsF(fontFor(font)).lineSpacing() / kTextScale;
}

void TQtPagePainter::drawText(double x, double baseline, std::string_view utf8,
                              const TPrintFont& font) {
    if (!painter_)
        return;
    painter_->save();
    painter_->scale(scale_, scale_);
    painter_->translate(x, baseline);
    painter_->scale(1 / kTextScale, 1 / kTextScale);
    const QFont f = fontFor(font);
    const QFontMetricsF metrics(f);
    painter_->setFont(f);
    painter_->setPen(Qt::black);
    double at = 0;
    for (const QString& piece : unligated(fromUtf8(utf8))) {
        painter_->drawText(QPointF(at, 0), piece);
        at += metrics.horizontalAdvance(piece);
    }
    painter_->restore();
}

void TQtPagePainter::drawLine(double x1, double y1, double x2, double y2, double width) {
    if (!painter_)
        return;
    painter_->save();
    painter_->scale(scale_, scale_);
    QPen pen(Qt::black);
    pen.setWidthF(width);
    painter_->setPen(pen);
    painter_->drawLine(QPointF(x1, y1), QPointF(x2, y2));
    painter_->restore();
}
