// Templates of the main window, the about box and the options panel, and the
// main window's menu.
#include "base/host.h"
#include "platform/qt/dialogtemplate.h"
#include "resources/tourbkid.h"

// Fills the registry with three dialogs and one menu, each under a name string that must match the
// one used to look it up. Controls and commands carry ids from tourbkid.h, and those ids link this
// data to the code that acts on a click or a menu choice. Nothing here sets a handler, so a new
// button or menu entry has no effect until its id is handled elsewhere.
TOURBOOK_TEMPLATES(shell) {
    // The picture starts at 0, 0 and has the window's own size, 136 by 73, so it fills the window;
    // change both sizes together. It is a button with a tab stop, so the keyboard can reach it as
    // well as the mouse.
    reg.addDialog({
        .name = "LOGOPANEL",
        .caption = "Tourbook",
        .className = "MainWindow",
        .fontName = "Atlanta",
        .fontSize = 10,
        .x = 0,
        .y = 0,
        .cx = 136,
        .cy = 73,
        .style = kOverlappedWindow,
        .controls =
            {
                {IDC_LOGOPICTURE, TControlKind::BitmapButton, "Tourbook", 0, 0, 136, 73, kTabStop},
            },
    });

    // The style has neither a title bar nor a system menu, which leaves OK as the visible way out.
    // The banner is a button without kTabStop, so OK is the only tab stop. Each frame is listed
    // before what it surrounds, and the banner sits 4 units inside its frame on all sides.
    reg.addDialog({
        .name = "TBAboutPanel",
        .caption = "About Tourbook",
        .className = "bordlg",
        .fontName = "Atlanta",
        .fontSize = 10,
        .x = 6,
        .y = 4,
        .cx = 125,
        .cy = 113,
        .style = kModalFrame,
        .controls =
            {
                {IDC_ABOUTFRAME2, TControlKind::ShadeFrame, "", 4, 4, 117, 36, 0},
                {IDC_ABOUTBANNER, TControlKind::BitmapButton, "Tourbook banner", 8, 8, 109, 28, 0},
                {IDC_ABOUTFRAME1, TControlKind::ShadeFrame, "", 4, 44, 117, 46, 0},
                {kNoId, TControlKind::CentredText, "The music industry's most powerful database!",
                 10, 50, 105, 20, 0},
                {kNoId, TControlKind::RightText, "Version 1.00", 60, 76, 55, 9, 0},
                {IDOK, TControlKind::DefPushButton, "OK", 42, 95, 40, 14, kTabStop},
                // The folder of the data files in use, filled in when the box opens.
                {IDC_ABOUTDATAFOLDER, TControlKind::CentredText, "", 4, 112, 117, 9, 0},
            },
    });

    // The two region buttons exclude each other as one group, which starts at the first and ends
    // where the check box sets kGroup again. A further region choice must therefore stand before
    // the check box, without kGroup of its own, and the frame, which ends at y 55, must grow to
    // hold it. There is no cancel button, only OK.
    reg.addDialog({
        .name = "TBOPTIONSPANEL",
        .caption = "Tourbook Options",
        .className = "bordlg",
        .fontName = "Arial",
        .fontSize = 10,
        .x = 12,
        .y = 8,
        .cx = 142,
        .cy = 79,
        .style = kTitleBar | kSystemMenu | kModalFrame,
        .controls =
            {
                {IDC_OPTIONSHEADING, TControlKind::ShadeFrame, "", 5, 5, 135, 15, 0},
                {kNoId, TControlKind::CentredText, "Region Definitions to Use", 8, 7, 130, 10, 0},
                {IDC_OPTIONSFRAME, TControlKind::ShadeFrame, "", 5, 25, 135, 30, 0},
                {IDC_TOURBOOKREGIONS, TControlKind::AutoRadioButton, "Tourbook", 10, 29, 45, 10,
                 kCustomLook | kTabStop | kGroup},
                {IDC_NACAREGIONS, TControlKind::AutoRadioButton, "NACA", 10, 41, 32, 10,
                 kCustomLook},
                {IDC_SHOWRECORDCOUNTS, TControlKind::AutoCheckBox, "Show record counts", 8, 62, 85,
                 10, kCustomLook | kTabStop | kGroup},
                {IDOK, TControlKind::PushButton, "OK", 99, 60, 40, 15, kTabStop | kGroup},
            },
    });

    // The third text of an entry names its shortcut, and entries without one leave it out; no two
    // entries share a shortcut. The letters marked with & are distinct within each popup, which is
    // why Exit is marked on its x: E already belongs to Export Records. A new entry needs a letter
    // that is still free in its popup.
    reg.addMenu({
        .name = "TOURBOOK",
        .popups =
            {
                {"&File",
                 {{CM_NEWSEARCH, "&New Search", "Ctrl+N"},
                  {CM_OPENSAVEDSEARCH, "&Open Saved Search", "Ctrl+O"},
                  {CM_SAVESEARCH, "&Save Search", "Ctrl+S"},
                  {CM_EXPORTRECORDS, "&Export Records..."},
                  {CM_PRINTRECORDS, "&Print Records...", "Ctrl+P"},
                  {CM_IMPORTRECORDS, "&Import Records..."},
                  kMenuSeparator,
                  {CM_QUIT, "E&xit", "Ctrl+Q"}}},
                {"&Edit",
                 {{CM_ADDITEMTODATABASE, "&Add/Change Database Items", "Ctrl+E"},
                  {CM_FINDDUPLICATES, "&Find Duplicates..."},
                  kMenuSeparator,
                  {CM_OPTIONS, "&Options..."}}},
                {"&Help",
                 {{CM_HELP, "&Help", "F1"},
                  kMenuSeparator,
                  {CM_ABOUTTOURBOOK, "&About Tourbook..."}},
                 true},
            },
    });
}
