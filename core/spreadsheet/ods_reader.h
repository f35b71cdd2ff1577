#pragma once
// The sheets of an OpenDocument spreadsheet (.ods): the tables of its content part, their rows
// and cells with the repeats that the format writes for equal neighbours. Internal to
// core/spreadsheet; spreadsheet_file.h is the interface.
#include "core/spreadsheet/spreadsheet_file.h"

class ZipPackage;

bool isOdsPackage(ZipPackage& package);
Result<std::vector<std::string>> readOdsSheetNames(ZipPackage& package);
Result<std::vector<SheetRow>> readOdsSheet(ZipPackage& package, size_t sheet,
                                           const SheetLimits& limits);
