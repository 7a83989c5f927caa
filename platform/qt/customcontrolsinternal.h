// Inside the layer: the entry point table of the loaded custom-control
// library.
#pragma once

#include "platform/qt/customcontrolapi.h"

// The table, or null while the library is not loaded.
const TCustomControlTable* customControlTable();
