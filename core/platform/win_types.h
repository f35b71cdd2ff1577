#pragma once
// The small set of integer types that the window-message layer and the code built on it share.
#include <cstdint>

using UINT = std::uint32_t;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
// A window handle: an opaque number, 0 means none. A handle is never reused within a run.
using HWND = std::uintptr_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
