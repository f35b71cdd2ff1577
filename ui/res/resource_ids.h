#pragma once
// The numbers of the program's resources and commands. Menus, the tool bar, accelerators, the
// string table and the command routing all speak these numbers.
#include "core/platform/string_ids.h"
#include "core/platform/win_types.h"

// Resources.
inline constexpr UINT IDR_MAINFRAME = 128;  // main menu, accelerators, tool bar, icon, title
inline constexpr UINT IDR_BREVOLTYPE = 129; // the mailing window's menu, icon and document string
inline constexpr UINT IDD_ABOUTBOX = 100;   // the About box
inline constexpr UINT IDI_APPLICATION_ICON = IDR_MAINFRAME;

// The framework's strings (AFX_IDS_APP_TITLE, ...) are in platform/string_ids.h.

// File.
inline constexpr UINT ID_FILE_NEW = 57600;
inline constexpr UINT ID_FILE_OPEN = 57601;
inline constexpr UINT ID_FILE_CLOSE = 57602;
inline constexpr UINT ID_FILE_SAVE = 57603;
inline constexpr UINT ID_FILE_SAVE_AS = 57604;
inline constexpr UINT ID_FILE_PRINT_SETUP = 57606;
inline constexpr UINT ID_FILE_PRINT = 57607;
inline constexpr UINT ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr UINT ID_FILE_MRU_FILE1 = 57616; // 57616 to 57631: the recent file list
inline constexpr UINT ID_FILE_MRU_LAST = 57631;

// Edit.
inline constexpr UINT ID_EDIT_COPY = 57634;
inline constexpr UINT ID_EDIT_CUT = 57635;
inline constexpr UINT ID_EDIT_FIND = 57636;
inline constexpr UINT ID_EDIT_PASTE = 57637;
inline constexpr UINT ID_EDIT_REPLACE = 57641;
inline constexpr UINT ID_EDIT_UNDO = 57643;
inline constexpr UINT ID_EDIT_SELECT_ALL = 32775;

// Window.
inline constexpr UINT ID_WINDOW_ARRANGE = 57649;
inline constexpr UINT ID_WINDOW_CASCADE = 57650;
inline constexpr UINT ID_WINDOW_TILE_HORZ = 57651;
// The entries of the window list that the Window menu shows below its own items.
inline constexpr UINT AFX_IDM_FIRST_MDICHILD = 65280;

// Application and help.
inline constexpr UINT ID_APP_ABOUT = 57664;
inline constexpr UINT ID_APP_EXIT = 57665;
inline constexpr UINT ID_HELP_FINDER = 57667;  // "Help Topics": always disabled
inline constexpr UINT ID_CONTEXT_HELP = 57669; // context help: always disabled
inline constexpr UINT ID_HELP = 57670;
inline constexpr UINT ID_DEFAULT_HELP = 57671;

// View.
inline constexpr UINT ID_VIEW_TOOLBAR = 59392;
inline constexpr UINT ID_VIEW_STATUS_BAR = 59393;

// Status bar indicators.
inline constexpr UINT ID_SEPARATOR = 0; // the message pane
inline constexpr UINT ID_INDICATOR_CAPS = 59137;
inline constexpr UINT ID_INDICATOR_NUM = 59138;
inline constexpr UINT ID_INDICATOR_SCRL = 59139;

// Mailing commands.
inline constexpr UINT ID_SEND_OPTIONS = 20000;
inline constexpr UINT ID_SEND = 20001;
inline constexpr UINT ID_SELECT_FONT = 20002;
inline constexpr UINT ID_ABORT_SEND = 20003;
inline constexpr UINT ID_ACTIVATE_ALL = 20004;
inline constexpr UINT ID_DEACTIVATE_ALL = 20005;
inline constexpr UINT ID_INVERT_ALL = 20006;
inline constexpr UINT ID_DEACTIVATE_DUPLICATES = 20007;
inline constexpr UINT ID_SEND_TEST = 20008;
inline constexpr UINT ID_MESSAGE_OPTIONS = 20010;

// Records, import and export.
inline constexpr UINT ID_IMPORT_MESSAGE = 32771;
inline constexpr UINT ID_IMPORT_RECORDS = 32772;
inline constexpr UINT ID_EXPORT_MESSAGE = 32773;
inline constexpr UINT ID_EXPORT_RECORDS = 32774;
inline constexpr UINT ID_CLEAR_RECORDS = 32778;
inline constexpr UINT ID_CLEAR_FIELDS = 32779;
inline constexpr UINT ID_SORT_RECORDS = 32786;
inline constexpr UINT ID_DISCARD_DEACTIVATED = 32789;
inline constexpr UINT ID_DISCARD_BLANK = 32790;
inline constexpr UINT ID_IMPORT_CSV = 32830;
inline constexpr UINT ID_EXPORT_CSV = 32831;
