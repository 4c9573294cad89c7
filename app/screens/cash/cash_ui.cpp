#include "cash_ui.h"

#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/currency_input_formatter.h"
#include "widgets/screen_guard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace cash_ui {

QFrame *pageBar(const QString &title, const QString &backName, QWidget *page, const QColor &background)
{
    QFrame *bar = auth_ui::topBar(title, background, Qt::white, page);
    QToolButton *back = auth_ui::barAction(QStringLiteral("arrow_back"), QStringLiteral("Kembali"), Qt::white, bar);
    back->setObjectName(backName);
    QObject::connect(back, &QToolButton::clicked, page, ScreenGuard::slot(page, [page] { leave(page); }));
    static_cast<QHBoxLayout *>(bar->layout())->insertWidget(0, back);
    return bar;
}

void attachAmountInput(QLineEdit *edit)
{
    CurrencyInputFormatter::attach(edit, CurrencyInputFormatter::Input::DigitsOnly);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        if (text.isEmpty())
            edit->setText(QStringLiteral("0"));
    });
}

void leave(QWidget *page)
{
    if (AppNavigator *nav = AppNavigator::of(page); nav && nav->currentScreen() == page)
        nav->pop();
}

} // namespace cash_ui
