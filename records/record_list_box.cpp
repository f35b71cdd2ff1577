/*
 * Joins a record list to a window handle; the target refers to m_list, which must be constructed
 * before it.
 */
#include "records/record_list_box.h"

#include "records/record_list_target.h"

CRecordListBox::CRecordListBox(QWidget* parent)
    : QListView(parent), m_target(std::make_unique<CRecordListTarget>(m_list)) {}

CRecordListBox::~CRecordListBox() = default;

int CRecordListBox::EndEdit() {
    return -1;
}

HWND CRecordListBox::hwnd() const {
    return m_target->hwnd();
}
