/*
 * Turns a dialog table into child widgets of a host window. buildDialog walks the rows once:
 * makeControl picks a widget by the kind of the row, then the loop gives it name, id, place, state
 * and radio group. The id stays on the widget as a dynamic property, by which dlgItemWidget and
 * dlgItemId find it later; a second property tells dlgAddString whether to sort. The factory of a
 * Custom row is looked up during the walk, so it has to be registered before the dialog is built.
 */
#include "ui/res/dialog_builder.h"

#include "ui/res/dialog_units.h"
#include "ui/res/icons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include <map>

namespace {

constexpr char kIdProperty[] = "dlgId";
constexpr char kSortedProperty[] = "dlgSorted";

// The map is made on the first call, so a registration that runs during static initialisation of
// another source file finds it ready.
std::map<std::string, DlgControlFactory>& factories() {
    static std::map<std::string, DlgControlFactory> f;
    return f;
}

bool has(const DlgItem& item, unsigned bit) {
    return (item.style & bit) != 0;
}

QString textOf(const DlgItem& item) {
    return item.text ? QString::fromUtf8(item.text) : QString();
}

// Center is tested first, so a row with both Center and Right is centred.
Qt::Alignment horizontal(const DlgItem& item) {
    if (has(item, DlgStyle::Center))
        return Qt::AlignHCenter;
    if (has(item, DlgStyle::Right))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

Qt::ScrollBarPolicy scrollPolicy(const DlgItem& item, unsigned bit) {
    return has(item, bit) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
}

QWidget* makeEdit(QWidget* host, const DlgItem& item) {
    auto* edit = new QLineEdit(textOf(item), host);
    edit->setAlignment(horizontal(item) | Qt::AlignVCenter);
    edit->setReadOnly(has(item, DlgStyle::ReadOnly));
    if (has(item, DlgStyle::Password))
        edit->setEchoMode(QLineEdit::Password);
    // The pattern also accepts an empty text, so the field can be cleared. It sets no limit on
    // length: code that converts the digits has to expect nothing or a number too large. The edit
    // is the validator's parent and deletes it.
    if (has(item, DlgStyle::Number))
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    return edit;
}

QWidget* makeMultiLineEdit(QWidget* host, const DlgItem& item) {
    auto* edit = new QPlainTextEdit(textOf(item), host);
    edit->setReadOnly(has(item, DlgStyle::ReadOnly));
    edit->setVerticalScrollBarPolicy(scrollPolicy(item, DlgStyle::VScroll));
    edit->setHorizontalScrollBarPolicy(scrollPolicy(item, DlgStyle::HScroll));
    // With HScroll long lines stay whole and are scrolled; without it they wrap at the widget's
    // width, as there is no bar to reach their ends.
    edit->setLineWrapMode(has(item, DlgStyle::HScroll) ? QPlainTextEdit::NoWrap
                                                       : QPlainTextEdit::WidgetWidth);
    // By default a QPlainTextEdit takes Tab as a character, and the keyboard could not leave the
    // box with it.
    edit->setTabChangesFocus(true);
    return edit;
}

QWidget* makeStatic(QWidget* host, const DlgItem& item) {
    auto* label = new QLabel(textOf(item), host);
    // The default format guesses, and would show a text that looks like HTML as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(horizontal(item) | Qt::AlignTop);
    label->setWordWrap(!has(item, DlgStyle::NoWrap));
    return label;
}

QWidget* makeIcon(QWidget* host, const DlgItem& item) {
    auto* label = new QLabel(host);
    // The text of an icon row is a number that selects the picture: "129" gives the mailing icon,
    // anything else, also no text, the application's.
    const bool mailing = item.text && QByteArrayView(item.text) == "129";
    label->setPixmap((mailing ? mailingIcon() : appIcon()).pixmap(32, 32));
    return label;
}

QWidget* makeCombo(QWidget* host, const DlgItem& item, bool editable) {
    auto* box = new QComboBox(host);
    box->setEditable(editable);
    // Otherwise Enter in an editable box would add the typed text to its list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setProperty(kSortedProperty, has(item, DlgStyle::Sort));
    // The template's height includes the open list: that many rows are shown when it drops down.
    return box;
}

QWidget* makeListBox(QWidget* host, const DlgItem& item) {
    auto* list = new QListWidget(host);
    list->setProperty(kSortedProperty, has(item, DlgStyle::Sort));
    list->setVerticalScrollBarPolicy(scrollPolicy(item, DlgStyle::VScroll));
    list->setHorizontalScrollBarPolicy(scrollPolicy(item, DlgStyle::HScroll));
    return list;
}

QWidget* makeCustom(QWidget* host, const DlgItem& item) {
    const std::string cls = item.windowClass ? item.windowClass : "";
    const auto found = factories().find(cls);
    if (found != factories().end() && found->second) {
        // A factory may return nullptr; the row then ends in the same warning and placeholder as
        // an unregistered class.
        if (QWidget* w = found->second(host, item)) {
            // Makes host the owner even if the factory ignored its parent argument. It must be the
            // direct parent, as dlgItemWidget looks no deeper.
            w->setParent(host);
            return w;
        }
    }
    qWarning("Dialog control %d: no factory for window class \"%s\"", item.id, cls.c_str());
    // The placeholder still gets the row's name, id and place, so dlgItemWidget finds it, while
    // dlgControl for the intended class gives nullptr.
    return new QWidget(host);
}

QWidget* makeControl(QWidget* host, const DlgItem& item) {
    switch (item.kind) {
    case DlgKind::PushButton:
    case DlgKind::DefPushButton:
        return new QPushButton(textOf(item), host);
    case DlgKind::Edit:
        return makeEdit(host, item);
    case DlgKind::MultiLineEdit:
        return makeMultiLineEdit(host, item);
    case DlgKind::Static:
        return makeStatic(host, item);
    case DlgKind::GroupBox:
        return new QGroupBox(textOf(item), host);
    case DlgKind::CheckBox:
        return new QCheckBox(textOf(item), host);
    case DlgKind::RadioButton:
        return new QRadioButton(textOf(item), host);
    case DlgKind::ComboBox:
        return makeCombo(host, item, true);
    case DlgKind::DropList:
        return makeCombo(host, item, false);
    case DlgKind::ListBox:
        return makeListBox(host, item);
    case DlgKind::Icon:
        return makeIcon(host, item);
    case DlgKind::Custom:
        return makeCustom(host, item);
    }
    // Reached only with a value outside the enumeration, since each DlgKind has its case above.
    return new QWidget(host);
}

// Where a control goes. An icon keeps its own size and a combo box its one-line height, as the
// controls of a dialog template do; everything else fills its rectangle.
QRect placeOf(const DialogUnits& du, const DlgItem& item, QWidget* control) {
    // The cy of a combo row includes the open list, so the closed box takes the height it asks for
    // instead. That depends on the font, which the control has already inherited from host.
    QRect r = du.rect(item.x, item.y, item.cx, item.cy);
    if (item.kind == DlgKind::Icon)
        r.setSize(QSize(32, 32));
    else if (item.kind == DlgKind::ComboBox || item.kind == DlgKind::DropList)
        r.setHeight(control->sizeHint().height());
    return r;
}

QString entryText(const QComboBox* box, int i) {
    return box->itemText(i);
}

QString entryText(const QListWidget* box, int i) {
    return box->item(i)->text();
}

// Where text goes: at the end, or after the last entry that sorts before or with it.
template <class Box> int insertPlace(const Box* box, const QString& text) {
    const int count = box->count();
    if (!box->property(kSortedProperty).toBool())
        return count;
    // Binary search for the first entry that sorts after text; equal texts therefore keep the
    // order in which they were added. With A, B, b, C and the text B, mid 2 (b) moves lo to 3, mid
    // 3 (C) moves hi to 3, and the text goes in at 3. The entries must already be in order, so a
    // sorted box has to be filled through dlgAddString.
    int lo = 0;
    int hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (QString::compare(entryText(box, mid), text, Qt::CaseInsensitive) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

Qt::WindowFlags dialogWindowFlags() {
    // CustomizeWindowHint switches off the default title-bar hints, so just the ones named here
    // apply.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

std::string dlgDefaultName(int id) {
    switch (id) {
    case 1:
        return "IDOK";
    case 2:
        return "IDCANCEL";
    case IDC_STATIC:
        return "IDC_STATIC";
    default:
        return "IDC_" + std::to_string(id);
    }
}

// Has to run once for each host and before it is shown: setWindowFlags hides a visible window, and
// a second run would add another set of controls beside the first.
void buildDialog(QWidget* host, const DlgTemplate& t) {
    // The font comes first, because the dialog units are measured from it and the controls inherit
    // it.
    host->setFont(dialogFont());
    const DialogUnits du(host->font());
    if (t.frame == DlgFrame::Dialog) {
        if (t.caption)
            host->setWindowTitle(QString::fromUtf8(t.caption));
        host->setFixedSize(du.size(t.cx, t.cy));
        // A dialog has a caption and a close box, never a minimise or maximise box; a dialog
        // that may be resized adds its maximise box afterwards.
        host->setWindowFlags(dialogWindowFlags());
        setDialogIcon(host);
    } else {
        host->resize(du.size(t.cx, t.cy));
    }

    QButtonGroup* radios = nullptr;
    QPushButton* defaultButton = nullptr;
    // A static with a mnemonic hands it to the next control, as a dialog's static passes the
    // focus to the control after it in tab order.
    QLabel* mnemonicLabel = nullptr;
    for (const DlgItem& item : t.items) {
        QWidget* control = makeControl(host, item);
        // Group boxes and further statics are passed over and the label keeps waiting; a later
        // static with a mnemonic of its own takes its place.
        if (mnemonicLabel && item.kind != DlgKind::Static && item.kind != DlgKind::GroupBox) {
            mnemonicLabel->setBuddy(control);
            mnemonicLabel = nullptr;
        }
        // A doubled ampersand is a literal one, so pairs are removed before the test: "Cut &&
        // Paste" has no mnemonic, "&Name" has one.
        if (item.kind == DlgKind::Static && item.text &&
            QString::fromUtf8(item.text).remove(QStringLiteral("&&")).contains(QLatin1Char('&')))
            mnemonicLabel = static_cast<QLabel*>(control);
        control->setObjectName(
            QString::fromStdString(item.name ? std::string(item.name) : dlgDefaultName(item.id)));
        control->setProperty(kIdProperty, item.id);
        control->setGeometry(placeOf(du, item, control));
        if (has(item, DlgStyle::Disabled))
            control->setEnabled(false);
        // Children appear together with their host; one hidden explicitly stays hidden until it is
        // shown by code.
        if (has(item, DlgStyle::Hidden))
            control->hide();
        if (has(item, DlgStyle::NoFocus))
            control->setFocusPolicy(Qt::NoFocus);

        if (auto* radio = qobject_cast<QRadioButton*>(control)) {
            // The first radio button opens a group even without the Group bit. Rows of radio 10
            // (Group), an edit, radio 11 and radio 12 (Group) give the groups 10, 11 and 12 alone.
            // Without button groups all radio buttons of one host would exclude each other.
            if (!radios || has(item, DlgStyle::Group)) {
                radios = new QButtonGroup(host);
                radios->setExclusive(true);
            }
            // checkedId() of the group then gives the control's id, except for -1, which Qt
            // replaces with an id of its own.
            radios->addButton(radio, item.id);
        } else if (has(item, DlgStyle::Group)) {
            // As in a dialog, a group runs to the next control that starts one: the edits and
            // boxes that stand beside their radio buttons do not end it.
            radios = nullptr;
        }
        if (item.kind == DlgKind::DefPushButton) {
            defaultButton = static_cast<QPushButton*>(control);
            defaultButton->setDefault(true);
        }
    }
    // The default button has the focus when the dialog opens, unless the dialog gives it away.
    if (defaultButton)
        defaultButton->setFocus();
}

QWidget* dlgItemWidget(const QWidget* host, int id) {
    if (!host)
        return nullptr;
    // Widgets inside a built control, such as the line edit of an editable combo box, are not
    // searched.
    const auto children = host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        const QVariant v = child->property(kIdProperty);
        if (v.isValid() && v.toInt() == id)
            return child;
    }
    return nullptr;
}

int dlgItemId(const QWidget* control) {
    const QVariant v = control ? control->property(kIdProperty) : QVariant();
    // A row should not have the id 0, since the result could not be told from that for a null or
    // foreign widget.
    return v.isValid() ? v.toInt() : 0;
}

// Registering a class again replaces its factory; controls that are already built stay as they
// are.
void registerDlgControlClass(const std::string& windowClass, DlgControlFactory factory) {
    if (factory)
        factories()[windowClass] = std::move(factory);
    else
        factories().erase(windowClass);
}

// In a sorted box the returned index holds only until another text is inserted before it.
int dlgAddString(QComboBox* box, const QString& text) {
    const int at = insertPlace(box, text);
    box->insertItem(at, text);
    return at;
}

int dlgAddString(QListWidget* box, const QString& text) {
    const int at = insertPlace(box, text);
    box->insertItem(at, text);
    return at;
}
