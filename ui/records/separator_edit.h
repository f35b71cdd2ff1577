#pragma once
// The boxes where a field separator is typed (the mailing's, the Export Records dialog's): they
// take one character that a records file can carry back (isCarriableSeparator: an ASCII
// punctuation character, or TAB typed as "TAB" or "\t"), refuse every other keystroke with a tool
// tip that says what a separator may be, and let the box be empty while the user types another.
#include <QValidator>

class QLineEdit;

class SeparatorValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Gives the box the validator and the tool tip shown when a keystroke is refused.
void installSeparatorValidator(QLineEdit* edit);
