/*
 * Gathers one row at a time in m_row and moves it to m_rows when it ends. The calls go startRow,
 * addCell from left to right, endRow, and take at the end; m_nextRow and m_nextColumn hold the
 * lowest positions still allowed, and m_cells what has been spent of the limit.
 */
#include "core/spreadsheet/sheet_rows.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

#include <algorithm>

bool SheetRowsBuilder::spend(int64_t cells) {
    // Compares with what is left instead of adding first, so a large count cannot overflow the
    // sum.
    if (cells > m_limits.maxCells - m_cells) {
        m_problem = formatString(LoadString(IDS_SHEET_TOO_LARGE).c_str(),
                                 static_cast<long long>(m_limits.maxCells));
        return false;
    }
    m_cells += cells;
    return true;
}

bool SheetRowsBuilder::startRow(int64_t number) {
    if (number < m_nextRow || number > kMaxRows) {
        m_problem =
            formatString(LoadString(IDS_SHEET_BAD_ROW).c_str(), static_cast<long long>(number));
        return false;
    }
    m_row.number = number;
    m_row.cells.clear();
    m_nextColumn = 0;
    return true;
}

bool SheetRowsBuilder::addCell(int64_t column, std::string text) {
    if (text.empty() && column >= m_nextColumn) {
        // Empty cells cost nothing, however far they reach.
        m_nextColumn = std::min(column, kMaxColumns - 1) + 1;
        return true;
    }
    if (column < m_nextColumn || column >= kMaxColumns) {
        m_problem =
            formatString(LoadString(IDS_SHEET_BAD_COLUMN).c_str(),
                         static_cast<long long>(m_row.number), static_cast<long long>(column + 1));
        return false;
    }
    m_nextColumn = column + 1;
    const auto size = static_cast<int64_t>(m_row.cells.size());
    // The gap before the cell is paid for too: with 2 cells stored, a text at column 5 costs 4,
    // for columns 2 to 5.
    if (!spend(column + 1 - size))
        return false;
    m_row.cells.resize(static_cast<size_t>(column));
    m_row.cells.push_back(std::move(text));
    return true;
}

bool SheetRowsBuilder::endRow(int64_t repeat) {
    if (repeat < 1)
        repeat = 1;
    const int64_t last = m_row.number + repeat - 1;
    if (m_row.cells.empty()) {
        // Formatted but empty rows, often a million of them at a sheet's end.
        m_nextRow = std::min(last, kMaxRows) + 1;
        return true;
    }
    if (last > kMaxRows) {
        m_problem =
            formatString(LoadString(IDS_SHEET_BAD_ROW).c_str(), static_cast<long long>(last));
        return false;
    }
    const auto width = static_cast<int64_t>(m_row.cells.size());
    // addCell has already paid for the first copy, so 3 rows of width 4 cost 8 more here.
    if (!spend(width * (repeat - 1)))
        return false;
    const size_t first = m_rows.size();
    m_rows.push_back(std::move(m_row));
    for (int64_t r = 1; r < repeat; ++r) {
        // Looked up by index each time, as push_back may move the vector's storage.
        SheetRow copy = m_rows[first];
        copy.number += r;
        m_rows.push_back(std::move(copy));
    }
    m_row = SheetRow();
    m_nextRow = last + 1;
    return true;
}
