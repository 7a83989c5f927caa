// Templates of the installer: the start dialog, the question for a further
// disk and the progress window.
#include "platform/qt/dialogtemplate.h"
#include "resources/setupids.h"

// Describes three separate windows, each 230 units wide, and adds them to the registry under the
// names that setupids.h declares. Their ids come from that header too, except that the default
// buttons use the plain number 1, which is IDOK. Exit and Cancel share the id 2, the usual cancel
// id, which works because an id has to be unique only within its own dialog.
TOURBOOK_TEMPLATES(setup) {
    // The document button starts hidden, and its place from x 74 to 164 stays empty between
    // Continue and Exit unless code shows it. The caption is only a starting value, as the
    // script's title replaces it. The destination box is the first tab stop and holds no folder
    // until one is filled in.
    reg.addDialog({
        .name = kSetupStartResource,
        .caption = "Setup",
        .className = "",
        .fontName = "Arial",
        .fontSize = 10,
        .x = 40,
        .y = 30,
        .cx = 230,
        .cy = 92,
        .style = kTitleBar | kSystemMenu | kModalFrame,
        .controls =
            {
                {kNoId, TControlKind::LeftText,
                 "Setup will install the program into the folder below. To install it "
                 "elsewhere, type another folder; it is created if it does not exist.",
                 8, 8, 214, 26, 0},
                {kNoId, TControlKind::LeftText, "Install to:", 8, 38, 60, 9, 0},
                {IDC_SETUPDESTINATION, TControlKind::Edit, "", 8, 48, 214, 12, kTabStop},
                {1, TControlKind::DefPushButton, "Continue", 8, 70, 60, 14, kTabStop},
                {IDC_SETUPVIEWDOC, TControlKind::PushButton, "View Document File...", 74, 70, 90,
                 14, kTabStop | kHidden},
                {IDC_SETUPEXIT, TControlKind::PushButton, "Exit", 170, 70, 52, 14, kTabStop},
            },
    });

    // The prompt has an id, unlike the fixed texts of the start dialog, so that its general
    // wording can give way to one that names the disk. The folder box has no short label beside
    // it, so its closing text says what it is for.
    reg.addDialog({
        .name = kSetupDiskResource,
        .caption = "Setup",
        .className = "",
        .fontName = "Arial",
        .fontSize = 10,
        .x = 50,
        .y = 40,
        .cx = 230,
        .cy = 72,
        .style = kTitleBar | kSystemMenu | kModalFrame,
        .controls =
            {
                {IDC_SETUPDISKPROMPT, TControlKind::LeftText,
                 "Please insert the next disk, and give the folder that holds it:", 8, 8, 214, 18,
                 0},
                {IDC_SETUPDISKFOLDER, TControlKind::Edit, "", 8, 30, 214, 12, kTabStop,
                 "Folder of the next disk"},
                {1, TControlKind::DefPushButton, "OK", 110, 50, 52, 14, kTabStop},
                {IDC_SETUPDISKCANCEL, TControlKind::PushButton, "Cancel", 170, 50, 52, 14,
                 kTabStop},
            },
    });

    // With no button, no tab stop and no system menu, this window gives the user nothing to end it
    // with, so the code that opens it must also close it. Both controls have ids because the
    // item's name and the bar change while files are copied.
    reg.addDialog({
        .name = kSetupProgressResource,
        .caption = "Setup",
        .className = "",
        .fontName = "Arial",
        .fontSize = 10,
        .x = 40,
        .y = 30,
        .cx = 230,
        .cy = 48,
        .style = kTitleBar | kModalFrame,
        .controls =
            {
                {IDC_SETUPCOPYING, TControlKind::LeftText, "Copying", 8, 8, 214, 10, 0},
                {IDC_SETUPPROGRESSBAR, TControlKind::ProgressBar, "", 8, 24, 214, 12, 0},
            },
    });
}
