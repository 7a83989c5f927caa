// The template of the panel "MergeChangesPanel", in the look of the editor:
// a title band, the table of conflicts in a shaded frame with the choice for
// the selected one, and OK and CANCEL below.
#include "platform/qt/dialogtemplate.h"
#include "resources/mergeids.h"

TOURBOOK_TEMPLATES(merge) {
    // The controls stand in the order of the Tab key.
    reg.addDialog({
        .name = kMergeChangesResource,
        .caption = "MERGE CHANGES",
        .className = "bordlg",
        .fontName = "Arial",
        .fontSize = 10,
        .x = 12,
        .y = 8,
        .cx = 316,
        .cy = 200,
        .style = kModalFrame | kSystemMenu,
        .controls =
            {
                {kMergeTitleBand, TControlKind::ShadeFrame, "", 4, 3, 308, 14, kShadeRaised},
                {kNoId, TControlKind::CentredText, "MERGE CHANGES", 8, 6, 300, 8, 0},
                {kMergeFrame, TControlKind::ShadeFrame, "", 4, 20, 308, 158, 0},
                {kNoId, TControlKind::LeftText,
                 "Another program changed the database file. These records were changed both "
                 "there and in this session:",
                 9, 24, 298, 16, 0},
                {kMergeConflictTable, TControlKind::Table, "Conflicts", 9, 42, 298, 112,
                 kTabStop | kGroup},
                {kMergeKeepMineButton, TControlKind::PushButton, "Keep &mine", 9, 159, 60, 14,
                 kTabStop | kGroup},
                {kMergeKeepTheirsButton, TControlKind::PushButton, "Keep &theirs", 74, 159, 60, 14,
                 kTabStop},
                {kMergeCancelButton, TControlKind::PushButton, "CANCEL", 4, 182, 48, 14,
                 kTabStop | kGroup},
                {kMergeOkButton, TControlKind::DefPushButton, "OK", 264, 182, 48, 14, kTabStop},
            },
    });
}
