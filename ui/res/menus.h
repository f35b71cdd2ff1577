#pragma once
// The menus, accelerators and tool bar of the program as data. The shell builds its menu bar and
// tool bar from these tables.
#include "core/platform/win_types.h"

#include <QKeySequence>

#include <span>

// One menu item. A separator has id 0. Text after a tab is the shortcut shown at the right.
struct MenuItemDef {
    UINT id;
    const char* text;
    // The status-bar prompt when the string table has none fit for this command; nullptr: the
    // first part of the command's prompt string.
    const char* prompt = nullptr;
};

struct PopupDef {
    const char* title;
    std::span<const MenuItemDef> items;
};

// Menu 128 (no mailing open) or 129 (a mailing window is active); empty for any other number.
std::span<const PopupDef> menuTable(UINT menuId);

// The status-bar prompt of a command as the menus show it.
const char* menuPromptOverride(UINT id);

struct AcceleratorDef {
    UINT id;
    QKeyCombination key;
};

// Accelerator table 128, shared by the main frame and the mailing windows.
std::span<const AcceleratorDef> accelerators128();

// Tool bar 128: the buttons' commands in order; 0 stands for a gap.
std::span<const UINT> toolBar128();
