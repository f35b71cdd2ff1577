#pragma once
// What the shell tests share: a started application in a private configuration folder, a
// document manager that records what it is asked, and help for modal dialogs.
#include "tests/support/modal_dialog.h"
#include "tests/support/test_env.h"
#include "ui/shell/brevolin_app.h"
#include "ui/shell/main_frame.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <memory>

struct FakeDocs : IDocumentManager {
    int newCount = 0;
    QStringList opened;
    bool openResult = true;
    bool newResult = true;
    bool saveAllResult = true;

    bool OnFileNew() override {
        ++newCount;
        return newResult;
    }
    bool OpenDocumentFile(const QString& path) override {
        opened.append(path);
        return openResult;
    }
    bool SaveAllModified() override { return saveAllResult; }
};

class ShellTest : public ::testing::Test {
protected:
    void TearDown() override { Stop(); }

    // Makes the application object with a recording document manager; Init runs InitInstance.
    void Make(QStringList args = {});
    BOOL Init() { return app->InitInstance(); }
    // Make and Init, expecting a running program; returns its main frame.
    CMainFrame* Start(QStringList args = {});
    void Stop();

    ScopedConfigDir config;
    MessageBoxRecorder boxes;
    std::unique_ptr<CBrevolinApp> app;
    FakeDocs* docs = nullptr;
};
