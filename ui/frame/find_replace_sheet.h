#pragma once
// The Find/Replace sheet: a modeless window with the Find page (template 162) and the Replace
// page (template 161). Find Next looks for the next match after where the user stands in the
// chosen scope ("All", "Data Fields", "Message", "Records", "Subject"), shows it where it lies and
// wraps around at the end; Replace replaces the match on show and finds the next; Replace All
// replaces every match in the scope. The status bar says when a search wrapped and how many
// matches Replace All replaced; a search that finds nothing says so in a box. The searching is
// frame/find_replace_engine.h; the sheet reaches the mailing only through its host.
#include "core/find/find_replace_engine.h"
#include "ui/res/dialog_template.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class QTabWidget;

inline constexpr int IDD_REPLACE_PAGE = 161;
inline constexpr int IDD_FIND_PAGE = 162;
inline constexpr int IDC_FIND_WHAT = 1066;
inline constexpr int IDC_FIND_SCOPE = 1049;
inline constexpr int IDC_MATCH_CASE = 1070;
inline constexpr int IDC_REPLACE_WITH = 1069;
inline constexpr int IDC_REPLACE = 1067;
inline constexpr int IDC_REPLACE_ALL = 1068;

extern const DlgTemplate kFindPageTemplate;
extern const DlgTemplate kReplacePageTemplate;

// What the sheet needs from the mailing window.
class IFindReplaceHost {
public:
    virtual ~IFindReplaceHost() = default;
    // The mailing's texts as they stand now (any open in-place edit committed first). Valid until
    // the next call.
    virtual FindTexts texts() = 0;
    // Where the user stands: the selection's end in the subject or body, the start of the current
    // record or field row; the beginning of the mailing when none of them had the focus last.
    virtual FindPosition currentPosition() = 0;
    // Whether the match is what the window shows as selected (the user has not moved since).
    virtual bool isShown(const FindMatch& match) = 0;
    // Selects the match where it lies.
    virtual void showMatch(const FindMatch& match) = 0;
    // Takes the changed texts back into the views and marks the mailing modified.
    virtual void applyChanges(const ReplaceAllResult& changed) = 0;
    virtual void showStatus(const QString& text) = 0;
    // Where the match lies, as the status bar says it ("Found in the subject."); a host that
    // knows more about its parts (a record's fields) says more.
    virtual QString describeMatch(const FindMatch& match);
};

// A page of the sheet; the Replace page has the replacement edit and two more buttons.
class FindReplacePage : public QWidget {
    Q_OBJECT
public:
    FindReplacePage(const DlgTemplate& t, QWidget* parent);

    QString findWhat() const;
    void setFindWhat(const QString& text);
    QString replaceWith() const;
    bool matchCase() const;
    void setMatchCase(bool on);
    FindScope scope() const;
    QString scopeText() const;
    void setScopeText(const QString& text);
    bool isReplacePage() const;

signals:
    void findNext();
    void replace();
    void replaceAll();
    void closeSheet();
};

class CFind : public FindReplacePage {
    Q_OBJECT
public:
    explicit CFind(QWidget* parent = nullptr);
};

class CReplace : public FindReplacePage {
    Q_OBJECT
public:
    explicit CReplace(QWidget* parent = nullptr);
};

class FindReplaceSheet : public QDialog {
    Q_OBJECT
public:
    // The sheet owns its host.
    FindReplaceSheet(std::unique_ptr<IFindReplaceHost> host, QWidget* parent);
    ~FindReplaceSheet() override;

    // Caption "Find/Replace" with the Find page first, or "Replace/Find" with the Replace page
    // first; the first page is shown.
    void setReplaceFirst(bool replaceFirst);

    CFind* findPage() const { return m_find; }
    CReplace* replacePage() const { return m_replace; }
    FindReplacePage* currentPage() const;
    QTabWidget* tabs() const { return m_tabs; }

    // The buttons' work, on the current page's settings.
    void OnFindNext();
    void OnReplace();
    void OnReplaceAll();

private:
    FindOptions options() const;
    void syncPages(int shown);
    // Where the next search starts: after the match on show, else where the user stands.
    FindPosition searchStart(const FindTexts& texts, const FindOptions& options);
    void showFound(const FindResult& result);
    void notFound(const QString& what);

    std::unique_ptr<IFindReplaceHost> m_host;
    QTabWidget* m_tabs = nullptr;
    CFind* m_find = nullptr;
    CReplace* m_replace = nullptr;
    std::optional<FindMatch> m_lastMatch;
};

// The status texts of the sheet.
QString foundWhereText(const FindMatch& match);
QString foundStatusText(const QString& where, bool wrapped);
QString foundStatusText(const FindMatch& match, bool wrapped);
QString replacedAllStatusText(int count);
QString notFoundText(const QString& what);
