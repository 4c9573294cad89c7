/*
 * Supplies the page bar and the amount field that the cash screens share. attachAmountInput()
 * turns a plain QLineEdit into an amount field by adding a formatter, a "Rp " label, a
 * PrefixPlacer and a handler that refills an emptied field. The label is a child widget laid over
 * the field and not part of its text, so text() returns the amount without the prefix.
 */
#include "cash_ui.h"

#include "widgets/auth_ui.h"
#include "widgets/currency_input_formatter.h"
#include "widgets/page_back.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Keeps the "Rp " prefix of an amount field just after its leading icon,
// where the typed digits would otherwise begin.
class PrefixPlacer : public QObject {
public:
    PrefixPlacer(QLineEdit *edit, QLabel *prefix)
        : QObject(edit)
        , m_edit(edit)
        , m_prefix(prefix)
    {
        edit->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The position depends on the field's size and on its icon buttons, so the one set in the
        // constructor is worked out again on each resize and show.
        if (watched == m_edit && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            place();
        // The event is only observed; returning true would keep it from the field itself.
        return false;
    }

private:
    void place()
    {
        // Finds the right edge of the visible buttons in the left half; those in the right half
        // are ignored. With a leading button whose right() is 30, left becomes 31 and the label
        // starts at x = 35; with no such button it stays 8 and the label starts at 12.
        int left = 8;
        for (const QToolButton *b : m_edit->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
            if (b->isVisibleTo(m_edit) && b->x() < m_edit->width() / 2)
                left = qMax(left, b->geometry().right() + 1);
        }
        const QSize hint = m_prefix->sizeHint();
        m_prefix->setGeometry(left + 4, (m_edit->height() - hint.height()) / 2, hint.width(), hint.height());
    }

    QLineEdit *m_edit;
    QLabel *m_prefix;
};

} // namespace

namespace cash_ui {

QFrame *pageBar(const QString &title, const QString &backName, QWidget *page, const QColor &background)
{
    QFrame *bar = auth_ui::topBar(title, background, Qt::white, page);
    QToolButton *back = auth_ui::barAction(QStringLiteral("arrow_back"), QStringLiteral("Kembali"), Qt::white, bar);
    back->setObjectName(backName);
    PageBack::attach(back, page);
    // Index 0 puts the button ahead of the title. The cast is unchecked, so this relies on
    // topBar() giving the bar a QHBoxLayout.
    static_cast<QHBoxLayout *>(bar->layout())->insertWidget(0, back);
    return bar;
}

void attachAmountInput(QLineEdit *edit)
{
    CurrencyInputFormatter::attach(edit, CurrencyInputFormatter::Input::DigitsOnly);
    auto *prefix = new QLabel(QStringLiteral("Rp "), edit);
    prefix->setObjectName(edit->objectName() + QStringLiteral("Prefix"));
    prefix->setStyleSheet(QStringLiteral("color:#424242;background:transparent;"));
    // Reserves the label's width plus 2 pixels, so that typed digits begin after the prefix and
    // not beneath it.
    edit->setTextMargins(prefix->sizeHint().width() + 2, 0, 0, 0);
    // Parented to the field, which deletes it; nothing else needs to keep the pointer.
    new PrefixPlacer(edit, prefix);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        // setText() emits textChanged once more, this time with "0", which is not empty, so the
        // handler does not keep calling itself.
        if (text.isEmpty())
            edit->setText(QStringLiteral("0"));
    });
}

} // namespace cash_ui
