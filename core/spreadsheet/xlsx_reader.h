#pragma once
// The sheets of an Office Open XML workbook (.xlsx): the workbook part named by the package's
// relationships, its sheets in order, the shared strings and each sheet's cells. Internal to
// core/spreadsheet; spreadsheet_file.h is the interface.
#include "core/spreadsheet/spreadsheet_file.h"

class ZipPackage;

bool isXlsxPackage(ZipPackage& package);
Result<std::vector<std::string>> readXlsxSheetNames(ZipPackage& package);
Result<std::vector<SheetRow>> readXlsxSheet(ZipPackage& package, size_t sheet,
                                            const SheetLimits& limits);
