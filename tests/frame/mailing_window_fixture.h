#pragma once
// What the mailing window tests share: the program started with its real document manager in a
// private configuration folder, message boxes recorded, and helpers to reach the active
// mailing's frame and views and to answer a modal dialog.
#include "tests/support/modal_dialog.h"
#include "tests/support/test_env.h"
#include "ui/frame/child_frame.h"
#include "ui/mailing/brevolin_doc.h"
#include "ui/shell/brevolin_app.h"
#include "ui/shell/doc_manager.h"
#include "ui/shell/main_frame.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <string>

class MailingWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program with these arguments; false when InitInstance refused to start.
    bool Start(QStringList args = {});
    void Stop();

    CMainFrame* mainFrame() const { return AfxGetMainWnd(); }
    CChildFrame* activeFrame() const;
    CBrevolinDoc* activeDoc() const;
    // A path in the test's own folder.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    ScopedConfigDir config;
    MessageBoxRecorder boxes;
    std::unique_ptr<CBrevolinApp> app;
    CDocManager* docs = nullptr;

private:
    QTemporaryDir m_dir;
};

// Gives a widget the keyboard focus in its active window, as a click would.
void FocusOn(QWidget* widget);
