// The template of the panel "DuplicatesPanel", in the look of the editor:
// a title band, the groups and the chosen group's fields in a shaded frame
// with the choices of the merge under them, and the buttons below.
#include "platform/qt/dialogtemplate.h"
#include "resources/duplicateids.h"

TOURBOOK_TEMPLATES(duplicate) {
    // The controls stand in the order of the Tab key.
    reg.addDialog({
        .name = kDuplicatesResource,
        .caption = "DUPLICATES",
        .className = "bordlg",
        .fontName = "Arial",
        .fontSize = 10,
        .x = 8,
        .y = 6,
        .cx = 300,
        .cy = 232,
        .style = kModalFrame | kSystemMenu,
        .controls =
            {
                {kDupTitleBand, TControlKind::ShadeFrame, "", 4, 3, 292, 14, kShadeRaised},
                {kNoId, TControlKind::CentredText, "DUPLICATES", 8, 6, 284, 8, 0},
                {kDupFrame, TControlKind::ShadeFrame, "", 4, 20, 292, 190, 0},
                {kNoId, TControlKind::LeftText, "Likely duplicates:", 9, 23, 150, 8, 0},
                {kDupGroupTable, TControlKind::Table, "Groups", 9, 32, 282, 54, kTabStop | kGroup},
                {kDupStatus, TControlKind::LeftText, "", 9, 89, 282, 8, 0},
                {kDupFieldTable, TControlKind::Table, "Fields of the group", 9, 99, 282, 86,
                 kTabStop | kGroup},
                {kNoId, TControlKind::LeftText, "Keep:", 9, 192, 20, 8, 0},
                {kDupKeepCombo, TControlKind::DropDownList, "", 30, 190, 96, 80, kTabStop | kGroup},
                {kNoId, TControlKind::LeftText, "Value from:", 131, 192, 38, 8, 0},
                {kDupValueCombo, TControlKind::DropDownList, "", 170, 190, 62, 80,
                 kTabStop | kGroup},
                {kDupMusicTypesButton, TControlKind::PushButton, "M&usic Types...", 236, 189, 55,
                 14, kTabStop | kGroup},
                {kDupMergeButton, TControlKind::PushButton, "&MERGE", 4, 214, 50, 14,
                 kTabStop | kGroup},
                {kDupNotDuplicatesButton, TControlKind::PushButton, "&NOT DUPLICATES", 58, 214, 74,
                 14, kTabStop},
                {kDupSkipButton, TControlKind::PushButton, "&SKIP", 136, 214, 44, 14, kTabStop},
                {kDupCloseButton, TControlKind::PushButton, "&CLOSE", 244, 214, 52, 14, kTabStop},
            },
    });
}
