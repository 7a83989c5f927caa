// The preview window and the print dialog of a print job. Both draw the
// pages of a layout through the page painter that writes its PDF file, so
// the pages on screen, on paper and in the file are the same.
#pragma once

#include "base/failure.h"

class TPrintLayout;
class TWindow;

// Shows every page of layout in the preview window over parent (null: no
// parent), from which the user may also print them; returns once the
// window is closed.
void previewPages(const TPrintLayout& layout, TWindow* parent);

// The print dialog over parent, then the pages the user chose there on the
// printer chosen. Returns the number of pages sent, 0 when the user
// cancelled, or -1 with the failure when the printer took none.
int printPages(const TPrintLayout& layout, TWindow* parent, TFailure* failure = nullptr);
