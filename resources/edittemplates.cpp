// The template of the database editor panel "EditPanel": the record's
// fields in a shaded frame under the title band, and a row of buttons.
#include "platform/qt/dialogtemplate.h"
#include "resources/editids.h"

// Adds one 250 by 150 dialog description to the registry, and the order of its control list
// settles how the keyboard moves. List order and screen order differ: the business type is drawn
// at y 40, between the name at 25 and the address at 55, yet its entry follows the contact's, so
// moving it up the list would change when Tab reaches it. kGroup stands on the name and on CLOSE
// alone, which parts the fields from the buttons. Boxes that share a label, such as the three
// phone parts, carry a closing text that tells them apart. The fields end by x 240, inside the
// frame's edge at 246.
TOURBOOK_TEMPLATES(edit) {
    // The controls stand in the order of the Tab key: the fields from the
    // name down to the contact, then the business type and its music
    // types, then the buttons. The labels between them take no focus.
    reg.addDialog({
        .name = "EditPanel",
        .caption = "EDIT/ADD ENTRY",
        .className = "bordlg",
        .fontName = "Arial",
        .fontSize = 10,
        .x = 12,
        .y = 8,
        .cx = 250,
        .cy = 150,
        .style = kModalFrame | kSystemMenu,
        .controls =
            {
                {kEditTitleBand, TControlKind::ShadeFrame, "", 4, 3, 242, 14, kShadeRaised},
                {kNoId, TControlKind::CentredText, "EDIT/ADD ENTRY", 8, 6, 234, 8, 0},
                {kEditFieldsFrame, TControlKind::ShadeFrame, "", 4, 20, 242, 108, 0},

                {kNoId, TControlKind::LeftText, "Name:", 9, 27, 38, 8, 0},
                {kEditName, TControlKind::Edit, "", 50, 25, 190, 12, kTabStop | kGroup},
                {kNoId, TControlKind::LeftText, "Address:", 9, 57, 38, 8, 0},
                {kEditAddress1, TControlKind::Edit, "", 50, 55, 190, 12, kTabStop},
                {kEditAddress2, TControlKind::Edit, "", 50, 69, 190, 12, kTabStop,
                 "Address (second line)"},
                {kNoId, TControlKind::LeftText, "City/State/", 9, 83, 40, 8, 0},
                {kNoId, TControlKind::LeftText, "ZIP:", 9, 91, 38, 8, 0},
                {kEditCity, TControlKind::Edit, "", 50, 83, 106, 12, kTabStop, "City"},
                {kEditState, TControlKind::Edit, "", 159, 83, 20, 12, kTabStop, "State"},
                {kEditZip, TControlKind::Edit, "", 182, 83, 58, 12, kTabStop, "ZIP"},

                {kNoId, TControlKind::LeftText, "Phone:", 9, 101, 28, 8, 0},
                {kNoId, TControlKind::LeftText, "(", 45, 101, 4, 8, 0},
                {kEditPhoneArea, TControlKind::Edit, "", 50, 99, 19, 12, kTabStop,
                 "Phone area code"},
                {kNoId, TControlKind::LeftText, ")", 70, 101, 4, 8, 0},
                {kEditPhonePrefix, TControlKind::Edit, "", 75, 99, 19, 12, kTabStop,
                 "Phone exchange"},
                {kNoId, TControlKind::LeftText, "-", 96, 101, 4, 8, 0},
                {kEditPhoneNumber, TControlKind::Edit, "", 101, 99, 24, 12, kTabStop,
                 "Phone line number"},
                {kNoId, TControlKind::LeftText, "FAX:", 133, 101, 18, 8, 0},
                {kNoId, TControlKind::LeftText, "(", 152, 101, 4, 8, 0},
                {kEditFaxArea, TControlKind::Edit, "", 157, 99, 19, 12, kTabStop, "Fax area code"},
                {kNoId, TControlKind::LeftText, ")", 177, 101, 4, 8, 0},
                {kEditFaxPrefix, TControlKind::Edit, "", 182, 99, 19, 12, kTabStop, "Fax exchange"},
                {kNoId, TControlKind::LeftText, "-", 203, 101, 4, 8, 0},
                {kEditFaxNumber, TControlKind::Edit, "", 208, 99, 24, 12, kTabStop,
                 "Fax line number"},

                {kNoId, TControlKind::LeftText, "Contact:", 9, 115, 38, 8, 0},
                {kEditContact, TControlKind::Edit, "", 50, 113, 190, 12, kTabStop},

                {kNoId, TControlKind::LeftText, "Bus. Type:", 9, 42, 40, 8, 0},
                {kEditBusinessType, TControlKind::SortedEditCombo, "", 50, 40, 100, 80, kTabStop,
                 "Business type"},
                {kEditMusicTypesButton, TControlKind::PushButton, "Set Music Type(s)...", 154, 39,
                 86, 14, kTabStop},

                {kEditCloseButton, TControlKind::PushButton, "CLOSE", 4, 132, 38, 14,
                 kTabStop | kGroup},
                {kEditPrevButton, TControlKind::PushButton, "PREV", 45, 132, 38, 14, kTabStop},
                {kEditNextButton, TControlKind::PushButton, "NEXT", 86, 132, 38, 14, kTabStop},
                {kEditNewButton, TControlKind::DefPushButton, "NEW", 127, 132, 38, 14, kTabStop},
                {kEditDeleteButton, TControlKind::PushButton, "DELETE", 168, 132, 38, 14, kTabStop},
                {kEditSaveButton, TControlKind::PushButton, "SAVE", 208, 132, 38, 14, kTabStop},
            },
    });
}
