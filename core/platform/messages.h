#pragma once
// Numbers of the program's own window messages.
#include "core/platform/win_types.h"

inline constexpr UINT WM_USER = 0x0400;

inline constexpr UINT WM_SEND_STATUS = WM_USER + 1000;      // 2024, to the main frame
inline constexpr UINT WM_NEXT_RECORD = WM_USER + 1001;      // 2025, to the record list
inline constexpr UINT WM_TEMPLATE_ERROR = WM_USER + 1002;   // 2026, to the message view
inline constexpr UINT WM_SET_RECORD_STATE = WM_USER + 1003; // 2027, to the record list
inline constexpr UINT WM_PREVIEW_RECORD = WM_USER + 1004;   // 2028, posted to the destinations view
inline constexpr UINT WM_PREVIEW_FIELD = WM_USER + 1005;    // 2029, posted to the database view
inline constexpr UINT WM_EDIT_LOST_FOCUS = WM_USER + 1007;  // 2031, posted to an edit's parent
