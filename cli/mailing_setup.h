#pragma once
// Loading the mailing a console command works on. Its merge settings come from the mailing core
// (mergeSettingsOf, mailing/send_setup.h), as the window's do.
#include "core/mailing/bvl_file.h"
#include "core/mailing/send_setup.h"

#include <cstdio>
#include <optional>
#include <string>

// Loads the mailing; prints a clear message and returns nullopt when it cannot.
std::optional<BvlMailing> loadMailingOrReport(const std::string& path, std::FILE* out);
