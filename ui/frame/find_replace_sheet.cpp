/*
 * Runs a find and replace dialog: two tab pages built from control tables, and a sheet that turns
 * their button clicks into searches. A click makes the page emit a signal; the sheet's slot reads
 * the page on show, gets the texts from the host, calls the search engine and hands the outcome
 * back to the host to show or apply. m_lastMatch carries the match on show from one press to the
 * next: searchStart() keeps or drops it before Find Next and Replace, and showFound() sets it.
 */
#include "ui/frame/find_replace_sheet.h"

#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"

#include "core/platform/message_box.h"
#include "core/platform/qt_text.h"
#include "ui/res/dialog_builder.h"
#include "ui/res/icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr DlgItem kFindItems[] = {
    {DlgKind::Static, IDC_STATIC, "Find What", 11, 21, 34, 8},
    {DlgKind::Edit, IDC_FIND_WHAT, nullptr, 51, 19, 98, 12},
    {DlgKind::Static, IDC_STATIC, "Search", 11, 44, 24, 8},
    {DlgKind::ComboBox, IDC_FIND_SCOPE, nullptr, 51, 42, 98, 59, DlgStyle::Sort},
    {DlgKind::CheckBox, IDC_MATCH_CASE, "Match Case", 52, 72, 54, 10},
    {DlgKind::DefPushButton, IDOK, "Find Next", 171, 19, 50, 14},
    {DlgKind::PushButton, IDCANCEL, "Close", 171, 41, 50, 14},
};

// The controls shared with the Find page keep the same ids, so FindReplacePage can serve both.
// IDC_REPLACE_WITH, IDC_REPLACE and IDC_REPLACE_ALL appear only here; looking them up on the Find
// page gives null.
constexpr DlgItem kReplaceItems[] = {
    {DlgKind::Static, IDC_STATIC, "Find What", 11, 8, 34, 8},
    {DlgKind::Edit, IDC_FIND_WHAT, nullptr, 59, 7, 98, 12},
    {DlgKind::Static, IDC_STATIC, "Replace With", 11, 30, 44, 8},
    {DlgKind::Edit, IDC_REPLACE_WITH, nullptr, 59, 29, 98, 12},
    {DlgKind::Static, IDC_STATIC, "Search", 11, 52, 24, 8},
    {DlgKind::ComboBox, IDC_FIND_SCOPE, nullptr, 59, 51, 98, 59, DlgStyle::Sort},
    {DlgKind::CheckBox, IDC_MATCH_CASE, "Match Case", 59, 73, 54, 10},
    {DlgKind::DefPushButton, IDOK, "Find Next", 171, 7, 50, 14},
    {DlgKind::PushButton, IDC_REPLACE, "Replace", 171, 28, 50, 14},
    {DlgKind::PushButton, IDC_REPLACE_ALL, "Replace All", 171, 51, 50, 14},
    {DlgKind::PushButton, IDCANCEL, "Close", 171, 73, 50, 14},
};

struct ScopeName {
    const char* text;
    FindScope scope;
};
// These names both fill the box and are what scope() compares against. The box is created with the
// Sort style, so a row's index there need not be its index here; look scopes up by text. The
// constructor selects "All" by its text, so a renamed entry must be renamed there too.
constexpr ScopeName kScopes[] = {
    {"All", FindScope::All},
    {"Subject", FindScope::Subject},
    {"Message", FindScope::Message},
    {"Records", FindScope::Records},
    {"Data Fields", FindScope::DataFields},
};

} // namespace

const DlgTemplate kFindPageTemplate{IDD_FIND_PAGE, "Find", 228, 95, kFindItems, DlgFrame::Form};
const DlgTemplate kReplacePageTemplate{IDD_REPLACE_PAGE, "Replace",     227, 95,
                                       kReplaceItems,    DlgFrame::Form};

QString IFindReplaceHost::describeMatch(const FindMatch& match) {
    return foundWhereText(match);
}

// Items count from zero in a match but from one for the user: item 0 is reported as number 1. This
// is also the default wording of describeMatch(), which a host may override with more detail.
QString foundWhereText(const FindMatch& match) {
    QString where;
    switch (match.at.part) {
    case FindPart::Subject:
        where = qtFromCore(LoadString(IDS_FOUND_IN_SUBJECT));
        break;
    case FindPart::Message:
        where = qtFromCore(LoadString(IDS_FOUND_IN_MESSAGE));
        break;
    case FindPart::Records:
        where =
            qtFromCore(formatString(LoadString(IDS_FOUND_IN_RECORD).c_str(), match.at.item + 1));
        break;
    case FindPart::DataFields:
        where = qtFromCore(
            formatString(LoadString(IDS_FOUND_IN_DATA_FIELD).c_str(), match.at.item + 1));
        break;
    }
    return where;
}

QString foundStatusText(const FindMatch& match, bool wrapped) {
    return foundStatusText(foundWhereText(match), wrapped);
}

// Takes the place as ready text so that showFound() can pass in the host's own wording; the wrap
// notice goes in front of it.
QString foundStatusText(const QString& where, bool wrapped) {
    if (wrapped)
        return qtFromCore(LoadString(IDS_FIND_WRAPPED)) + where;
    return where;
}

// One replacement has a string of its own without a count. OnReplaceAll() sends a count of zero to
// notFound() instead of here.
QString replacedAllStatusText(int count) {
    return count == 1 ? qtFromCore(LoadString(IDS_REPLACED_ONE))
                      : qtFromCore(formatString(LoadString(IDS_REPLACED_MANY).c_str(), count));
}

QString notFoundText(const QString& what) {
    return qtFromCore(formatString(LoadString(IDS_CANNOT_FIND).c_str(), coreFromQt(what).c_str()));
}

// The controls must be built before they can be looked up. The two replace buttons are tested for
// null because this constructor also runs for the Find page, which has neither.
FindReplacePage::FindReplacePage(const DlgTemplate& t, QWidget* parent) : QWidget(parent) {
    buildDialog(this, t);
    setWindowTitle(QString::fromUtf8(t.caption));
    auto* box = dlgControl<QComboBox>(this, IDC_FIND_SCOPE);
    for (const ScopeName& s : kScopes)
        dlgAddString(box, QString::fromUtf8(s.text));
    box->setCurrentText(QStringLiteral("All"));
    connect(dlgControl<QPushButton>(this, IDOK), &QPushButton::clicked, this,
            &FindReplacePage::findNext);
    connect(dlgControl<QPushButton>(this, IDCANCEL), &QPushButton::clicked, this,
            &FindReplacePage::closeSheet);
    if (auto* b = dlgControl<QPushButton>(this, IDC_REPLACE))
        connect(b, &QPushButton::clicked, this, &FindReplacePage::replace);
    if (auto* b = dlgControl<QPushButton>(this, IDC_REPLACE_ALL))
        connect(b, &QPushButton::clicked, this, &FindReplacePage::replaceAll);
}

// The text is used as typed, leading and trailing blanks included, since they may be part of what
// is sought; only the scope name is trimmed.
QString FindReplacePage::findWhat() const {
    return dlgControl<QLineEdit>(this, IDC_FIND_WHAT)->text();
}

void FindReplacePage::setFindWhat(const QString& text) {
    dlgControl<QLineEdit>(this, IDC_FIND_WHAT)->setText(text);
}

// Gives an empty string on the Find page, which has no such edit.
QString FindReplacePage::replaceWith() const {
    auto* edit = dlgControl<QLineEdit>(this, IDC_REPLACE_WITH);
    return edit ? edit->text() : QString();
}

bool FindReplacePage::matchCase() const {
    return dlgControl<QCheckBox>(this, IDC_MATCH_CASE)->isChecked();
}

void FindReplacePage::setMatchCase(bool on) {
    dlgControl<QCheckBox>(this, IDC_MATCH_CASE)->setChecked(on);
}

// The raw text, not the FindScope, is what the pages pass to each other, so a partly typed name
// survives a change of tab.
QString FindReplacePage::scopeText() const {
    return dlgControl<QComboBox>(this, IDC_FIND_SCOPE)->currentText();
}

void FindReplacePage::setScopeText(const QString& text) {
    dlgControl<QComboBox>(this, IDC_FIND_SCOPE)->setCurrentText(text);
}

// For example " message " gives FindScope::Message, while "Mess" matches no name in full and gives
// FindScope::All.
FindScope FindReplacePage::scope() const {
    // The box can be typed into: a name typed in any case counts, anything else searches all.
    const QString typed = scopeText().trimmed();
    for (const ScopeName& s : kScopes) {
        if (typed.compare(QString::fromUtf8(s.text), Qt::CaseInsensitive) == 0)
            return s.scope;
    }
    return FindScope::All;
}

bool FindReplacePage::isReplacePage() const {
    return dlgControl<QLineEdit>(this, IDC_REPLACE_WITH) != nullptr;
}

CFind::CFind(QWidget* parent) : FindReplacePage(kFindPageTemplate, parent) {
    setObjectName(QStringLiteral("FindPage"));
}

CReplace::CReplace(QWidget* parent) : FindReplacePage(kReplacePageTemplate, parent) {
    setObjectName(QStringLiteral("ReplacePage"));
}

// The pages are created without a parent; adding them to the tab widget in setReplaceFirst() gives
// them one, and with it an owner. That call must come before the dialog is used, as currentPage()
// is null while there are no tabs.
FindReplaceSheet::FindReplaceSheet(std::unique_ptr<IFindReplaceHost> host, QWidget* parent)
    : QDialog(parent, dialogWindowFlags()), m_host(std::move(host)) {
    setObjectName(QStringLiteral("FindReplaceSheet"));
    setModal(false);
    setDialogIcon(this);
    m_tabs = new QTabWidget(this);
    m_find = new CFind;
    m_replace = new CReplace;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    // A property sheet keeps the size its pages give it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_tabs);
    for (FindReplacePage* page :
         {static_cast<FindReplacePage*>(m_find), static_cast<FindReplacePage*>(m_replace)}) {
        // Holds each page at the size it got from its template; the layout could otherwise squeeze
        // it below what its placed controls need.
        page->setMinimumSize(page->size());
        connect(page, &FindReplacePage::findNext, this, &FindReplaceSheet::OnFindNext);
        connect(page, &FindReplacePage::replace, this, &FindReplaceSheet::OnReplace);
        connect(page, &FindReplacePage::replaceAll, this, &FindReplaceSheet::OnReplaceAll);
        connect(page, &FindReplacePage::closeSheet, this, &QDialog::close);
    }
    setReplaceFirst(false);
    connect(m_tabs, &QTabWidget::currentChanged, this, &FindReplaceSheet::syncPages);
}

FindReplaceSheet::~FindReplaceSheet() = default;

void FindReplaceSheet::setReplaceFirst(bool replaceFirst) {
    // Must be read before clear(), after which no page is current. It is null on the first call,
    // from the constructor, and then there is nothing to carry over.
    FindReplacePage* from = currentPage();
    // Refilling the tabs changes the current index, which would run syncPages() halfway and
    // overwrite the user's entries with the other page's older ones. With "abc" on the Find page,
    // re-adding that page would replace "abc" by what the Replace page last held.
    const QSignalBlocker block(m_tabs);
    // Takes the pages out without deleting them, so the same two widgets, with their contents, can
    // be added again in the new order.
    m_tabs->clear();
    if (replaceFirst) {
        setWindowTitle(qtFromCore(LoadString(IDS_REPLACE_FIND_TITLE)));
        m_tabs->addTab(m_replace, m_replace->windowTitle());
        m_tabs->addTab(m_find, m_find->windowTitle());
    } else {
        setWindowTitle(qtFromCore(LoadString(IDS_FIND_REPLACE_TITLE)));
        m_tabs->addTab(m_find, m_find->windowTitle());
        m_tabs->addTab(m_replace, m_replace->windowTitle());
    }
    m_tabs->setCurrentIndex(0);
    // When the same page stays in front, its entries are already right. The replacement text isn't
    // carried over, as only one page has it.
    if (from && from != currentPage()) {
        currentPage()->setFindWhat(from->findWhat());
        currentPage()->setMatchCase(from->matchCase());
        currentPage()->setScopeText(from->scopeText());
    }
    dlgControl<QLineEdit>(currentPage(), IDC_FIND_WHAT)->setFocus();
}

FindReplacePage* FindReplaceSheet::currentPage() const {
    return qobject_cast<FindReplacePage*>(m_tabs->currentWidget());
}

void FindReplaceSheet::syncPages(int shown) {
    // Both pages speak of one search: the page shown takes over what the other one held.
    auto* now = qobject_cast<FindReplacePage*>(m_tabs->widget(shown));
    FindReplacePage* other = now == m_find ? static_cast<FindReplacePage*>(m_replace)
                                           : static_cast<FindReplacePage*>(m_find);
    // An index of -1, sent when the last tab goes, has no page to fill.
    if (!now)
        return;
    now->setFindWhat(other->findWhat());
    now->setMatchCase(other->matchCase());
    now->setScopeText(other->scopeText());
}

FindOptions FindReplaceSheet::options() const {
    const FindReplacePage* page = currentPage();
    return FindOptions{coreFromQt(page->findWhat()), page->matchCase(), page->scope()};
}

// The last match counts only while the host still shows it as selected and it still fits the texts
// and the current settings. If the user moves the selection or changes the search text so that it
// no longer fits, it is forgotten and the search starts from the user's position. Callers may rely
// on m_lastMatch afterwards: it is either usable or empty.
FindPosition FindReplaceSheet::searchStart(const FindTexts& texts, const FindOptions& options) {
    if (m_lastMatch && m_host->isShown(*m_lastMatch) && isMatch(texts, options, *m_lastMatch))
        return m_lastMatch->end();
    m_lastMatch.reset();
    return m_host->currentPosition();
}

void FindReplaceSheet::showFound(const FindResult& result) {
    m_lastMatch = result.match;
    if (!result.match)
        return;
    m_host->showMatch(*result.match);
    m_host->showStatus(foundStatusText(m_host->describeMatch(*result.match), result.wrapped));
}

// Forgets the last match, so that the next search starts from the user's position, and sets the
// status text before putting up the box.
void FindReplaceSheet::notFound(const QString& what) {
    m_lastMatch.reset();
    m_host->showStatus(notFoundText(what));
    showBox(coreFromQt(notFoundText(what)), MB_OK | MB_ICONINFORMATION);
}

void FindReplaceSheet::OnFindNext() {
    const FindOptions opts = options();
    if (opts.what.empty())
        return;
    // Fetched before the start position is asked for, because texts() first commits any open edit.
    const FindTexts texts = m_host->texts();
    const FindResult result = findNextMatch(texts, opts, searchStart(texts, opts));
    if (!result.match) {
        notFound(currentPage()->findWhat());
        return;
    }
    showFound(result);
}

void FindReplaceSheet::OnReplace() {
    const FindOptions opts = options();
    if (opts.what.empty())
        return;
    const FindTexts texts = m_host->texts();
    // Must run before m_lastMatch is copied below: it clears a match that no longer holds, which
    // would otherwise be passed on as the one to replace.
    const FindPosition from = searchStart(texts, opts);
    const std::optional<FindMatch> current = m_lastMatch;
    const ReplaceResult result =
        replaceAndFindNext(texts, opts, coreFromQt(currentPage()->replaceWith()), current, from);
    if (result.replaced) {
        // A single replacement is reported in the form Replace All uses, so the host needs just
        // one applyChanges(). Exactly one flag comes out true, as changedPart names one part.
        ReplaceAllResult changed;
        changed.count = 1;
        changed.subjectChanged = result.changedPart == FindPart::Subject;
        changed.bodyChanged = result.changedPart == FindPart::Message;
        changed.recordsChanged = result.changedPart == FindPart::Records;
        changed.fieldsChanged = result.changedPart == FindPart::DataFields;
        // The views must hold the new text before showFound() selects the next match in it.
        m_host->applyChanges(changed);
    }
    if (!result.next.match) {
        // After a successful replacement, running out of matches is only noted in the status bar;
        // the box appears when nothing was replaced either.
        if (result.replaced) {
            m_lastMatch.reset();
            m_host->showStatus(qtFromCore(LoadString(IDS_REPLACED_NO_FURTHER)));
        } else {
            notFound(currentPage()->findWhat());
        }
        return;
    }
    showFound(result.next);
}

void FindReplaceSheet::OnReplaceAll() {
    const FindOptions opts = options();
    if (opts.what.empty())
        return;
    const FindTexts texts = m_host->texts();
    const ReplaceAllResult result =
        replaceAllMatches(texts, opts, coreFromQt(currentPage()->replaceWith()));
    // Positions found earlier may no longer fit once the texts have changed.
    m_lastMatch.reset();
    // Returning before applyChanges() keeps a fruitless search from marking the mailing as
    // modified.
    if (result.count == 0) {
        notFound(currentPage()->findWhat());
        return;
    }
    m_host->applyChanges(result);
    m_host->showStatus(replacedAllStatusText(result.count));
}
