/*
 * Supplies the accounting pages with data access, common widgets and export. The access functions
 * choose the MySQL or the local database from the stored engine, for use on the window's thread,
 * by a background read or by a posting job. A page starts with pageColumn(), whose bar
 * addExportActions() later looks up to add its buttons. A click there builds a StatementExport
 * from the page's current state and hands it to exportStatement(), which writes a workbook or a
 * PDF.
 */
#include "accounting_ui.h"

#include "database/db_error.h"
#include "export/pdf_helper.h"
#include "formats/rupiah.h"
#include "screens/cash/cash_ui.h"
#include "services/app_registry.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/elided_label.h"
#include "widgets/export_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace accounting_ui {

// The repository and the source have to point at the same database, so the source is chosen by the
// stored engine name. Any name other than "mysql" counts as local.
std::unique_ptr<AccountingService> makeService()
{
    auto &repo = AppRegistry::current()->get<BaseAkuntansiRepository>();
    const bool server = AppRegistry::storedEngine() == QLatin1String("mysql");
    return std::make_unique<AccountingService>(repo, server ? mysqlDatabaseSource() : localDatabaseSource());
}

PostingJob::Connect postingConnection()
{
    const bool server = AppRegistry::storedEngine() == QLatin1String("mysql");
    // The trailing () calls the chosen source here, on the caller's thread; connectionLike() gets
    // what it returns, not the source itself.
    return PostingJob::connectionLike((server ? mysqlDatabaseSource() : localDatabaseSource())());
}

// Everything that depends on the registry is read now, on the calling thread; the returned lambda
// carries only a shared pointer and a flag. The shared pointer keeps the repository alive as long
// as the maker exists, even if the registry lets go of it meanwhile.
ServiceMaker serviceMaker()
{
    AppRegistry *registry = AppRegistry::current();
    if (!registry)
        throw DbError(QStringLiteral("Database belum dibuka."));
    std::shared_ptr<BaseAkuntansiRepository> repo = registry->shared<BaseAkuntansiRepository>();
    const bool server = AppRegistry::storedEngine() == QLatin1String("mysql");
    return [repo, server] {
        return std::make_unique<AccountingService>(*repo, server ? mysqlDatabaseSource() : localDatabaseSource());
    };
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
    // A date outside the range is moved to the nearer limit: one in 2019 shows as 1 January 2020.
    edit->setDate(qBound(firstSelectableDate(), date, lastSelectableDate()));
    edit->setMinimumHeight(34);
    return edit;
}

// Every change restarts one shared single-shot timer, so setting both edits in a row, or typing
// through several values, leads to one reload 250 ms after the last change. The timer is a child
// of the page and goes with it.
void onDatesChanged(QWidget *page, std::initializer_list<QDateEdit *> edits, std::function<void()> reload)
{
    auto *timer = new QTimer(page);
    timer->setSingleShot(true);
    timer->setInterval(250);
    QObject::connect(timer, &QTimer::timeout, page, ScreenGuard::slot(page, reload));
    for (QDateEdit *edit : edits)
        QObject::connect(edit, &QDateEdit::dateChanged, timer, qOverload<>(&QTimer::start));
}

// The page must not have a layout yet, since the column is installed as its layout. Margins are
// zero so that the bar reaches the edges; what is added below sets its own.
QVBoxLayout *pageColumn(QWidget *page, const QString &title, const QString &backName)
{
    auth_ui::fillBackground(page, LiveTheme::background());
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(cash_ui::pageBar(title, backName, page, LiveTheme::primary()));
    return column;
}

// Moves each channel from 255 towards the colour by `strength` and drops the fraction: kGreen (46,
// 125, 50) at 0.1 gives 234, 242, 234. Alpha is not carried over, so the result is opaque.
QColor tint(const QColor &color, double strength)
{
    auto mix = [strength](int c) { return int(255 - (255 - c) * strength); };
    return QColor(mix(color.red()), mix(color.green()), mix(color.blue()));
}

QString accountLabel(const CoaModel &coa)
{
    return QStringLiteral("[") + coa.kodeAkun + QStringLiteral("] ") + coa.namaAkun;
}

// The style is bound to the card's own object name, which keeps the border off the labels inside,
// as a QLabel is a QFrame too. `objectName` therefore has to be usable as a style sheet id. All
// account lines share the same "Row" and "RowAmount" names.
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

// One colour gives the whole scheme: a tenth of it for the background, four tenths for the border,
// and a darker shade for the text so that it stands out on the pale ground.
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

// Any format other than "excel" produces the PDF.
void exportStatement(QWidget *page, const StatementExport &data, const QString &format)
{
    if (format == QLatin1String("excel")) {
        // Headed as its PDF is: what it is (the ledger's account in its
        // title), for which period or day, then the table.
        ExportTable table;
        // Title, period and an empty row come first, so the headers are the fourth row of the
        // table.
        table << QVariantList { data.title } << QVariantList { PDFHelper::periodLine(data.period) } << QVariantList {};
        table << QVariantList(data.headers.cbegin(), data.headers.cend());
        table << data.rows;
        ExportHelper::executeExport(page, table, data.fileName, QStringLiteral("excel"));
        return;
    }
    // The cells are written as text off the window's thread too: a year of
    // ledger lines is many thousands of amounts.
    ExportHelper::savePdf(page, data.fileName,
        [lines = data.rows, headers = data.headers, title = data.title, period = data.period](
            QIODevice &out, ExportProgress *progress) {
            // Reads only the captured copies, since `data` may be gone by the time this runs.
            QList<QStringList> rows;
            rows.reserve(lines.size());
            for (const QVariantList &r : lines) {
                QStringList cells;
                // Only a value stored as a double is formatted as rupiah. An integer would print
                // as plain digits, so builders have to pass amounts as doubles; an empty QVariant
                // gives an empty cell.
                for (const QVariant &v : r)
                    cells << (v.typeId() == QMetaType::Double ? Rupiah::format(v.toDouble()) : v.toString());
                rows << cells;
            }
            PDFHelper::writePDF(out, rows, headers, title, period, std::nullopt, progress);
        });
}

// Call it after pageColumn(): the first QFrame found under the page is taken to be the bar, and
// nothing is added when there is none or it has no layout. `build` runs at each click, so the
// export reflects the page at that moment, and it may throw to refuse, as the ledger page does
// while loading.
void addExportActions(QWidget *page, const QString &prefix, std::function<StatementExport()> build)
{
    auto *bar = page->findChild<QFrame *>();
    if (!bar || !bar->layout())
        return;
    const std::pair<const char *, const char *> actions[] = { { "Excel", "table_view" }, { "Pdf", "picture_as_pdf" } };
    for (const auto &[suffix, icon] : actions) {
        QToolButton *b = auth_ui::barAction(QString::fromLatin1(icon),
            QString::fromLatin1(suffix) == QLatin1String("Excel") ? QStringLiteral("Export Excel")
                                                                  : QStringLiteral("Export PDF"),
            Qt::white, bar);
        b->setObjectName(prefix + QString::fromLatin1(suffix));
        const QString format
            = QString::fromLatin1(suffix) == QLatin1String("Excel") ? QStringLiteral("excel") : QStringLiteral("pdf");
        QObject::connect(b, &QToolButton::clicked, page,
            ScreenGuard::slot(
                page, [page, build, format] { exportStatement(page, build(), format); },
                QStringLiteral("Gagal export file: ")));
        bar->layout()->addWidget(b);
    }
}

} // namespace accounting_ui
