/*
 * Holds the menus, accelerators and tool bar as constant tables and hands them out by view, so
 * nothing is allocated or copied. Item arrays are gathered into popups, popups into one table per
 * menu number, and menuTable picks the table. Commands appear only as numbers: the same id ties a
 * menu item to its key and its tool-bar button, and whoever builds the widgets connects it to a
 * handler. A few items also carry their own status-bar text, which menuPromptOverride finds by
 * searching the same tables.
 */
#include "ui/res/menus.h"

#include "ui/res/resource_ids.h"

namespace {

// Id 0 marks the line between groups. The null text must not be read as a string, so code walking
// a table has to test the id first.
constexpr MenuItemDef kSeparator{0, nullptr};

// Menu 128.
constexpr MenuItemDef kFile128[] = {
    {ID_FILE_NEW, "&New\tCtrl+N"},
    {ID_FILE_OPEN, "&Open...\tCtrl+O"},
    kSeparator,
    {ID_FILE_PRINT_SETUP, "P&rint Setup..."},
    kSeparator,
    {ID_FILE_MRU_FILE1, "Recent File"},
    kSeparator,
    {ID_APP_EXIT, "E&xit"},
};
constexpr MenuItemDef kView128[] = {
    {ID_VIEW_TOOLBAR, "&Toolbar"},
    {ID_VIEW_STATUS_BAR, "&Status Bar"},
};
// Used by both menu 128 and menu 129, so a change here shows in both.
constexpr MenuItemDef kHelp[] = {
    {ID_HELP_FINDER, "&Help Topics"},
    kSeparator,
    {ID_APP_ABOUT, "&About Brevolin..."},
};
// A popup holds only a view of its item array, so the arrays must have static lifetime and be
// defined before this table.
constexpr PopupDef kMenu128[] = {
    {"&File", kFile128},
    {"&View", kView128},
    {"&Help", kHelp},
};

// Menu 129.
constexpr MenuItemDef kFile129[] = {
    {ID_FILE_NEW, "&New\tCtrl+N"},
    {ID_FILE_OPEN, "&Open...\tCtrl+O"},
    {ID_FILE_CLOSE, "&Close"},
    {ID_FILE_SAVE, "&Save\tCtrl+S"},
    {ID_FILE_SAVE_AS, "Save &As..."},
    kSeparator,
    {ID_SEND_OPTIONS, "Send Options"},
    {ID_MESSAGE_OPTIONS, "&Message Options..."},
    {ID_SEND, "Send"},
    {ID_SEND_TEST, "Send &Test Message..."},
    {ID_ABORT_SEND, "Abort send"},
    kSeparator,
    {ID_FILE_PRINT, "&Print...\tCtrl+P"},
    {ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
    {ID_FILE_PRINT_SETUP, "P&rint Setup..."},
    kSeparator,
    {ID_FILE_MRU_FILE1, "Recent File"},
    kSeparator,
    {ID_APP_EXIT, "E&xit"},
};
constexpr MenuItemDef kEdit129[] = {
    {ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
    kSeparator,
    {ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    kSeparator,
    // String 32775 belongs to the insert-tools button that shares this number, so Select All
    // brings its own prompt; so do the two Clear commands, whose numbers hold message texts.
    {ID_EDIT_SELECT_ALL, "Select All\tCtrl+A", "Select the whole text"},
    kSeparator,
    {ID_EDIT_FIND, "&Find..."},
    {ID_EDIT_REPLACE, "&Replace..."},
};
// The third field replaces the string table's prompt for that command only; items without it leave
// the field at nullptr.
constexpr MenuItemDef kRecords129[] = {
    {ID_CLEAR_RECORDS, "Clear &Records", "Remove all records from the record list"},
    {ID_CLEAR_FIELDS, "Clear Data &Fields", "Remove all data fields"},
    kSeparator,
    {ID_ACTIVATE_ALL, "&Activate All Records"},
    {ID_DEACTIVATE_ALL, "&Deactivate All Records"},
    kSeparator,
    {ID_INVERT_ALL, "&Invert All Records"},
    {ID_DEACTIVATE_DUPLICATES, "Deactivate D&uplicate Records"},
    kSeparator,
    {ID_SORT_RECORDS, "&Sort Records..."},
    kSeparator,
    {ID_DISCARD_DEACTIVATED, "Discard Deactivated Records"},
    {ID_DISCARD_BLANK, "Discard Blank Records"},
};
constexpr MenuItemDef kImport129[] = {
    {ID_IMPORT_MESSAGE, "Import &Message"},
    {ID_IMPORT_RECORDS, "Import &Records"},
    {ID_IMPORT_CSV, "Import &CSV..."},
};
constexpr MenuItemDef kExport129[] = {
    {ID_EXPORT_MESSAGE, "Export &Message"},
    {ID_EXPORT_RECORDS, "Export &Records"},
    {ID_EXPORT_CSV, "Export &CSV..."},
};
constexpr MenuItemDef kView129[] = {
    {ID_VIEW_TOOLBAR, "&Toolbar"},
    {ID_VIEW_STATUS_BAR, "&Status Bar"},
    kSeparator,
    {ID_SELECT_FONT, "Select Message Font"},
};
constexpr MenuItemDef kWindow129[] = {
    {ID_WINDOW_CASCADE, "&Cascade"},
    {ID_WINDOW_TILE_HORZ, "&Tile"},
    {ID_WINDOW_ARRANGE, "&Arrange Icons"},
};
constexpr PopupDef kMenu129[] = {
    {"&File", kFile129},     {"&Edit", kEdit129},     {"&Records", kRecords129},
    {"&Import", kImport129}, {"&Export", kExport129}, {"&View", kView129},
    {"&Window", kWindow129}, {"&Help", kHelp},
};

// A command may occur twice, once for each of its keys: Undo answers to Ctrl+Z and to
// Alt+Backspace. Code that looks up a key by id must therefore expect more than one match.
constexpr AcceleratorDef kAccelerators128[] = {
    {ID_FILE_NEW, Qt::CTRL | Qt::Key_N},   {ID_FILE_OPEN, Qt::CTRL | Qt::Key_O},
    {ID_FILE_SAVE, Qt::CTRL | Qt::Key_S},  {ID_FILE_PRINT, Qt::CTRL | Qt::Key_P},
    {ID_EDIT_UNDO, Qt::CTRL | Qt::Key_Z},  {ID_EDIT_UNDO, Qt::ALT | Qt::Key_Backspace},
    {ID_EDIT_CUT, Qt::CTRL | Qt::Key_X},   {ID_EDIT_CUT, Qt::SHIFT | Qt::Key_Delete},
    {ID_EDIT_COPY, Qt::CTRL | Qt::Key_C},  {ID_EDIT_COPY, Qt::CTRL | Qt::Key_Insert},
    {ID_EDIT_PASTE, Qt::CTRL | Qt::Key_V}, {ID_EDIT_PASTE, Qt::SHIFT | Qt::Key_Insert},
};

constexpr UINT kToolBar128[] = {
    ID_FILE_NEW,
    ID_FILE_OPEN,
    ID_FILE_SAVE,
    0,
    ID_EDIT_UNDO,
    ID_EDIT_CUT,
    ID_EDIT_COPY,
    ID_EDIT_PASTE,
    0,
    ID_FILE_PRINT,
    0,
    ID_SELECT_FONT,
    0,
    ID_IMPORT_MESSAGE,
    ID_EXPORT_MESSAGE,
    ID_IMPORT_RECORDS,
    ID_EXPORT_RECORDS,
    0,
    ID_SEND,
    ID_ABORT_SEND,
    0,
    ID_CONTEXT_HELP,
    // Buttons of commands added to the program come after the sixteen of the design, so those
    // keep their places.
    0,
    ID_MESSAGE_OPTIONS,
};

} // namespace

// The views point at static tables and stay valid for the whole run. Any other number gives an
// empty view, so a loop over it simply does nothing.
std::span<const PopupDef> menuTable(UINT menuId) {
    if (menuId == IDR_MAINFRAME)
        return kMenu128;
    if (menuId == IDR_BREVOLTYPE)
        return kMenu129;
    return {};
}

// Searches menu 129 alone, since no item of menu 128 has a prompt of its own. ID_EDIT_SELECT_ALL
// gives "Select the whole text"; ID_FILE_NEW is found but has no prompt, so the search runs on and
// ends in nullptr.
const char* menuPromptOverride(UINT id) {
    for (const auto& popup : kMenu129)
        for (const auto& item : popup.items)
            if (item.id == id && item.prompt)
                return item.prompt;
    return nullptr;
}

std::span<const AcceleratorDef> accelerators128() {
    return kAccelerators128;
}

// The gaps count as entries: the view has 24, made of 17 buttons and 7 zeros, so an index into it
// is not a button number.
std::span<const UINT> toolBar128() {
    return kToolBar128;
}
