#include "printing_ui.h"

#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace printing_ui {

QFrame *pageBar(const QString &title, const QString &backName, QWidget *page, const QColor &background)
{
    QFrame *bar = auth_ui::topBar(title, background, Qt::white, page);
    QToolButton *back = auth_ui::barAction(QStringLiteral("arrow_back"), QStringLiteral("Kembali"), Qt::white, bar);
    back->setObjectName(backName);
    QObject::connect(back, &QToolButton::clicked, page, ScreenGuard::slot(page, [page] { leave(page); }));
    static_cast<QHBoxLayout *>(bar->layout())->insertWidget(0, back);
    return bar;
}

void toast(QWidget *context, const QString &text)
{
    SnackBar::Options o;
    o.durationMs = 2500;
    SnackBar::show(context, text, o);
}

void leave(QWidget *page)
{
    if (AppNavigator *nav = AppNavigator::of(page); nav && nav->currentScreen() == page)
        nav->pop();
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-weight:bold;font-size:15px;color:#212121;"));
    return l;
}

} // namespace printing_ui
