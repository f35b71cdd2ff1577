// The file dialogs open where that kind of file was chosen last, in the details view with
// columns wide enough to read.
#include "tests/support/test_env.h"
#include "ui/res/file_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

TEST(FileDialogs, EachKindOpensInTheFolderUsedLastForIt) {
    ScopedConfigDir config;
    QTemporaryDir texts;
    QTemporaryDir mailings;
    ASSERT_TRUE(texts.isValid() && mailings.isValid());

    // Nothing used yet: the dialog stays in the working folder.
    EXPECT_TRUE(lastFileFolder(FileFolder::TextFiles).isEmpty());
    {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        prepareFileDialog(dialog, FileFolder::TextFiles);
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir::current().canonicalPath());
    }

    rememberFileFolderOf(texts.filePath("records.txt"), FileFolder::TextFiles);
    rememberFileFolderOf(mailings.filePath("june.bvl"), FileFolder::Mailings);
    EXPECT_EQ(QDir(lastFileFolder(FileFolder::TextFiles)).canonicalPath(),
              QDir(texts.path()).canonicalPath());
    EXPECT_EQ(QDir(lastFileFolder(FileFolder::Mailings)).canonicalPath(),
              QDir(mailings.path()).canonicalPath());
    EXPECT_TRUE(lastFileFolder(FileFolder::CsvFiles).isEmpty());

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    prepareFileDialog(dialog, FileFolder::TextFiles);
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(texts.path()).canonicalPath());
    EXPECT_EQ(dialog.viewMode(), QFileDialog::Detail);
    EXPECT_GE(dialog.width(), 700);

    // A folder that has gone since is forgotten: the working folder again.
    texts.remove();
    EXPECT_TRUE(lastFileFolder(FileFolder::TextFiles).isEmpty());
}

// The size, type and date columns show their entries whole ("439 bytes", not "439…tes").
TEST(FileDialogs, TheColumnsAreWideEnoughToRead) {
    ScopedConfigDir config;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath("a mailing with a rather long name.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(439, 'x'));
    file.close();
    rememberFileFolderOf(file.fileName(), FileFolder::TextFiles);

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    prepareFileDialog(dialog, FileFolder::TextFiles);
    auto* view = dialog.findChild<QTreeView*>();
    ASSERT_NE(view, nullptr);
    auto* model = qobject_cast<QFileSystemModel*>(view->model());
    ASSERT_NE(model, nullptr);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    if (loaded.isEmpty()) {
        ASSERT_TRUE(loaded.wait(5000));
    }
    // The columns are sized once the folder is read, right after the signal that says so.
    QApplication::processEvents();
    ASSERT_GT(view->model()->rowCount(view->rootIndex()), 0);
    const QModelIndex root = view->rootIndex();
    const QFontMetrics fm(view->font());
    for (int column = 1; column < view->header()->count(); ++column) {
        if (view->header()->isSectionHidden(column))
            continue;
        SCOPED_TRACE(column);
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QString text = model->index(row, column, root).data().toString();
            EXPECT_GT(view->header()->sectionSize(column), fm.horizontalAdvance(text))
                << text.toStdString();
        }
    }
    EXPECT_GT(view->header()->sectionSize(0), view->header()->sectionSize(1));
    dialog.close();
}

} // namespace
