// The pages of a print layout drawn with Qt: a painter that measures text
// in the fonts the pages are drawn in, and the PDF file of a layout. The
// same face (DejaVu Sans, embedded in the PDF) serves the preview, the
// printer and the PDF, so their pages are the same. No Qt type appears
// here; platform/qt/printpagespainter.h draws on a QPainter.
#pragma once

#include "base/failure.h"
#include "formats/printlayout.h"

#include <memory>
#include <string>

// Makes sure a Qt application exists for the fonts: without one (a
// command-line tool), one of the offscreen platform is made, which needs
// no display. Call before anything else of this header.
void ensurePrintApplication();

// A painter that only measures, with the fonts of the pages; for the
// layouts' factories.
std::unique_ptr<TPagePainter> makeMeasuringPainter();

// Writes every page of layout to the PDF file at path, which is replaced
// only once it is whole; the fonts are embedded. false with the failure.
bool writePdf(const TPrintLayout& layout, const std::string& path, TFailure* failure = nullptr);
