#pragma once
// Dialog templates and form views as data: each control with its id, text, and rectangle in dialog
// units, like the menu tables in res/menus.cpp. A dialog class keeps its table beside it as a
// constexpr array and adds only behaviour; buildDialog (res/dialog_builder.h) makes the widgets.
//
//     constexpr DlgItem kAboutItems[] = {
//         {DlgKind::Icon, IDC_STATIC, "128", 11, 17, 21, 20},
//         {DlgKind::DefPushButton, IDOK, "OK", 178, 7, 32, 14},
//     };
//     constexpr DlgTemplate kAboutDlg{100, "About Brevolin", 217, 55, kAboutItems};
//
// No widgets here, so tables may live in any file and tests can walk them.
#include <span>

enum class DlgKind {
    PushButton,
    DefPushButton, // the dialog's default button: Enter presses it
    Edit,          // one line of text
    MultiLineEdit, // plain text over several lines
    Static,        // a text label, always plain text
    GroupBox,
    CheckBox,
    RadioButton, // one group from a DlgStyle::Group row to the next, other controls between
    ComboBox,    // editable combo box; cy is the height with the list open
    DropList,    // drop-down list without an edit part; cy as for ComboBox
    ListBox,
    Icon,   // text "128" (the application) or "129" (a mailing); keeps its own 32 x 32 size
    Custom, // made by the factory registered for windowClass
};

// Style bits of a control. Statics wrap their text unless NoWrap is given, as dialog statics do.
namespace DlgStyle {
inline constexpr unsigned Center = 1u << 0;      // statics: centred text
inline constexpr unsigned Right = 1u << 1;       // statics, edits: right-aligned text
inline constexpr unsigned NoWrap = 1u << 2;      // statics: one line, no word wrap
inline constexpr unsigned Disabled = 1u << 3;    // starts disabled
inline constexpr unsigned Hidden = 1u << 4;      // starts hidden
inline constexpr unsigned Group = 1u << 5;       // starts a new group (ends the radio group)
inline constexpr unsigned ReadOnly = 1u << 6;    // edits
inline constexpr unsigned Password = 1u << 7;    // edits: characters are not shown
inline constexpr unsigned Number = 1u << 8;      // edits: digits only
inline constexpr unsigned Sort = 1u << 9;        // combo and list boxes keep their items sorted
inline constexpr unsigned VScroll = 1u << 10;    // a vertical scroll bar when needed
inline constexpr unsigned HScroll = 1u << 11;    // a horizontal scroll bar when needed
inline constexpr unsigned NoFocus = 1u << 12;    // not reached with Tab or a click
inline constexpr unsigned WantReturn = 1u << 13; // multi-line edits: Enter makes a new line
} // namespace DlgStyle

// Ids that templates share. A static without an id of its own has IDC_STATIC.
inline constexpr int IDC_STATIC = -1;

struct DlgItem {
    DlgKind kind;
    int id;
    const char* text; // nullptr: no text
    int x, y, cx, cy; // dialog units
    unsigned style = 0;
    const char* name = nullptr;        // objectName; nullptr: "IDOK", "IDCANCEL" or "IDC_<id>"
    const char* windowClass = nullptr; // Custom: the registered class name, e.g. "SPLITLB_CLASS"
};

// How the host is used: a dialog has a caption, the program's icon and a fixed size; a form view
// is a child window whose size the template gives only at first.
enum class DlgFrame { Dialog, Form };

struct DlgTemplate {
    int id;
    const char* caption; // nullptr for forms
    int cx, cy;          // dialog units
    std::span<const DlgItem> items;
    DlgFrame frame = DlgFrame::Dialog;
};
