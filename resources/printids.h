// Control ids of the panel "PrintPanel" (File > Print Records...), in which
// the records of the last search are laid out as labels, envelopes, letters
// or a list, previewed, written to a PDF file or printed. The template, the
// panel and the tests use these names.
#pragma once

inline constexpr const char* kPrintPanelResource = "PrintPanel";

// Shaded frames: the title band "PRINT RECORDS" and the frame of the choices.
inline constexpr int kPrintTitleBand = 101;
inline constexpr int kPrintFrame = 102;
// How many records the last search left, and so how many are printed.
inline constexpr int kPrintRecordsText = 103;

// The kind of pages, one radio button each.
inline constexpr int kPrintLabelsRadio = 111;
inline constexpr int kPrintEnvelopesRadio = 112;
inline constexpr int kPrintLettersRadio = 113;
inline constexpr int kPrintListRadio = 114;

// Labels: typing a part number (or any part of a sheet's name) selects the
// first sheet of the list that has it; the list of every sheet of the
// catalogue by name; what the selected sheet is ("30 labels a sheet, US
// Letter, built in"); the label of the first sheet to start at; whether the
// contact is printed.
inline constexpr int kPrintSheetFind = 121;
inline constexpr int kPrintSheetList = 122;
inline constexpr int kPrintSheetInfo = 123;
inline constexpr int kPrintStartEdit = 124;
inline constexpr int kPrintContactCheck = 125;

// Envelopes: the size ("#10", "DL", "C5") and the lines of the return
// address, kept in the program's settings.
inline constexpr int kPrintEnvelopeList = 131;
inline constexpr int kPrintReturnLine1 = 132;
inline constexpr int kPrintReturnLines = 4;

// Letters: the template file, chosen in the open dialog, and its name.
inline constexpr int kPrintTemplateButton = 141;
inline constexpr int kPrintTemplateText = 142;

// What the last step did, or why nothing was made.
inline constexpr int kPrintStatus = 151;

// Buttons: PREVIEW shows the pages, PDF... writes them to a file chosen in
// the save dialog, PRINT... to a printer chosen in the print dialog, CLOSE
// ends the panel (also the Escape key and a close request).
inline constexpr int kPrintPreviewButton = 161;
inline constexpr int kPrintPdfButton = 162;
inline constexpr int kPrintPrintButton = 163;
inline constexpr int kPrintCloseButton = 2;
