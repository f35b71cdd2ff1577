#pragma once
// Small .xlsx and .ods files for tests, written here part by part: a sheet is a name and rows of
// cells. A cell that starts with "#" is a number (the rest is its stored value), any other cell
// is text; an empty row vector is a row the file does not hold at all, a row of "" cells one it
// holds with empty cells only.
#include <QByteArray>
#include <QString>

#include <string>
#include <utility>
#include <vector>

struct FixtureSheet {
    std::string name;
    std::vector<std::vector<std::string>> rows;
};

// The parts as given, in a ZIP package.
std::string ZipOf(const std::vector<std::pair<QString, QByteArray>>& parts);

// An Office Open XML workbook. Text goes to the shared strings, or inline with inlineStrings.
std::string XlsxOf(const std::vector<FixtureSheet>& sheets, bool inlineStrings = false);
// The parts of XlsxOf, for tests that spoil one of them.
std::vector<std::pair<QString, QByteArray>> XlsxParts(const std::vector<FixtureSheet>& sheets,
                                                      bool inlineStrings = false);

// An OpenDocument spreadsheet, written as office programs write one: equal cells side by side as
// one repeated cell, blanks runs as <text:s>, a number shown in another format than its value,
// and a million empty rows after the last.
std::string OdsOf(const std::vector<FixtureSheet>& sheets);
