#pragma once
// The numbered texts of the program: messages, prompts, tool tips and titles.
#include "core/platform/win_types.h"

#include <string>

// The text with the given number; empty when there is none.
const std::string& LoadString(UINT id);
bool hasString(UINT id);

// For a command prompt "fly-by text\ntool tip": the part before (0) or after (1) the line feed.
std::string promptPart(UINT id, int part);

// printf-style formatting into a std::string of any length.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
