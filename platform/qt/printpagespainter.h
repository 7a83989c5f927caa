// The page painter on a QPainter: a PDF writer's, a printer's or a
// preview's. Positions are points from the page's top-left corner whatever
// the device's resolution, and text is measured and drawn in one face at
// a large size scaled down, so that widths do not depend on the device.
#pragma once

#include "formats/printlayout.h"

#include <QFont>
#include <QString>

class QPainter;

class TQtPagePainter : public TPagePainter {
  public:
    // painter may be null to only measure. The painter's device must show
    // the whole page; its resolution gives the scale from points.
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
    QFont fontFor(const TPrintFont& font) const;

    QPainter* painter_;
    double scale_; // device pixels per point
};
