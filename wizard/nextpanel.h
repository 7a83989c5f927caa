// Which panel follows a stage of the search wizard.
#pragma once

#include <cstdint>

class TDialog;
class TWindow;

// A new panel for the first location stage after `after` whose flag is set
// in searchParameters.searchFlags (region, state, city, name, in that
// order), or the include panel when there is none; parent is its opener.
TDialog* makeNextPanel(TWindow* parent, int16_t after);
