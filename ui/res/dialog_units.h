#pragma once
// Dialog layouts are given in dialog units: a quarter of the dialog font's average character width
// horizontally and an eighth of its height vertically. DialogUnits converts them to pixels for the
// font a dialog actually uses, so every dialog keeps its proportions whatever font the desktop has.
#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QWidget>

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font) {
        const QFontMetrics fm(font);
        static const QString sample =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        m_baseX = (fm.horizontalAdvance(sample) / 26 + 1) / 2;
        m_baseY = fm.height();
        if (m_baseX < 1)
            m_baseX = 1;
        if (m_baseY < 1)
            m_baseY = 1;
    }

    int x(int du) const { return (du * m_baseX + 2) / 4; }
    int y(int du) const { return (du * m_baseY + 4) / 8; }
    QRect rect(int left, int top, int width, int height) const {
        return QRect(x(left), y(top), x(width), y(height));
    }
    QSize size(int width, int height) const { return QSize(x(width), y(height)); }

    // Places a child at a position and size given in dialog units.
    void place(QWidget* child, int left, int top, int width, int height) const {
        child->setGeometry(rect(left, top, width, height));
    }

private:
    int m_baseX = 1;
    int m_baseY = 1;
};

// The font of the program's dialogs: the desktop's sans-serif face at 8 points.
inline QFont dialogFont() {
    QFont font;
    font.setPointSize(8);
    return font;
}
