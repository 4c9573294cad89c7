#include "accounting_ui.h"

#include "formats/rupiah.h"
#include "screens/cash/cash_ui.h"
#include "services/app_registry.h"
#include "widgets/auth_ui.h"
#include "widgets/elided_label.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace accounting_ui {

std::unique_ptr<AccountingService> makeService()
{
    auto &repo = AppRegistry::current()->get<BaseAkuntansiRepository>();
    const bool server = AppRegistry::storedEngine() == QLatin1String("mysql");
    return std::make_unique<AccountingService>(repo, server ? mysqlDatabaseSource() : localDatabaseSource());
}

BaseAkuntansiRepository &repository()
{
    return AppRegistry::current()->get<BaseAkuntansiRepository>();
}

bool seimbang(double debit, double kredit)
{
    return std::abs(debit - kredit) < 0.005;
}

QDate firstSelectableDate()
{
    return QDate(2020, 1, 1);
}

QDate lastSelectableDate()
{
    return QDate::currentDate().addYears(10);
}

QDateEdit *dateEdit(const QDate &date, const QString &objectName, QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(objectName);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setDateRange(firstSelectableDate(), lastSelectableDate());
    edit->setDate(qBound(firstSelectableDate(), date, lastSelectableDate()));
    edit->setMinimumHeight(34);
    return edit;
}

QVBoxLayout *pageColumn(QWidget *page, const QString &title, const QString &backName)
{
    auth_ui::fillBackground(page, LiveTheme::background());
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(cash_ui::pageBar(title, backName, page, LiveTheme::primary()));
    return column;
}

QColor tint(const QColor &color, double strength)
{
    auto mix = [strength](int c) { return int(255 - (255 - c) * strength); };
    return QColor(mix(color.red()), mix(color.green()), mix(color.blue()));
}

QString accountLabel(const CoaModel &coa)
{
    return QStringLiteral("[") + coa.kodeAkun + QStringLiteral("] ") + coa.namaAkun;
}

QFrame *sectionCard(const QString &objectName, const QString &title, const QColor &color,
    const QList<AccountingService::SectionRow> &rows, const QString &totalLabel, double total, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(objectName);
    card->setStyleSheet(
        QStringLiteral("QFrame#%1{background:white;border-radius:10px;border:1px solid #e0e0e0;}").arg(objectName));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(6);
    auto *head = new QLabel(title, card);
    head->setObjectName(objectName + QStringLiteral("Title"));
    head->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;").arg(color.name()));
    col->addWidget(head);
    if (rows.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Tidak ada mutasi"), card);
        none->setObjectName(objectName + QStringLiteral("Empty"));
        none->setStyleSheet(QStringLiteral("color:#9e9e9e;font-style:italic;"));
        col->addWidget(none);
    }
    for (const auto &row : rows) {
        auto *line = new QHBoxLayout;
        auto *name = new ElidedLabel(accountLabel(row.coa), card);
        name->setObjectName(objectName + QStringLiteral("Row"));
        line->addWidget(name, 1);
        auto *amount = new QLabel(Rupiah::format(row.nominal), card);
        amount->setObjectName(objectName + QStringLiteral("RowAmount"));
        line->addWidget(amount);
        col->addLayout(line);
    }
    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#e0e0e0;"));
    col->addWidget(divider);
    auto *totalLine = new QHBoxLayout;
    auto *label = new QLabel(totalLabel, card);
    label->setStyleSheet(QStringLiteral("font-weight:bold;"));
    totalLine->addWidget(label, 1);
    auto *amount = new QLabel(Rupiah::format(total), card);
    amount->setObjectName(objectName + QStringLiteral("Total"));
    amount->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;").arg(color.name()));
    totalLine->addWidget(amount);
    col->addLayout(totalLine);
    return card;
}

QFrame *banner(const QString &objectName, const QColor &color, const QString &icon, const QString &title,
    const QString &line, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(objectName);
    box->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border-radius:10px;border:1px solid %3;}")
                           .arg(objectName, tint(color, 0.1).name(), tint(color, 0.4).name()));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 10, 14, 10);
    auto *ic = new QLabel(box);
    ic->setPixmap(Icons::pixmap(icon, color, 28));
    row->addWidget(ic);
    auto *texts = new QVBoxLayout;
    auto *t = new QLabel(title, box);
    t->setObjectName(objectName + QStringLiteral("Title"));
    t->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;").arg(color.darker(130).name()));
    texts->addWidget(t);
    auto *l = new QLabel(line, box);
    l->setObjectName(objectName + QStringLiteral("Line"));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color:%1;").arg(color.darker(130).name()));
    texts->addWidget(l);
    row->addLayout(texts, 1);
    return box;
}

} // namespace accounting_ui
