// Templates of the search wizard's panels: the five list pickers, the music
// types panel, the select-by panel and the include panel.
#include "platform/qt/dialogtemplate.h"
#include "resources/wizardids.h"

namespace {

// The panels have no caption bar; the caption is still the window's title,
// which the task switcher and accessibility tools show.
constexpr unsigned kPanelStyle = kModalFrame;
// Shared by the list-picker form and the three panels written out in full below, so one change
// here reaches all eight templates. The rectangles were not derived from it: they are plain
// numbers, so a wider face has to be tried against the tightest texts, such as "NEXT PANEL" in its
// 52 units.
constexpr const char* kPanelFont = "Arial";
// Goes with the fixed rectangles below; none of them is computed from this value, so a larger size
// does not widen a button or move a row by itself.
constexpr int kPanelFontSize = 10;

// The list-picker form shared by the business types, region, state, city
// and name panels.
TDialogTemplate listPicker(const char* name, const char* caption, const char* heading,
                           const char* listName, int y, const char* backText, int backWidth) {
    // Designated initializers have to follow the order in which TDialogTemplate declares its
    // fields, so a new field goes in at its declared place. Down the panel the bands run from 2 to
    // 16 (heading), 19 to 76 (offered items), 75 to 89 (label and select buttons), 90 to 147
    // (chosen items) and 147 to 160 (back and next), within a height of 163. The next button
    // starts at 114 and the back button at 4, so backWidth has to stay below 110. Only texts, y
    // and backWidth vary; the control ids are the same on all five panels, so code written against
    // them fits each one.
    return {
        .name = name,
        .caption = caption,
        .className = "bordlg",
        .fontName = kPanelFont,
        .fontSize = kPanelFontSize,
        .x = 18,
        .y = y,
        .cx = 168,
        .cy = 163,
        .style = kPanelStyle,
        .controls =
            {
                // The frames reach two units from the panel's right edge, so
                // that "Deselect All" and "NEXT PANEL" lie within their span.
                {kNoId, TControlKind::ShadeFrame, "", 4, 2, 162, 14, kShadeRaised},
                {kNoId, TControlKind::CentredText, heading, 6, 5, 158, 8, 0},
                {kNoId, TControlKind::ShadeFrame, "", 4, 19, 162, 57, 0},
                // The heading says what to do; the list is named by what it
                // holds.
                {kAvailableList, TControlKind::SortedListBox, "", 7, 22, 156, 52, kTabStop | kGroup,
                 listName},
                {kNoId, TControlKind::ShadeFrame, "", 4, 75, 48, 14, 0},
                {kNoId, TControlKind::LeftText, "Selected List", 7, 77, 42, 9, 0},
                {kSelectAllButton, TControlKind::PushButton, "Select All", 66, 75, 50, 14,
                 kTabStop},
                {kDeselectAllButton, TControlKind::PushButton, "Deselect All", 115, 75, 50, 14,
                 kTabStop},
                {kNoId, TControlKind::ShadeFrame, "", 4, 90, 162, 57, 0},
                {kSelectedList, TControlKind::SortedListBox, "", 7, 93, 156, 52, kTabStop},
                {kBackButton, TControlKind::PushButton, backText, 4, 147, backWidth, 13, kTabStop},
                {kNextButton, TControlKind::DefPushButton, "NEXT PANEL", 114, 147, 52, 13,
                 kTabStop},
            },
    };
}

} // namespace

// Adds eight templates to reg, which the macro supplies: five built by listPicker and three
// written out in place. Each is registered under its name string, so a name changed here has to
// change wherever the panel is opened by it.
TOURBOOK_TEMPLATES(wizard) {
    // The name repeats the text of kTypesPanelResource as a literal, so the two have to be changed
    // together. The longer back text gets 62 units instead of 52: the button then spans 4 to 66
    // and still leaves 48 units before the next button at 114. It keeps the id kBackButton, so
    // only the wording sets it apart from the other panels' back button.
    reg.addDialog(listPicker("TypesPanel", "New Search: Business Types",
                             "Double Click to Select Business Types", "Business Types", 18,
                             "CANCEL SEARCH", 62));
    // Stands at y 6 where the other four pickers stand at 18, so its bottom edge lies at 169
    // instead of 181.
    reg.addDialog(listPicker("RegionPanel", "Search: Regions", "Double Click to Select Regions",
                             "Regions", 6, "PREV. PANEL", 52));
    // The last text but two, "States", names the offered list for tools that read the panel aloud,
    // since that list box has an empty text of its own.
    reg.addDialog(listPicker("StatePanel", "Search: States", "Double Click to Select States",
                             "States", 18, "PREV. PANEL", 52));
    // Entries that differ only in case are separate cities in cityChoices, so both spellings can
    // stand in this panel's list.
    reg.addDialog(listPicker("CityPanel", "Search: Cities", "Double Click to Select Cities",
                             "Cities", 18, "PREV. PANEL", 52));
    // Unlike the region, state and city lists, this one can hold equal lines: nameChoices adds a
    // name per record, so three selected records with the same name give three lines. Code that
    // moves items between the two lists cannot take a text as unique.
    reg.addDialog(listPicker("NamePanel", "Search: Names", "Double Click to Select Names", "Names",
                             18, "PREV. PANEL", 52));

    // Two columns of eight boxes and "Unknown" centred below. The boxes'
    // ids give their music types, so "Classic Rock" (116) stands third in
    // the left column. Each column leaves room beside its longest text for
    // the count that the panel may show there.
    reg.addDialog({
        .name = "MusicTypesPanel",
        .caption = "Set Music Type(s)",
        .className = "bordlg",
        .fontName = kPanelFont,
        .fontSize = kPanelFontSize,
        .x = 18,
        .y = 18,
        .cx = 196,
        .cy = 146,
        .style = kCaption | kSystemMenu | kModalFrame,
        .controls =
            {
                {kNoId, TControlKind::ShadeFrame, "", 4, 4, 188, 120, 0},
                {kPopBox, TControlKind::AutoCheckBox, "Pop/Top 40", 10, 8, 92, 12,
                 kTabStop | kGroup},
                {kAltRockBox, TControlKind::AutoCheckBox, "Alternative Rock", 10, 20, 92, 12,
                 kTabStop},
                {kClassicRockBox, TControlKind::AutoCheckBox, "Classic Rock", 10, 32, 92, 12,
                 kTabStop},
                {kHardRockBox, TControlKind::AutoCheckBox, "Hard Rock/Metal", 10, 44, 92, 12,
                 kTabStop},
                {kPunkBox, TControlKind::AutoCheckBox, "Punk/Hardcore", 10, 56, 92, 12, kTabStop},
                {kFolkBox, TControlKind::AutoCheckBox, "Acoustic/Folk", 10, 68, 92, 12, kTabStop},
                {kCountryBox, TControlKind::AutoCheckBox, "Country/Bluegrass", 10, 80, 92, 12,
                 kTabStop},
                {kBluesBox, TControlKind::AutoCheckBox, "Blues", 10, 92, 92, 12, kTabStop},
                {kJazzBox, TControlKind::AutoCheckBox, "Jazz", 106, 8, 82, 12, kTabStop},
                {kWorldBox, TControlKind::AutoCheckBox, "World", 106, 20, 82, 12, kTabStop},
                {kReggaeBox, TControlKind::AutoCheckBox, "Reggae", 106, 32, 82, 12, kTabStop},
                {kSkaBox, TControlKind::AutoCheckBox, "Ska", 106, 44, 82, 12, kTabStop},
                {kFunkBox, TControlKind::AutoCheckBox, "Funk", 106, 56, 82, 12, kTabStop},
                {kRhythmAndBluesBox, TControlKind::AutoCheckBox, "R&&B", 106, 68, 82, 12, kTabStop},
                {kRapBox, TControlKind::AutoCheckBox, "Rap", 106, 80, 82, 12, kTabStop},
                {kTechnoBox, TControlKind::AutoCheckBox, "Techno/Indust.", 106, 92, 82, 12,
                 kTabStop},
                {kUnknownBox, TControlKind::AutoCheckBox, "Unknown", 76, 106, 44, 12, kTabStop},
                {kSelectAllTypesButton, TControlKind::PushButton, "Select All", 6, 128, 56, 14,
                 kTabStop | kGroup},
                {kDeselectAllTypesButton, TControlKind::PushButton, "Deselect All", 70, 128, 56, 14,
                 kTabStop},
                {kNextButton, TControlKind::DefPushButton, "OK", 134, 128, 56, 14, kTabStop},
            },
    });

    // The four boxes form two columns, at 28 and 79, in rows at 20 and 32; the warning takes 48 to
    // 74, which keeps it inside the frame that ends at 79, above the buttons at 81. The warning is
    // written as two adjacent literals that the compiler joins into one text, so the space at the
    // end of the first is what separates "haven't" from "significantly".
    reg.addDialog({
        .name = "SelectByPanel",
        .caption = "Search: Select By",
        .className = "bordlg",
        .fontName = kPanelFont,
        .fontSize = kPanelFontSize,
        .x = 18,
        .y = 18,
        .cx = 142,
        .cy = 97,
        .style = kPanelStyle,
        .controls =
            {
                {kSelectByHeadingBand, TControlKind::ShadeFrame, "", 4, 3, 136, 13, kShadeRaised},
                {kNoId, TControlKind::CentredText, "SELECT BY:", 19, 5, 105, 8, 0},
                {kSelectByFrame, TControlKind::ShadeFrame, "", 4, 17, 136, 62, 0},
                {kRegionBox, TControlKind::AutoCheckBox, "Region", 28, 20, 35, 12,
                 kTabStop | kGroup},
                {kStateBox, TControlKind::AutoCheckBox, "State", 28, 32, 34, 12, kTabStop},
                {kCityBox, TControlKind::AutoCheckBox, "City", 79, 20, 58, 12, kTabStop},
                {kNameBox, TControlKind::AutoCheckBox, "Name", 79, 32, 58, 12, kTabStop},
                {kNoId, TControlKind::CentredText,
                 "Warning: selecting 'City' or 'Name' may be extremely slow if you haven't "
                 "significantly narrowed your search!",
                 7, 48, 127, 26, 0},
                {kBackButton, TControlKind::PushButton, "PREV. PANEL", 4, 81, 52, 13,
                 kTabStop | kGroup},
                {kNextButton, TControlKind::DefPushButton, "NEXT PANEL", 88, 81, 52, 13, kTabStop},
            },
    });

    // Rows are 15 units apart, from 20 to 80, and each drop-down list shares the y of its box, so
    // a moved row means moving both. The lists' heights of 42 to 46 reach past the next rows
    // because, as in Win32 templates, the height of a drop-down list takes in its opened part. The
    // lists start disabled and empty, so the panel's code has to fill and enable them. The texts
    // it puts in have to match delimiterCode exactly: "tab" gives 't', but "Tab" would give 'c'. A
    // further group also needs its entry in kIncludeBoxes and, if it has a delimiter, in
    // kDelimiterLists, at the same index.
    reg.addDialog({
        .name = "IncludePanel",
        .caption = "Search: What to Include",
        .className = "bordlg",
        .fontName = kPanelFont,
        .fontSize = kPanelFontSize,
        .x = 18,
        .y = 18,
        .cx = 145,
        .cy = 115,
        .style = kPanelStyle,
        .controls =
            {
                {kIncludeHeadingBand, TControlKind::ShadeFrame, "", 4, 2, 137, 13, kShadeRaised},
                {kNoId, TControlKind::LeftText, "WHAT TO INCLUDE:", 7, 4, 79, 8, 0},
                {kNoId, TControlKind::LeftText, "DELIMITERS", 88, 4, 50, 8, 0},
                {kIncludeFrame, TControlKind::ShadeFrame, "", 4, 17, 137, 80, 0},
                {kIncludeNameBox, TControlKind::AutoCheckBox, "Name", 10, 20, 39, 12,
                 kTabStop | kGroup},
                {kNameDelimiterList, TControlKind::DropDownList, "", 86, 20, 49, 42,
                 kTabStop | kDisabled, "Name delimiter"},
                {kIncludeAddressBox, TControlKind::AutoCheckBox, "Address", 10, 35, 40, 12,
                 kTabStop},
                {kAddressDelimiterList, TControlKind::DropDownList, "", 86, 35, 49, 42,
                 kTabStop | kDisabled, "Address delimiter"},
                {kIncludePhoneBox, TControlKind::AutoCheckBox, "Phone Number", 10, 50, 58, 12,
                 kTabStop},
                {kPhoneDelimiterList, TControlKind::DropDownList, "", 86, 50, 49, 43,
                 kTabStop | kDisabled, "Phone number delimiter"},
                {kIncludeFaxBox, TControlKind::AutoCheckBox, "FAX Number", 10, 65, 59, 12,
                 kTabStop},
                {kFaxDelimiterList, TControlKind::DropDownList, "", 86, 65, 49, 46,
                 kTabStop | kDisabled, "FAX number delimiter"},
                {kIncludeContactBox, TControlKind::AutoCheckBox, "Contact Person", 10, 80, 62, 12,
                 kTabStop},
                {kBackButton, TControlKind::PushButton, "PREV. PANEL", 4, 100, 52, 13,
                 kTabStop | kGroup},
                {kNextButton, TControlKind::DefPushButton, "GO!", 90, 100, 52, 13, kTabStop},
            },
    });
}
