// The template of the import panel "ImportDialog", in the look of the
// editor: a title band, then in a shaded frame the file's columns with the
// field each fills and the chooser of a column's field, the first rows of
// the file as they would be stored, the separator, what rows without types
// take, and the choice for duplicates; the buttons below.
#include "platform/qt/dialogtemplate.h"
#include "resources/importids.h"

TOURBOOK_TEMPLATES(import) {
    // The controls stand in the order of the Tab key: the mapping, the
    // field chooser, the preview, the separator, the defaults, the choice,
    // then the buttons.
    reg.addDialog({
        .name = kImportDialogResource,
        .caption = "IMPORT RECORDS",
        .className = "bordlg",
        .fontName = "Arial",
        .fontSize = 10,
        .x = 12,
        .y = 8,
        .cx = 316,
        .cy = 268,
        .style = kModalFrame | kSystemMenu,
        .controls =
            {
                {kImportTitleBand, TControlKind::ShadeFrame, "", 4, 3, 308, 14, kShadeRaised},
                {kNoId, TControlKind::CentredText, "IMPORT RECORDS", 8, 6, 300, 8, 0},
                {kImportFrame, TControlKind::ShadeFrame, "", 4, 20, 308, 226, 0},

                {kNoId, TControlKind::LeftText, "File:", 9, 25, 20, 8, 0},
                {kImportFileText, TControlKind::LeftText, "", 30, 25, 277, 8, 0},

                {kNoId, TControlKind::LeftText, "Columns of the file and the fields they fill:", 9,
                 37, 150, 8, 0},
                {kImportMappingTable, TControlKind::Table, "Columns and fields", 9, 47, 150, 90,
                 kTabStop | kGroup},
                {kNoId, TControlKind::LeftText, "Field of the selected column:", 165, 47, 142, 8,
                 0},
                {kImportFieldList, TControlKind::DropDownList, "", 165, 57, 100, 120, kTabStop},
                {kNoId, TControlKind::LeftText,
                 "A column whose field is \"none\" is left out. Phone and fax may be one text "
                 "or in parts; music types are separated by semicolons.",
                 165, 75, 142, 34, 0},
                {kImportMappingError, TControlKind::LeftText, "", 165, 111, 142, 26, 0},

                {kNoId, TControlKind::LeftText,
                 "The first rows of the file, each checked as the editor checks a record:", 9, 143,
                 298, 8, 0},
                {kImportPreviewTable, TControlKind::Table, "First rows", 9, 153, 298, 46, kTabStop},
                {kNoId, TControlKind::LeftText, "&Separator:", 9, 205, 36, 8, 0},
                {kImportSeparatorList, TControlKind::DropDownList, "", 46, 203, 60, 60, kTabStop},
                {kNoId, TControlKind::LeftText, "Business &type for rows without one:", 112, 205,
                 118, 8, 0},
                {kImportDefaultTypeList, TControlKind::DropDownList, "", 232, 203, 75, 120,
                 kTabStop},
                {kImportDefaultMusicButton, TControlKind::PushButton,
                 "&Music types for rows without any...", 9, 217, 130, 12, kTabStop},
                {kImportDefaultMusicText, TControlKind::LeftText, "(none)", 143, 219, 164, 8, 0},
                {kImportUpdateCheck, TControlKind::AutoCheckBox, "&Update duplicates", 9, 231, 80,
                 10, kTabStop},
                {kNoId, TControlKind::LeftText,
                 "(otherwise rows that duplicate a record are skipped)", 90, 232, 217, 8, 0},

                {kImportCancelButton, TControlKind::PushButton, "CANCEL", 4, 250, 48, 14,
                 kTabStop | kGroup},
                {kImportButton, TControlKind::DefPushButton, "IMPORT", 264, 250, 48, 14, kTabStop},
            },
    });
}
