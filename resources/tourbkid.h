// Resource identifiers of the main window, its menu, the about box and the
// options panel: the templates in shelltemplates.cpp, the shell's windows
// and the tests use these names.
#pragma once

// Menu "TOURBOOK": command ids.
inline constexpr int CM_NEWSEARCH = 101;
inline constexpr int CM_OPENSAVEDSEARCH = 102;
inline constexpr int CM_SAVESEARCH = 103;
inline constexpr int CM_EXPORTRECORDS = 104;
// "Import Records...": records from a CSV file, after a preview.
inline constexpr int CM_IMPORTRECORDS = 110;
// "Print Records...": the records of the last search as labels, envelopes,
// letters or a list, on paper or in a PDF file.
inline constexpr int CM_PRINTRECORDS = 112;
inline constexpr int CM_QUIT = 105;
inline constexpr int CM_ADDITEMTODATABASE = 106;
// "Find Duplicates...": the panel in which likely duplicates are merged.
inline constexpr int CM_FINDDUPLICATES = 111;
inline constexpr int CM_HELP = 108;
inline constexpr int CM_ABOUTTOURBOOK = 109;
inline constexpr int CM_OPTIONS = 202;
// The File menu's recent saved searches, before "Exit": the newest first.
inline constexpr int CM_RECENTSEARCH1 = 131;
inline constexpr int kRecentSearchItems = 4;

// Main window "LOGOPANEL": the picture button (bitmap 1201).
inline constexpr int IDC_LOGOPICTURE = 201;

// About box "TBAboutPanel": two shaded frames and the banner (bitmap 1202);
// its OK button is the OK command, IDOK.
inline constexpr int IDC_ABOUTFRAME1 = 101;
inline constexpr int IDC_ABOUTFRAME2 = 102;
inline constexpr int IDC_ABOUTBANNER = 202;
// Below the OK button: the folder of the data files in use.
inline constexpr int IDC_ABOUTDATAFOLDER = 103;

// Options panel "TBOptionsPanel": the two scheme buttons, the shaded band
// behind the heading and the shaded frame around the buttons; its OK button
// is IDOK.
inline constexpr int IDC_TOURBOOKREGIONS = 101;
inline constexpr int IDC_NACAREGIONS = 102;
inline constexpr int IDC_OPTIONSHEADING = 110;
inline constexpr int IDC_OPTIONSFRAME = 111;
// Below the frame: whether the search panels show how many records each
// choice keeps.
inline constexpr int IDC_SHOWRECORDCOUNTS = 112;

// Resource names.
inline constexpr const char* kMainWindowResource = "LogoPanel";
inline constexpr const char* kMainMenuResource = "TOURBOOK";
inline constexpr const char* kAboutResource = "TBAboutPanel";
inline constexpr const char* kOptionsResource = "TBOptionsPanel";
inline constexpr const char* kTypesPanelResource = "TypesPanel";
inline constexpr const char* kEditPanelResource = "EditPanel";
inline constexpr const char* kIconResource = "TourbookIcon";

// The help file; the help window shows the manual that ships with the program.
inline constexpr const char* kHelpFile = "tourbook.hlp";
