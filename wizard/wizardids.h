// Control ids and results shared by the panels of the search wizard.
#pragma once

#include <cstdint>

// Results a panel ends with.
inline constexpr int kSearchFinished = 1000; // every panel beneath closes too
inline constexpr int kBackRestored = 1001;   // back; the selection was restored
inline constexpr int kBackOrCancel = 2;      // back or cancel; nothing restored

// Controls of the list pickers.
inline constexpr int kNextButton = 1;
inline constexpr int kSelectAllButton = 104;
inline constexpr int kDeselectAllButton = 105;
inline constexpr int kAvailableList = 111;
inline constexpr int kSelectedList = 112;
inline constexpr int kBackButton = 122;

// Stage masks the back steps rebuild the selection with: every stage that
// came before the panel's own, up to the stage just before it.
inline constexpr int16_t kBackMaskRegion = 0x3;
inline constexpr int16_t kBackMaskState = 0x3;
inline constexpr int16_t kBackMaskCity = 0x7;
inline constexpr int16_t kBackMaskName = 0xF;
inline constexpr int16_t kBackMaskInclude = 0x1F;
