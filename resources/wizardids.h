// Control ids and results of the search wizard's panels. The templates in
// wizardtemplates.cpp, the panels in wizard/ and the tests use these names.
#pragma once

#include "search/musictypes.h"
#include "search/searchparameters.h"

#include <cstdint>

// Results a panel ends with.
inline constexpr int kSearchFinished = 1000; // every panel beneath closes too
inline constexpr int kBackRestored = 1001;   // back; the selection was restored
inline constexpr int kBackOrCancel = 2;      // back or cancel; nothing restored

// Buttons every panel of the chain has: "NEXT PANEL" (also "GO!" and the
// music types panel's "OK"), which is the OK command, and the back button
// ("PREV. PANEL", on the business types panel "CANCEL SEARCH").
inline constexpr int kNextButton = 1;
inline constexpr int kBackButton = 122;

// The list pickers: business types, regions, states, cities, names.
inline constexpr int kSelectAllButton = 104;
inline constexpr int kDeselectAllButton = 105;
inline constexpr int kAvailableList = 111;
inline constexpr int kSelectedList = 112;

// The music types panel. The box of music type bit k has the id
// kFirstMusicTypeBox + k, wherever it stands on the panel.
inline constexpr int kPopBox = 101;
inline constexpr int kAltRockBox = 102;
inline constexpr int kHardRockBox = 103;
inline constexpr int kPunkBox = 104;
inline constexpr int kFolkBox = 105;
inline constexpr int kCountryBox = 106;
inline constexpr int kBluesBox = 107;
inline constexpr int kJazzBox = 108;
inline constexpr int kWorldBox = 109;
inline constexpr int kReggaeBox = 110;
inline constexpr int kSkaBox = 111;
inline constexpr int kFunkBox = 112;
inline constexpr int kRhythmAndBluesBox = 113;
inline constexpr int kRapBox = 114;
inline constexpr int kTechnoBox = 115;
inline constexpr int kClassicRockBox = 116;
inline constexpr int kUnknownBox = 117;
inline constexpr int kFirstMusicTypeBox = kPopBox;
inline constexpr int kMusicTypeBoxCount = kUnknownBox - kFirstMusicTypeBox + 1;
// One box for each music type bit: the panel reads and sets the bits by the
// boxes' order.
static_assert(kMusicTypeBoxCount == kMusicTypeCount);
inline constexpr int kSelectAllTypesButton = 201;
inline constexpr int kDeselectAllTypesButton = 202;

// The select-by panel.
inline constexpr int kSelectByFrame = 101;
inline constexpr int kSelectByHeadingBand = 102;
inline constexpr int kRegionBox = 103;
inline constexpr int kStateBox = 104;
inline constexpr int kCityBox = 105;
inline constexpr int kNameBox = 106;

// The include panel: a box per field group and, for every group but the
// contact, the drop-down list of the delimiter that follows it.
inline constexpr int kIncludeFrame = 101;
inline constexpr int kIncludeHeadingBand = 102;
inline constexpr int kIncludeNameBox = 103;
inline constexpr int kIncludeAddressBox = 104;
inline constexpr int kIncludePhoneBox = 105;
inline constexpr int kIncludeFaxBox = 106;
inline constexpr int kIncludeContactBox = 107;
inline constexpr int kNameDelimiterList = 131;
inline constexpr int kAddressDelimiterList = 132;
inline constexpr int kPhoneDelimiterList = 133;
inline constexpr int kFaxDelimiterList = 134;
// In the order of the groups' includeFlags bits and delimiters entries.
inline constexpr int kIncludeBoxes[] = {kIncludeNameBox, kIncludeAddressBox, kIncludePhoneBox,
                                        kIncludeFaxBox, kIncludeContactBox};
inline constexpr int kDelimiterLists[] = {kNameDelimiterList, kAddressDelimiterList,
                                          kPhoneDelimiterList, kFaxDelimiterList};

// Stages the back steps rebuild the selection with: every stage that came
// before the panel's own, up to the stage just before it.
inline constexpr int16_t kBackMaskRegion = kStageTypes | kStageMusic;
inline constexpr int16_t kBackMaskState = kStageTypes | kStageMusic;
inline constexpr int16_t kBackMaskCity = kStageTypes | kStageMusic | kStageRegion;
inline constexpr int16_t kBackMaskName = kStageTypes | kStageMusic | kStageRegion | kStageState;
inline constexpr int16_t kBackMaskInclude =
    kStageTypes | kStageMusic | kStageRegion | kStageState | kStageCity;
