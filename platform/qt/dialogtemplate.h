// Dialog templates and menus as data, in dialog units, kept in one registry
// and found by name without regard to case ("LogoPanel" finds "LOGOPANEL").
//
// Each file resources/<stem>templates.cpp adds its templates in one function
// written with TOURBOOK_TEMPLATES(<stem>); the build collects those files,
// and registerProgramTemplates() (resources/registration.h) calls every such
// function once, before the first lookup.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

// What a control of a dialog template is.
enum class TControlKind {
    LeftText,        // static text, left-aligned
    CentredText,     // static text, centred
    RightText,       // static text, right-aligned
    PushButton,      // push button; sends a click notification
    DefPushButton,   // the dialog's default push button (the Enter key's command)
    AutoCheckBox,    // check box that ticks itself when clicked
    AutoRadioButton, // radio button that selects itself and clears its group
    SortedListBox,   // single-selection list, sorted without regard to case
    DropDownList,    // combo box: drop-down list without an edit field, unsorted
    SortedEditCombo, // combo box: edit field with a drop-down list, sorted
    Edit,            // one-line edit field
    GroupBox,        // plain labelled frame
    ShadeFrame,      // shaded frame of the custom controls ("BorShade")
    BitmapButton,    // picture button of the custom controls ("BorBtn"): bitmap 1000 + id
    Table,           // table of texts under a header row, one whole row selected at a time
    ProgressBar,     // bar that fills as work is done, the share done written on it
};

// Id of controls that send nothing (texts, frames).
inline constexpr int kNoId = -1;

// Control style flags.
enum : unsigned {
    kTabStop = 0x0001,     // reached with the Tab key
    kGroup = 0x0002,       // starts a group; radio buttons clear only within their group
    kDisabled = 0x0004,    // created disabled
    kCustomLook = 0x0008,  // drawn by the custom controls ("BorRadio" for radio buttons)
    kShadeRaised = 0x0010, // shade frame: raised band instead of the recessed group style
    kHidden = 0x0020,      // created hidden
};

struct TControlTemplate {
    int id;
    TControlKind kind;
    const char* text; // Windows character set; "&" marks a mnemonic, "&&" is an ampersand
    int x, y, cx, cy; // dialog units
    unsigned style = 0;
    // What accessibility tools call a control that shows no text of its own
    // (an edit field, a list, a combo box, a table), where the static text
    // before it does not name it well or no text stands before it. Without
    // it such a control takes the text of the static text before it, its
    // colon left out.
    const char* accessibleName = nullptr;
};

// Dialog style flags. They live in a namespace of their own because
// kCaption, their name in the template files, is also the caption text of
// base/host.h; a file that sees both uses kTitleBar.
namespace tbdialogstyle {
enum : unsigned {
    kCaption = 0x0001,      // caption bar
    kTitleBar = kCaption,   // the same
    kSystemMenu = 0x0002,   // window menu and close box
    kSizingBorder = 0x0004, // the user may resize the window
    kMinimizeBox = 0x0008,
    kMaximizeBox = 0x0010,
    kModalFrame = 0x0020, // dialog frame
    kOverlappedWindow = kCaption | kSystemMenu | kSizingBorder | kMinimizeBox | kMaximizeBox,
};
} // namespace tbdialogstyle
using namespace tbdialogstyle;

struct TDialogTemplate {
    const char* name;      // registry key, matched without regard to case
    const char* caption;   // window title; the title bar shows it only with kTitleBar
    const char* className; // "bordlg" for the custom dialog look, another name or "" for none
    const char* fontName;  // dialog units derive from this font
    int fontSize;          // points
    int x, y;              // dialog units from the parent's client origin
    int cx, cy;            // client size in dialog units
    unsigned style;
    std::vector<TControlTemplate> controls;
};

// One item of a drop-down menu; an item with id 0 and no text is a separator.
struct TMenuItemTemplate {
    int id;
    const char* text;
    // The item's keyboard shortcut in Qt's portable form ("Ctrl+N", "F1"),
    // shown beside its text; null for none.
    const char* shortcut = nullptr;
};
inline const TMenuItemTemplate kMenuSeparator{0, nullptr};

struct TPopupTemplate {
    const char* text;
    std::vector<TMenuItemTemplate> items;
    bool atRight = false; // the help menu: last in the bar (Qt keeps menus in one row, in order)
};

struct TMenuTemplate {
    const char* name;
    std::vector<TPopupTemplate> popups;
};

class TTemplateRegistry {
  public:
    // A second template of the same name (without regard to case) is a
    // programming error and aborts the program with a message.
    void addDialog(TDialogTemplate dialog);
    void addMenu(TMenuTemplate menu);

    const TDialogTemplate* findDialog(std::string_view name) const;
    const TMenuTemplate* findMenu(std::string_view name) const;
    const std::deque<TDialogTemplate>& dialogs() const { return dialogs_; }

  private:
    // Deques: a template stays where it is while others are added.
    std::deque<TDialogTemplate> dialogs_;
    std::deque<TMenuTemplate> menus_;
};

// The registry of the templates added so far.
const TTemplateRegistry& templates();
// The same registry, to add templates made at run time.
TTemplateRegistry& templateRegistry();
// Shorthands; nullptr when there is no template of that name.
const TDialogTemplate* findDialogTemplate(std::string_view name);
const TMenuTemplate* findMenuTemplate(std::string_view name);

// Defines the function that adds one file's templates to `reg`.
#define TOURBOOK_TEMPLATES(stem) void tourbookTemplates_##stem(TTemplateRegistry& reg)
