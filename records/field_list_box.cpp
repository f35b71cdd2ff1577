/*
 * Keeps the data field names in order, with a separate buffer for names read from a file until
 * TransferLoadedFields appends them.
 */
#include "records/field_list_box.h"

CFieldListBox::CFieldListBox(QWidget* parent) : QListView(parent) {}

CFieldListBox::~CFieldListBox() = default;

void CFieldListBox::SetLoadBuffer(std::vector<std::string> names) {
    m_pLoadBuffer = std::make_unique<std::vector<std::string>>(std::move(names));
}

void CFieldListBox::TransferLoadedFields() {
    if (m_pLoadBuffer)
        m_items.insert(m_items.end(), m_pLoadBuffer->begin(), m_pLoadBuffer->end());
    // Without this a second transfer would append the same names again.
    m_pLoadBuffer.reset();
    // Runs without a buffer too, so a new mailing also starts with one item.
    if (m_items.empty())
        m_items.emplace_back();
}

std::vector<std::string> CFieldListBox::CopyFields() const {
    return m_items;
}

std::string CFieldListBox::GetFieldName(int index) const {
    if (index < 0 || index >= GetCount())
        return {};
    return m_items[static_cast<std::size_t>(index)];
}

int CFieldListBox::GetCount() const {
    return static_cast<int>(m_items.size());
}

int CFieldListBox::GetCurSel() const {
    return -1;
}

int CFieldListBox::EndEdit() {
    return -1;
}
