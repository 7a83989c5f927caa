// A notification from a control or a menu command to its dialog's handler:
// the id of the control or command and the notification code.
#pragma once

// Notification codes. Buttons, check boxes and menu commands send a click;
// list boxes a selection change or a double click; edit fields a change of
// their text and the gain and loss of the focus; combo boxes a change of
// their selection or of their edit field.
inline constexpr int BN_CLICKED = 0;
inline constexpr int LBN_SELCHANGE = 1;
inline constexpr int LBN_DBLCLK = 2;
inline constexpr int CBN_SELCHANGE = 1;
inline constexpr int CBN_EDITCHANGE = 5;
inline constexpr int EN_SETFOCUS = 0x0100;
inline constexpr int EN_KILLFOCUS = 0x0200;
inline constexpr int EN_CHANGE = 0x0300;

struct TMessage {
    int id;   // control or menu command id
    int code; // notification code
};
