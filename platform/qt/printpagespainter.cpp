// The page painter on a QPainter.
#include "platform/qt/printpagespainter.h"

#include "base/charset.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <cmath>
#include <vector>

namespace {

// Text is set at this many times its size and drawn scaled down: the
// widths are then those of the face's outlines, not of a screen's pixels.
constexpr double kTextScale = 64.0;
// The size in pixels at which the face's advances and kerning are read
// once; other sizes scale them.
constexpr int kReferencePixels = 2048;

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
      scale_(painter && painter->device() ? painter->device()->logicalDpiX() / 72.0 : 1.0),
      base_(painter ? painter->worldTransform() : QTransform()) {}

TQtPagePainter::~TQtPagePainter() = default;

QString TQtPagePainter::family() {
    static const QString family = loadFamily();
    return family;
}

const TQtPagePainter::TFace& TQtPagePainter::faceFor(const TPrintFont& font) {
    const int pixels = std::max(1, static_cast<int>(std::lround(font.pointSize * kTextScale)));
    std::unique_ptr<TFace>& face = faces_[{pixels, font.bold}];
    if (!face) {
        QFont f(family());
        f.setPixelSize(pixels);
        f.setBold(font.bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setKerning(true);
        f.setStyleStrategy(QFont::PreferOutline);
        face = std::make_unique<TFace>(TFace{f, QFontMetricsF(f), QRawFont::fromFont(f)});
    }
    return *face;
}

quint32 TQtPagePainter::TGlyphs::glyphOf(char32_t cp) {
    const auto found = glyph.find(cp);
    if (found != glyph.end())
        return found->second;
    char16_t units[2] = {static_cast<char16_t>(cp), 0};
    qsizetype count = 1;
    if (cp >= 0x10000) {
        units[0] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        units[1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        count = 2;
    }
    const QList<quint32> one =
        reference.glyphIndexesForString(QString(reinterpret_cast<const QChar*>(units), count));
    return glyph.emplace(cp, one.size() == 1 ? one.front() : 0).first->second;
}

double TQtPagePainter::TGlyphs::advanceOf(quint32 index) {
    const auto found = advance.find(index);
    if (found != advance.end())
        return found->second;
    const QList<QPointF> a = reference.advancesForGlyphIndexes(
        {index}, QRawFont::LayoutFlags(QRawFont::UseDesignMetrics));
    return advance.emplace(index, a.isEmpty() ? 0.0 : a.front().x()).first->second;
}

double TQtPagePainter::TGlyphs::kernOf(quint32 before, quint32 index) {
    const uint64_t pair = (uint64_t{before} << 32) | index;
    const auto found = kern.find(pair);
    if (found != kern.end())
        return found->second;
    const QList<QPointF> a = reference.advancesForGlyphIndexes(
        {before, index},
        QRawFont::LayoutFlags(QRawFont::KernedAdvances | QRawFont::UseDesignMetrics));
    const double k = a.size() == 2 ? a.front().x() - advanceOf(before) : 0.0;
    return kern.emplace(pair, k).first->second;
}

bool TQtPagePainter::placeGlyphs(std::string_view utf8, bool bold, int pixels, double& width) {
    TGlyphs& cache = glyphs_[bold ? 1 : 0];
    if (!cache.reference.isValid()) {
        QFont f(family());
        f.setPixelSize(kReferencePixels);
        f.setBold(bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        cache.reference = QRawFont::fromFont(f);
    }
    glyphIndexes_.clear();
    offsets_.clear();
    double at = 0;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        size_t bytes = 0;
        if (decodeUtf8(utf8.data() + i, utf8.size() - i, cp, bytes) != TUtf8Read::Character)
            return false;
        i += bytes;
        const quint32 glyph = cache.glyphOf(cp);
        if (glyph == 0)
            return false;
        // The pair's kerning moves the glyph against the one before.
        if (!glyphIndexes_.isEmpty())
            at += cache.kernOf(glyphIndexes_.back(), glyph);
        glyphIndexes_.push_back(glyph);
        offsets_.push_back(at * pixels / kReferencePixels);
        at += cache.advanceOf(glyph);
    }
    width = at * pixels / kReferencePixels;
    return true;
}

double TQtPagePainter::textWidth(std::string_view utf8, const TPrintFont& font) {
    const TFace& face = faceFor(font);
    double width = 0;
    if (!placeGlyphs(utf8, font.bold, face.font.pixelSize(), width)) {
        width = 0;
        for (const QString& piece : unligated(fromUtf8(utf8)))
            width += face.metrics.horizontalAdvance(piece);
    }
    return width / kTextScale;
}

double TQtPagePainter::ascent(const TPrintFont& font) {
    return faceFor(font).metrics.ascent() / kTextScale;
}

double TQtPagePainter::lineSpacing(const TPrintFont& font) {
    return faceFor(font).metrics.lineSpacing() / kTextScale;
}

void TQtPagePainter::drawText(double x, double baseline, std::string_view utf8,
                              const TPrintFont& font) {
    if (!painter_)
        return;
    const TFace& face = faceFor(font);
    // The face's glyphs one after the other, as textWidth measured them.
    // While a page is drawn whole, the glyphs of one face are gathered and
    // drawn in one run, in the text's units from the page's corner.
    double width = 0;
    if (placeGlyphs(utf8, font.bold, face.font.pixelSize(), width)) {
        const bool gather = batching_;
        if (!gather || pendingFace_ != &face)
            flush();
        pendingFace_ = &face;
        const double left = gather ? x * kTextScale : 0;
        const double top = gather ? baseline * kTextScale : 0;
        // Each glyph sits on a whole unit (1/64 pt) from the text's start,
        // never right of where it was measured: the PDF then moves from
        // glyph to glyph by whole numbers, a third fewer bytes to write and
        // compress, and the line still ends within its measured width.
        for (qsizetype i = 0; i < glyphIndexes_.size(); ++i) {
            pendingGlyphs_.push_back(glyphIndexes_[i]);
            pendingPositions_.push_back(
                QPointF(left + std::floor(offsets_[static_cast<size_t>(i)]), top));
        }
        if (!gather)
            flush(x, baseline);
        return;
    }
    // A text with a character that the face lacks is shaped by Qt, which
    // finds it in another font.
    flush();
    setTextTransform(x, baseline);
    painter_->setFont(face.font);
    painter_->setPen(Qt::black);
    double at = 0;
    for (const QString& piece : unligated(fromUtf8(utf8))) {
        painter_->drawText(QPointF(at, 0), piece);
        at += face.metrics.horizontalAdvance(piece);
    }
}

void TQtPagePainter::setTextTransform(double x, double baseline) {
    // From the text's own units, kTextScale to the point, to the device.
    const double unit = scale_ / kTextScale;
    painter_->setWorldTransform(QTransform(unit, 0, 0, unit, x * scale_, baseline * scale_) *
                                base_);
}

void TQtPagePainter::flush(double x, double baseline) {
    if (pendingGlyphs_.isEmpty())
        return;
    setTextTransform(x, baseline);
    painter_->setPen(Qt::black);
    QGlyphRun run;
    run.setRawFont(pendingFace_->raw);
    run.setGlyphIndexes(pendingGlyphs_);
    run.setPositions(pendingPositions_);
    painter_->drawGlyphRun(QPointF(0, 0), run);
    pendingGlyphs_.clear();
    pendingPositions_.clear();
}

void TQtPagePainter::drawLine(double x1, double y1, double x2, double y2, double width) {
    if (!painter_)
        return;
    flush();
    painter_->setWorldTransform(QTransform(scale_, 0, 0, scale_, 0, 0) * base_);
    QPen pen(Qt::black);
    pen.setWidthF(width);
    painter_->setPen(pen);
    painter_->drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void TQtPagePainter::drawPage(const TPrintLayout& layout, int index) {
    batching_ = painter_ != nullptr;
    layout.drawPage(index, *this);
    if (painter_)
        flush();
    batching_ = false;
}
