#pragma once
// Builds a sheet's rows as the readers meet its cells: cells at a column or repeated, rows at a
// number or repeated, with the empty cells at a row's end and the rows without any cell left out,
// and the cell budget of SheetLimits kept. Internal to core/spreadsheet.
#include "core/spreadsheet/spreadsheet_file.h"

#include <cstdint>
#include <string>
#include <vector>

class SheetRowsBuilder {
public:
    // Sheets end at these, as the spreadsheet programs' own do.
    static constexpr int64_t kMaxRows = 1'048'576;
    static constexpr int64_t kMaxColumns = 16'384;

    explicit SheetRowsBuilder(const SheetLimits& limits) : m_limits(limits) {}

    // Starts row `number` (from 1), which must lie after the previous one.
    bool startRow(int64_t number);
    // A cell in the row started last, at column (from 0) after the previous cell's.
    bool addCell(int64_t column, std::string text);
    // Ends the row; `repeat` copies of it follow one another (an empty row costs nothing).
    bool endRow(int64_t repeat = 1);

    int64_t nextRow() const { return m_nextRow; }
    int64_t nextColumn() const { return m_nextColumn; }
    // Why the last call failed: the text for the reader's message.
    const std::string& problem() const { return m_problem; }
    std::vector<SheetRow> take() { return std::move(m_rows); }

private:
    bool spend(int64_t cells);

    SheetLimits m_limits;
    std::vector<SheetRow> m_rows;
    SheetRow m_row;
    int64_t m_nextRow = 1;
    int64_t m_nextColumn = 0;
    int64_t m_cells = 0;
    std::string m_problem;
};
