// Control ids of the database editor panel "EditPanel": its fields, its
// buttons and its shaded frames. The template, the panel and the tests use
// these names; the editor's ids carry the kEdit prefix so that they never
// meet the search wizard's names in one file.
#pragma once

// Shaded frames: the title band "EDIT/ADD ENTRY" and the frame that holds
// the fields.
inline constexpr int kEditTitleBand = 101;
inline constexpr int kEditFieldsFrame = 104;

// Fields, in the order the record holds them.
inline constexpr int kEditName = 111;
inline constexpr int kEditBusinessType = 102; // combo box: editable, sorted list
inline constexpr int kEditAddress1 = 112;
inline constexpr int kEditAddress2 = 113;
inline constexpr int kEditCity = 114;
inline constexpr int kEditState = 115; // the two-letter abbreviation
inline constexpr int kEditZip = 116;
inline constexpr int kEditPhoneArea = 117;
inline constexpr int kEditPhonePrefix = 118;
inline constexpr int kEditPhoneNumber = 119;
inline constexpr int kEditFaxArea = 120;
inline constexpr int kEditFaxPrefix = 121;
inline constexpr int kEditFaxNumber = 122;
inline constexpr int kEditContact = 123;

// Buttons.
inline constexpr int kEditMusicTypesButton = 125; // "Set Music Type(s)..."
inline constexpr int kEditNextButton = 141;       // "NEXT"
inline constexpr int kEditPrevButton = 142;       // "PREV"
inline constexpr int kEditNewButton = 143;        // "NEW", the default button
inline constexpr int kEditDeleteButton = 144;     // "DELETE"
inline constexpr int kEditSaveButton = 145;       // "SAVE"
inline constexpr int kEditCloseButton = 146;      // "CLOSE"
