/*
 * Small builders that give the printing pages the same title bar, short message and heading style.
 */
#include "printing_ui.h"

#include "widgets/auth_ui.h"
#include "widgets/page_back.h"
#include "widgets/snack_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace printing_ui {

QFrame *pageBar(const QString &title, const QString &backName, QWidget *page, const QColor &background)
{
    QFrame *bar = auth_ui::topBar(title, background, Qt::white, page);
    // Created as a child of the bar, then wired to the page it closes.
    QToolButton *back = auth_ui::barAction(QStringLiteral("arrow_back"), QStringLiteral("Kembali"), Qt::white, bar);
    back->setObjectName(backName);
    PageBack::attach(back, page);
    // Index 0 puts the arrow before the title. The cast is unchecked, so it relies on topBar
    // laying its bar out with a QHBoxLayout.
    static_cast<QHBoxLayout *>(bar->layout())->insertWidget(0, back);
    return bar;
}

void toast(QWidget *context, const QString &text)
{
    SnackBar::Options o;
    o.durationMs = 2500;
    SnackBar::show(context, text, o);
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-weight:bold;font-size:15px;color:#212121;"));
    return l;
}

} // namespace printing_ui
