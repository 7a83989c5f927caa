// The page painter on a QPainter.
#include "platform/qt/printpagespainter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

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
    return metrics.horizontalAdvance(fromUtf8(utf8)) / kTextScale;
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
    painter_->setFont(fontFor(font));
    painter_->setPen(Qt::black);
    painter_->drawText(QPointF(0, 0), fromUtf8(utf8));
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
