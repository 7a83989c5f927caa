// The page painter on a QPainter: a PDF writer's, a printer's or a
// preview's. Positions are points from the page's top-left corner whatever
// the device's resolution, and text is measured and drawn in one face at
// a large size scaled down, so that widths do not depend on the device.
#pragma once

#include "formats/printlayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QPainter;

class TQtPagePainter : public TPagePainter {
  public:
    // painter may be null to only measure. The device's resolution gives
    // the scale from points, and the page's corner is the device's origin
    // under the painter's transform when the painter is made (a printer
    // draws so with QPrinter::setFullPage(true)). One painter draws page
    // after page on its device; the transforms it sets stay on the QPainter
    // until the caller restores its own (QPainter::save before, restore
    // after).
    explicit TQtPagePainter(QPainter* painter);
    ~TQtPagePainter() override;

    double textWidth(std::string_view utf8, const TPrintFont& font) override;
    double ascent(const TPrintFont& font) override;
    double lineSpacing(const TPrintFont& font) override;
    void drawText(double x, double baseline, std::string_view utf8,
                  const TPrintFont& font) override;
    void drawLine(double x1, double y1, double x2, double y2, double width) override;

    // The face the pages are set in.
    static QString family();

  private:
    // A font of the face at one size and weight, with its metrics; made
    // once per painter.
    struct TFace {
        QFont font;
        QFontMetricsF metrics;
        QRawFont raw;
    };
    const TFace& faceFor(const TPrintFont& font);
    // The glyphs of the face's characters with their advances and the
    // kerning of their pairs, read at one size as they are first met.
    struct TGlyphs {
        QRawFont reference;
        std::unordered_map<char32_t, quint32> glyph;
        std::unordered_map<quint32, double> advance;
        std::unordered_map<uint64_t, double> kern;

        quint32 glyphOf(char32_t cp); // 0 when the face has none
        double advanceOf(quint32 index);
        // How much nearer index is set after before.
        double kernOf(quint32 before, quint32 index);
    };
    // Sets glyphIndexes_ and offsets_ (from the start, in pixels of the
    // size) to the glyphs of utf8 one after another, and width to their
    // advance; false when the face lacks one of its characters.
    bool placeGlyphs(std::string_view utf8, bool bold, int pixels, double& width);

    QPainter* painter_;
    double scale_;    // device pixels per point
    QTransform base_; // the painter's transform when the painter was made
    std::map<std::pair<int, bool>, std::unique_ptr<TFace>> faces_;
    const TFace* current_ = nullptr; // the face the painter is set to
    TGlyphs glyphs_[2];              // regular, bold
    QList<quint32> glyphIndexes_;
    std::vector<double> offsets_;
};
