#pragma once
// The send and merge parameters of a loaded mailing, as its window would take them.
#include "mailing/bvl_file.h"
#include "mailing/record_merge.h"

#include <cstdio>
#include <optional>
#include <string>

// Loads the mailing; prints a clear message and returns nullopt when it cannot.
std::optional<BvlMailing> LoadMailingOrReport(const std::string& path, std::FILE* out);

// Subject, body, e-mail field, separator (the profile's when the mailing has none), the
// non-empty field names in order and the CharsPerLine setting, as the mailing window has them
// once the file is open.
MergeSettings MergeSettingsOf(const BvlMailing& mailing);
