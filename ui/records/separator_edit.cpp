/*
 * Restricts a line edit to separators a records file can carry. The validator judges the text
 * after each change, and a refusal makes the edit emit inputRejected, which shows the tool tip
 * just below the box.
 */
#include "ui/records/separator_edit.h"

#include "core/platform/qt_text.h"
#include "core/platform/string_ids.h"
#include "core/platform/string_table.h"
#include "core/records/record_text_formats.h"

#include <QLineEdit>
#include <QToolTip>

// Complete separators are tested first; after that, "ta" stays Intermediate as a beginning of
// "TAB".
QValidator::State SeparatorValidator::validate(QString& input, int&) const {
    if (input.isEmpty())
        return Intermediate;
    if (isCarriableSeparator(separatorFromTyped(coreFromQt(input))))
        return Acceptable;
    // On the way to "TAB" or "\t".
    if (QStringLiteral("TAB").startsWith(input, Qt::CaseInsensitive) ||
        input == QLatin1String("\\"))
        return Intermediate;
    return Invalid;
}

void installSeparatorValidator(QLineEdit* edit) {
    edit->setValidator(new SeparatorValidator(edit));
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit] {
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())),
                           qtFromCore(LoadString(IDS_SEPARATOR_REFUSED)), edit);
    });
}
