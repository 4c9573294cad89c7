/*
 * Builds the widgets the statement pages share and hands them back by pointer, so a page can fill,
 * show or connect them later. The refresh button, the summary card and the scroll area are also
 * put into a layout here, while the empty state, the loading label and the grid are left for the
 * caller to place. Two small helpers turn database values and dates into what the labels need.
 */
#include "statement_parts.h"

namespace statement_parts {

double amountOf(const QVariant &v)
{
    // The server hands numbers over as text; a text that does not parse is 0.
    bool ok = false;
    const double d = v.isNull() ? 0.0 : v.toString().toDouble(&ok);
    return ok ? d : 0.0;
}

QString indonesianDate(const QDate &date)
{
    return ShownDate::locale().toString(date, QStringLiteral("dd MMMM yyyy"));
}

QToolButton *refreshAction(QWidget *page, const QString &name)
{
    // The bar is found by type alone, and labels, tables and scroll areas are frames too. Call
    // this once the title bar exists and before other frames become children of the page.
    auto *bar = page->findChild<QFrame *>();
    auto *button = new QToolButton(bar);
    button->setObjectName(name);
    button->setIcon(Icons::icon(QStringLiteral("refresh"), Qt::white));
    button->setToolTip(QStringLiteral("Muat ulang"));
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    if (bar && bar->layout())
        bar->layout()->addWidget(button);
    return button;
}

QLabel *summaryCard(QHBoxLayout *row, QWidget *parent, const QString &name, const QString &label, const QColor &color,
    const QString &icon)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name + QStringLiteral("Card"));
    // The #name selector keeps the border on the card itself; a plain QFrame rule would also frame
    // the labels inside, since QLabel derives from QFrame.
    card->setStyleSheet(QStringLiteral("QFrame#%1{background:white;border-radius:10px;border:1px solid %2;}")
                            .arg(card->objectName(), color.lighter(150).name()));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(12, 10, 12, 10);
    auto *head = new QHBoxLayout;
    auto *ic = new QLabel(card);
    ic->setPixmap(Icons::pixmap(icon, color, 18));
    head->addWidget(ic);
    auto *t = new QLabel(label, card);
    t->setStyleSheet(QStringLiteral("color:%1;").arg(color.name()));
    head->addWidget(t, 1);
    col->addLayout(head);
    // Only the amount is returned, under the bare name; the page replaces this zero once it has
    // figures.
    auto *amount = new QLabel(Rupiah::format(0), card);
    amount->setObjectName(name);
    amount->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;font-size:15px;").arg(color.name()));
    col->addWidget(amount);
    row->addWidget(card, 1);
    return amount;
}

QWidget *emptyState(QWidget *parent, const QString &name, const QString &icon, const QString &text)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    auto *col = new QVBoxLayout(w);
    // Stretches of 1 above and 2 below seat the block over the middle: of 300 spare pixels, 100 go
    // above it and 200 below.
    col->addStretch(1);
    auto *ic = new QLabel(w);
    ic->setAlignment(Qt::AlignCenter);
    ic->setPixmap(Icons::pixmap(icon, QColor(0xbd, 0xbd, 0xbd), 56));
    col->addWidget(ic);
    auto *t = new QLabel(text, w);
    t->setObjectName(name + QStringLiteral("Text"));
    t->setAlignment(Qt::AlignCenter);
    t->setStyleSheet(QStringLiteral("color:#757575;"));
    col->addWidget(t);
    col->addStretch(2);
    return w;
}

QWidget *loadingState(QWidget *parent, const QString &name)
{
    auto *w = new QLabel(QStringLiteral("Memuat..."), parent);
    w->setObjectName(name);
    w->setAlignment(Qt::AlignCenter);
    w->setStyleSheet(QStringLiteral("color:#757575;"));
    return w;
}

void showLoading(QWidget *label, QWidget *content, bool loading)
{
    // Label and content swap places, so both are never asked to show together; content may be null
    // while a page has none built yet.
    label->setVisible(loading);
    if (content)
        content->setVisible(!loading);
}

QTableView *gridView(QWidget *parent, const QString &name, StatementTableModel *model)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setAlternatingRowColors(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(30);
    view->setWordWrap(false);
    view->setStyleSheet(QStringLiteral("QTableView{background:white;border:none;}"));
    return view;
}

QScrollArea *scrollBody(QWidget *page, QVBoxLayout *column)
{
    auto *scroll = new QScrollArea(page);
    // The name is derived from the page's own, so the page must be named before this call.
    scroll->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);
    return scroll;
}

} // namespace statement_parts
