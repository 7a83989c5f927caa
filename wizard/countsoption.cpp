// The record counts option of the search panels.
#include "wizard/countsoption.h"

namespace {
bool shown = true;
} // namespace

bool showRecordCounts() {
    return shown;
}

void setShowRecordCounts(bool show) {
    shown = show;
}
