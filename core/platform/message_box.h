#pragma once
// Message boxes. The program shows every box through MessageBox; the user-interface layer installs
// the function that really shows one, and tests install a recorder.
#include "core/platform/win_types.h"

#include <functional>
#include <string>

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

using MessageBoxHandler =
    std::function<int(const std::string& text, const std::string& caption, UINT type)>;

// How an installed handler is called: on the user-interface thread (the caller blocks until it
// returns), or directly on the calling thread (recorders in tests, console front ends).
enum class MessageBoxThread { UiThread, CallingThread };

// Installs a handler and returns the previous one. An empty handler restores the default, which
// writes the text to standard error and answers IDOK.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler,
                                       MessageBoxThread thread = MessageBoxThread::UiThread);

// Shows a box with the program's name as caption (string 57344) unless one is given.
int MessageBox(const std::string& text, UINT type = MB_OK, const std::string& caption = {});
// Shows the numbered text of the string table.
int messageBoxById(UINT id, UINT type = MB_OK);

// Shows a box, then re-applies the tool-tip setting (a box may leave the tool tips off): what the
// program does after every box it shows on its own. Any thread.
int showBox(const std::string& text, UINT type = MB_OK);
int showBoxById(UINT id, UINT type = MB_OK);
