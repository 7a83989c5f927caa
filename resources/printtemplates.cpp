// The template of the panel "PrintPanel", in the look of the editor: a title
// band, then in a shaded frame the kind of pages and the choices of each
// kind (the label sheet, the envelope and its return address, the letter's
// template), and the buttons below.
#include "platform/qt/dialogtemplate.h"
#include "resources/printids.h"

// Adds one dialog description in which the choices for labels, envelopes and letters are all
// present, whichever kind is selected. The four radio buttons form one group: only the first
// carries kTabStop and kGroup, and the next kGroup, on the sheet search, ends it, so a further
// kind belongs between them. The return address boxes count their ids up from kPrintReturnLine1,
// 132 to 135, and must stay in step with kPrintReturnLines and below 141, the template button.
// Letters marked with & are distinct across the panel: CLOSE is marked on its O, since C belongs
// to the contact box.
TOURBOOK_TEMPLATES(print) {
    // The controls stand in the order of the Tab key: the kind, the choices
    // of labels, envelopes and letters, then the buttons.
    reg.addDialog({
        .name = kPrintPanelResource,
        .caption = "PRINT RECORDS",
        .className = "bordlg",
        .fontName = "Arial",
        .fontSize = 10,
        .x = 10,
        .y = 6,
        .cx = 260,
        .cy = 250,
        .style = kModalFrame | kSystemMenu,
        .controls =
            {
                {kPrintTitleBand, TControlKind::ShadeFrame, "", 4, 3, 252, 14, kShadeRaised},
                {kNoId, TControlKind::CentredText, "PRINT RECORDS", 8, 6, 244, 8, 0},
                {kPrintFrame, TControlKind::ShadeFrame, "", 4, 20, 252, 196, 0},
                {kPrintRecordsText, TControlKind::LeftText, "", 9, 24, 242, 8, 0},

                {kNoId, TControlKind::LeftText, "Print:", 9, 37, 24, 8, 0},
                {kPrintLabelsRadio, TControlKind::AutoRadioButton, "&Labels", 36, 36, 42, 10,
                 kCustomLook | kTabStop | kGroup},
                {kPrintEnvelopesRadio, TControlKind::AutoRadioButton, "&Envelopes", 80, 36, 52, 10,
                 kCustomLook},
                {kPrintLettersRadio, TControlKind::AutoRadioButton, "Le&tters", 134, 36, 44, 10,
                 kCustomLook},
                {kPrintListRadio, TControlKind::AutoRadioButton, "L&ist", 180, 36, 40, 10,
                 kCustomLook},

                {kNoId, TControlKind::LeftText, "Find sheet:", 9, 53, 40, 8, 0},
                {kPrintSheetFind, TControlKind::Edit, "", 50, 51, 109, 12, kTabStop | kGroup},
                {kPrintSheetList, TControlKind::SortedListBox, "", 9, 66, 150, 62, kTabStop,
                 "Label sheets"},
                {kPrintSheetInfo, TControlKind::LeftText, "", 165, 53, 86, 40, 0},
                {kNoId, TControlKind::LeftText, "Start at label:", 165, 99, 52, 8, 0},
                {kPrintStartEdit, TControlKind::Edit, "1", 219, 97, 32, 12, kTabStop},
                {kPrintContactCheck, TControlKind::AutoCheckBox, "Include &contact", 165, 114, 86,
                 10, kTabStop},

                {kNoId, TControlKind::LeftText, "Envelope:", 9, 136, 40, 8, 0},
                {kPrintEnvelopeList, TControlKind::DropDownList, "", 50, 134, 60, 60,
                 kTabStop | kGroup},
                {kNoId, TControlKind::LeftText, "Return address:", 9, 151, 58, 8, 0},
                {kPrintReturnLine1, TControlKind::Edit, "", 68, 149, 183, 12, kTabStop},
                {kPrintReturnLine1 + 1, TControlKind::Edit, "", 68, 162, 183, 12, kTabStop,
                 "Return address, line 2"},
                {kPrintReturnLine1 + 2, TControlKind::Edit, "", 68, 175, 183, 12, kTabStop,
                 "Return address, line 3"},
                {kPrintReturnLine1 + 3, TControlKind::Edit, "", 68, 188, 183, 12, kTabStop,
                 "Return address, line 4"},

                {kPrintTemplateButton, TControlKind::PushButton, "Letter te&mplate...", 9, 201, 70,
                 12, kTabStop | kGroup},
                {kPrintTemplateText, TControlKind::LeftText, "(none)", 84, 203, 167, 8, 0},

                {kPrintStatus, TControlKind::LeftText, "", 4, 220, 252, 8, 0},

                {kPrintPreviewButton, TControlKind::DefPushButton, "&PREVIEW", 4, 232, 52, 14,
                 kTabStop | kGroup},
                {kPrintPdfButton, TControlKind::PushButton, "P&DF...", 60, 232, 52, 14, kTabStop},
                {kPrintPrintButton, TControlKind::PushButton, "PRI&NT...", 116, 232, 52, 14,
                 kTabStop},
                {kPrintCloseButton, TControlKind::PushButton, "CL&OSE", 204, 232, 52, 14, kTabStop},
            },
    });
}
