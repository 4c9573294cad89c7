/*
 * Sets up the conversion, purchase, return, commission and rental reports on top of ReportPage:
 * their columns, filters, loads, totals and documents. A page's read() takes the filter values at
 * once and returns a load; the loads written out here return an Apply that hands the result to the
 * model. Totals come from the model's rows or, for rentals, from the report kept beside them.
 * documentBuild() packs the data and period into a closure that does not refer back to the page.
 * Columns and filter widgets must exist before the first load, so constructors ask for it last.
 */
#include "trade_report_pages.h"

#include "formats/shown_date.h"
#include "repositories/base/base_laporan_repository.h"
#include "repositories/base/base_pekerja_repository.h"
#include "repositories/base/base_salesman_repository.h"
#include "repositories/base/base_transaksi_repository.h"
#include "screens/sales/detail_penjualan_page.h"
#include "screens/shell/screen_catalog.h"
#include "services/app_registry.h"
#include "widgets/app_navigator.h"
#include "widgets/icons.h"
#include "widgets/screen_guard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

using Column = ReportRowsModel::Column;
using namespace ReportData;

namespace {

constexpr Qt::Alignment kTradeRight = Qt::AlignRight | Qt::AlignVCenter;
const QColor kTradeGreen(0x2e, 0x7d, 0x32);
const QColor kTradeRed(0xc6, 0x28, 0x28);
const QColor kOrange(0xef, 0x6c, 0x00);

// The lambda keeps its own copies of key and fallback, because the column is used after this
// function has returned.
Column tradeTextColumn(const QString &header, const QString &key, const QString &fallback = QStringLiteral("-"))
{
    return { header, [key, fallback](const RowTable &t, qsizetype r) { return text(t, r, key, fallback); } };
}

Column tradeMoneyColumn(const QString &header, const QString &key, QColor color = {})
{
    Column c { header, [key](const RowTable &t, qsizetype r) { return money(real(t.value(r, key))); }, kTradeRight };
    // A default-made QColor is invalid and stands for "no colour given"; the column's colour
    // function is then left unset.
    if (color.isValid())
        c.color = [color](const RowTable &, qsizetype) { return color; };
    return c;
}

// An amount shown only when above 0: a fine or a debt that is not there.
Column positiveColumn(const QString &header, const QString &key, QColor color)
{
    return { header,
        [key](const RowTable &t, qsizetype r) {
            // Negative amounts are hidden as well: 0 and -500 give an empty cell, 500 goes through
            // money().
            const double v = real(t.value(r, key));
            return v > 0 ? money(v) : QString();
        },
        kTradeRight, [color](const RowTable &, qsizetype) { return color; } };
}

// A stored time in the given pattern; empty when it does not read.
QString shownTime(const QVariant &value, const QString &pattern)
{
    const QDateTime t = timeOf(value);
    // MMM takes its month name from the locale, so the pattern is applied through
    // ShownDate::locale().
    return t.isValid() ? ShownDate::locale().toString(t, pattern) : QString();
}

// Changes only the weight of the label's own font, so family and size stay as they were. The
// parent owns the label.
QLabel *filterHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

// ---- Unit conversions ----

LaporanKonversiPage::LaporanKonversiPage(QWidget *parent)
    : ReportPage(QStringLiteral("Laporan Konversi Stok"), QStringLiteral("LaporanKonversiPage"),
        Options {
            Period::Range, QDate(2023, 1, 1), QDate(2030, 1, 1), true, QStringLiteral("Tidak ada data konversi") },
        parent)
{
    setColumns({
        { QStringLiteral("Waktu"),
            [](const RowTable &t, qsizetype r) -> QString {
                // konversiTime() gets the whole row, not one value, and so settles itself which
                // time to use. A time that is not valid leaves the cell blank.
                const QDateTime when = konversiTime(t, r);
                return when.isValid() ? ShownDate::locale().toString(when, QStringLiteral("dd MMM yyyy HH:mm"))
                                      : QString();
            } },
        tradeTextColumn(QStringLiteral("Referensi"), QStringLiteral("no_referensi")),
        tradeTextColumn(QStringLiteral("ID Produk"), QStringLiteral("id_produk")),
        { QStringLiteral("Jenis"),
            [](const RowTable &t, qsizetype r) -> QString {
                // Only the exact text OUT counts as outgoing. Any other value, such as IN or an
                // empty one, gets the down arrow followed by its own text.
                return t.value(r, QStringLiteral("jenis")).toString() == QLatin1String("OUT")
                    ? QStringLiteral("▲ OUT")
                    : QStringLiteral("▼ ") + text(t, r, QStringLiteral("jenis"));
            },
            Qt::AlignCenter,
            [](const RowTable &t, qsizetype r) {
                // The colour repeats the test of the text above; both must change together, or the
                // arrow and the colour will disagree.
                return t.value(r, QStringLiteral("jenis")).toString() == QLatin1String("OUT") ? kTradeRed : kTradeGreen;
            } },
        { QStringLiteral("Qty"),
            [](const RowTable &t, qsizetype r) { return konversiQty(real(t.value(r, QStringLiteral("qty")))); },
            kTradeRight },
        tradeMoneyColumn(QStringLiteral("Nilai Modal/Unit"), QStringLiteral("harga_modal")),
    });
    loadWhenShown();
}

ReportPage::Read LaporanKonversiPage::read()
{
    // Both bounds go through day() before they reach the repository, as in the purchase report;
    // the return report hands its dates over unconverted.
    return rowsOf(&BaseLaporanRepository::getLaporanKonversi, day(startDate()), day(endDate()));
}

ReportPage::DocumentBuild LaporanKonversiPage::documentBuild() const
{
    // Rows and dates are captured by value and `this` is not, so the closure can run without
    // touching the page or its date fields.
    return [rows = model()->sharedRows(), start = startDate(), end = endDate()] {
        return konversiDocument(*rows, start, end);
    };
}

// ---- Purchases ----

LaporanPembelianPage::LaporanPembelianPage(QWidget *parent)
    : ReportPage(QStringLiteral("Laporan Pembelian"), QStringLiteral("LaporanPembelianPage"),
        Options {
            Period::Range, QDate(2023, 1, 1), QDate(2030, 1, 1), true, QStringLiteral("Tidak ada data pembelian") },
        parent)
{
    setColumns({
        tradeTextColumn(QStringLiteral("No Faktur"), QStringLiteral("no_faktur")),
        { QStringLiteral("Tanggal"),
            [](const RowTable &t, qsizetype r) {
                // The pattern has no hours, so purchases of the same day show the same text here.
                return shownTime(t.value(r, QStringLiteral("created_at")), QStringLiteral("dd MMM yyyy"));
            } },
        { QStringLiteral("Supplier"),
            [](const RowTable &t, qsizetype r) { return textOrMissing(t, r, QStringLiteral("supplier"), QString()); } },
        { QStringLiteral("Total"), [](const RowTable &t, qsizetype r) { return money(pembelianAmount(t, r)); },
            kTradeRight, [](const RowTable &, qsizetype) { return kTradeGreen; } },
    });
    loadWhenShown();
}

ReportPage::Read LaporanPembelianPage::read()
{
    return rowsOf(&BaseLaporanRepository::getLaporanPembelian, day(startDate()), day(endDate()));
}

ReportPage::DocumentBuild LaporanPembelianPage::documentBuild() const
{
    return [rows = model()->sharedRows(), start = startDate(), end = endDate()] {
        return pembelianDocument(*rows, start, end);
    };
}

QStringList LaporanPembelianPage::summary() const
{
    // Counts and sums over rows(), the loaded table, and not over shown(), which holds the row
    // numbers behind the view.
    const PembelianTotals t = pembelianTotals(model()->rows());
    return { QStringLiteral("Total Transaksi: ") + QString::number(t.count),
        QStringLiteral("Total Pembelian: ") + money(t.total) };
}

// ---- Returns ----

LaporanReturPage::LaporanReturPage(ReturKind kind, QWidget *parent)
    : ReportPage(returSpec(kind).title, returSpec(kind).screen,
        Options { Period::Range, QDate(2023, 1, 1), QDate(2030, 1, 1), true, returSpec(kind).emptyText }, parent)
    , m_kind(kind)
{
    // The spec supplies the title, screen name, labels, amount colour and query value of the kind.
    // A new kind needs its own spec before this page can be built with it.
    const ReturSpec &spec = returSpec(kind);
    QList<Column> columns {
        tradeTextColumn(QStringLiteral("No Retur"), QStringLiteral("no_retur")),
        { QStringLiteral("Tanggal"),
            [](const RowTable &t, qsizetype r) {
                return shownTime(t.value(r, QStringLiteral("tanggal")), QStringLiteral("dd MMM yyyy HH:mm"));
            } },
    };
    // Only sales returns name the invoice they came from. The list is built in steps so that this
    // column falls between the date and the note: five columns for Jual, four for Beli.
    if (kind == ReturKind::Jual)
        columns << Column { QStringLiteral("Asal"), [](const RowTable &t, qsizetype r) {
                               return textOrMissing(t, r, QStringLiteral("no_faktur_asal"), QString());
                           } };
    columns << Column { QStringLiteral("Ket"),
        [](const RowTable &t, qsizetype r) { return textOrMissing(t, r, QStringLiteral("keterangan"), QString()); } };
    columns << tradeMoneyColumn(QStringLiteral("Total"), QStringLiteral("total_nominal"), spec.amountColor);
    setColumns(columns);
    // A picked day shows its returns at once.
    for (const char *name : { "reportStartDate", "reportEndDate" })
        connect(findChild<QDateEdit *>(QLatin1String(name)), &QDateEdit::dateChanged, this,
            ScreenGuard::slot(this, [this] { reload(); }));
    // Loads straight from the constructor instead of through loadWhenShown(). This works only in
    // the body of this class's constructor, where m_kind is set and the virtual read() already
    // resolves to this page.
    reload();
}

ReportPage::Read LaporanReturPage::read()
{
    // The kind reaches the query as the spec's jenis, so one repository call serves both sorts of
    // return.
    return rowsOf(&BaseLaporanRepository::getReturReport, startDate(), endDate(), returSpec(m_kind).jenis);
}

ReportPage::DocumentBuild LaporanReturPage::documentBuild() const
{
    // The kind is copied along with the rows, because returDocument() needs it and the closure has
    // no page to ask.
    return [rows = model()->sharedRows(), start = startDate(), end = endDate(), kind = m_kind] {
        return returDocument(kind, *rows, start, end);
    };
}

QStringList LaporanReturPage::summary() const
{
    const ReturSpec &spec = returSpec(m_kind);
    const ReturTotals t = returTotals(model()->rows());
    // The spec's labels carry no trailing space; the separator is added here.
    return { spec.countLabel + u' ' + QString::number(t.count), spec.totalLabel + u' ' + money(t.total) };
}

// ---- Staff commissions ----

LaporanKomisiPage::LaporanKomisiPage(StaffKind kind, QWidget *parent)
    : ReportPage(staffSpec(kind).title, staffSpec(kind).screen,
        Options { Period::Range, QDate(2020, 1, 1), QDate(2030, 1, 1), true, QStringLiteral("Tidak ada data laporan"),
            QStringLiteral("Tampilkan Data"), QStringLiteral("Periode") },
        parent)
    , m_kind(kind)
{
    // The spec names both the heading of the person column and the row key it reads, so workers
    // and salesmen share one column list.
    const StaffSpec &spec = staffSpec(kind);
    setColumns({
        { QStringLiteral("Faktur"), [](const RowTable &t, qsizetype r) { return komisiFaktur(t, r); } },
        tradeTextColumn(spec.personHeader, spec.nameKey),
        tradeMoneyColumn(QStringLiteral("Omzet"), QStringLiteral("total_omzet")),
        tradeMoneyColumn(QStringLiteral("Komisi"), QStringLiteral("total_komisi"), kTradeGreen),
    });
    filterArea()->addWidget(filterHeading(spec.filterLabel, this));
    m_person = new QComboBox(this);
    m_person->setObjectName(QStringLiteral("reportPerson"));
    // This entry is added without data. chosenPerson() relies on that to tell "everyone" from a
    // person.
    m_person->addItem(spec.allLabel);
    filterArea()->addWidget(m_person);
    // Runs under its own guard and message, apart from the report's load. The entry for everyone
    // is already in the box, so there is a valid choice even if no names are added.
    ScreenGuard::run(
        this, [this] { loadPeople(); },
        QStringLiteral("Gagal memuat daftar ") + spec.personHeader.toLower() + QStringLiteral(": "));
    // Must follow the creation of m_person, which read() uses through chosenPerson().
    loadWhenShown();
}

void LaporanKomisiPage::loadPeople()
{
    AppRegistry *registry = AppRegistry::current();
    // Without a registry the box keeps just the entry for everyone.
    if (!registry)
        return;
    // Only the repository of the page's own kind is fetched from the registry.
    const Rows people = m_kind == StaffKind::Pekerja ? registry->get<BasePekerjaRepository>().getAllPekerja(true)
                                                     : registry->get<BaseSalesmanRepository>().getAllSalesman(true);
    // The name is what the user sees and the id is the item's data, so two people with the same
    // name remain separate choices.
    for (const Row &p : people)
        m_person->addItem(p.value(QStringLiteral("nama")).toString(), integer(p.value(QStringLiteral("id"))));
}

std::optional<qint64> LaporanKomisiPage::chosenPerson() const
{
    // The first entry has no data, so its QVariant is invalid and the result is nullopt, meaning
    // no limit to one person. An item stored with id 7 gives 7.
    const QVariant id = m_person->currentData();
    return id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
}

ReportPage::Read LaporanKomisiPage::read()
{
    // The captures are evaluated now, so dates and person are those on screen when the load was
    // asked for. The load itself works on these values alone; `this` is only passed on to the
    // Apply, which touches the model.
    return [repo = repository<BaseLaporanRepository>(), kind = m_kind, start = startDate(), end = endDate(),
               person = chosenPerson(), this]() -> Apply {
        RowTable rows = loadKomisi(*repo, kind, start, end, person);
        // The table is moved into a shared holder and out again, which avoids copying the rows.
        // The Apply is therefore good for one run: a second would find the table already emptied.
        return [this, rows = shared(std::move(rows))] { model()->setRows(std::move(*rows)); };
    };
}

ReportPage::DocumentBuild LaporanKomisiPage::documentBuild() const
{
    // The chosen person is not passed on; the document reflects that choice only through the
    // loaded rows.
    return [rows = model()->sharedRows(), start = startDate(), end = endDate(), kind = m_kind] {
        return komisiDocument(kind, *rows, start, end);
    };
}

QStringList LaporanKomisiPage::summary() const
{
    const KomisiTotals t = komisiTotals(model()->rows());
    return { QStringLiteral("Total Omzet: ") + money(t.omzet), QStringLiteral("Total Komisi: ") + money(t.komisi) };
}

// ---- Rentals ----

LaporanSewaPage::LaporanSewaPage(QWidget *parent)
    : ReportPage(QStringLiteral("Laporan Sewa & Rental"), QStringLiteral("LaporanSewaPage"),
        Options { Period::Range, QDate(2020, 1, 1), QDate(2100, 1, 1), true,
            QStringLiteral("Tidak ada data transaksi sewa pada periode ini") },
        parent)
{
    // Starts with the current month up to today: opened on the 17th, the period runs from the 1st
    // to the 17th. It is set before the first load so that the load uses it.
    const QDate today = QDate::currentDate();
    setPeriod(QDate(today.year(), today.month(), 1), today);
    setColumns({
        { QStringLiteral("Faktur / Penyewa"),
            [](const RowTable &t, qsizetype r) -> QString {
                return text(t, r, QStringLiteral("no_faktur")) + QStringLiteral(" / ")
                    + text(t, r, QStringLiteral("nama_pelanggan"));
            } },
        { QStringLiteral("Tanggal • Status"),
            [](const RowTable &t, qsizetype r) -> QString {
                return sewaDateText(t.value(r, QStringLiteral("tanggal"))) + QStringLiteral(" • ")
                    + sewaStatusLabel(t.value(r, QStringLiteral("status_sewa")));
            } },
        tradeTextColumn(QStringLiteral("Unit Sewa"), QStringLiteral("unit_lines")),
        { QStringLiteral("Jaminan"),
            [](const RowTable &t, qsizetype r) -> QString {
                QString s = text(t, r, QStringLiteral("jenis_jaminan"));
                // The empty fallback replaces the usual dash, so a deposit without detail gets no
                // brackets. "KTP" with detail "asli" reads "KTP (asli)"; without detail it stays
                // "KTP".
                const QString detail = text(t, r, QStringLiteral("detail_jaminan"), QString());
                if (!detail.isEmpty())
                    s += QStringLiteral(" (") + detail + u')';
                return s;
            } },
        { QStringLiteral("Batas / Kembali"),
            [](const RowTable &t, qsizetype r) -> QString {
                // Lower-casing lets "Selesai" and "selesai" both match. A finished rental shows
                // when it actually came back, any other status the planned return.
                if (t.value(r, QStringLiteral("status_sewa")).toString().toLower() == QLatin1String("selesai"))
                    return QStringLiteral("Kembali: ")
                        + sewaDateText(t.value(r, QStringLiteral("waktu_kembali_aktual")));
                return QStringLiteral("Batas: ") + sewaDateText(t.value(r, QStringLiteral("waktu_kembali_rencana")));
            } },
        tradeMoneyColumn(QStringLiteral("Nilai Sewa"), QStringLiteral("nilai_sewa_murni")),
        positiveColumn(QStringLiteral("Denda"), QStringLiteral("denda_sewa"), kOrange),
        positiveColumn(QStringLiteral("Sisa Piutang / DP"), QStringLiteral("sisa_hutang"), kTradeRed),
        tradeMoneyColumn(QStringLiteral("Total Pendapatan"), QStringLiteral("total_pendapatan"), kTradeGreen),
    });

    filterArea()->addWidget(filterHeading(QStringLiteral("Filter Status Sewa"), this));
    m_status = new QComboBox(this);
    m_status->setObjectName(QStringLiteral("reportStatusSewa"));
    m_status->setToolTip(QStringLiteral("Pilih Status Kontrak Sewa"));
    // The second argument is the code that status() returns and the load filters by. Labels can be
    // reworded freely, codes cannot. The first item added becomes the current one, so the page
    // opens on all contracts.
    m_status->addItem(QStringLiteral("Semua Status Kontrak"), QStringLiteral("semua"));
    m_status->addItem(QStringLiteral("Sedang Disewa (Aktif)"), QStringLiteral("aktif"));
    m_status->addItem(QStringLiteral("Sudah Dikembalikan (Selesai)"), QStringLiteral("selesai"));
    filterArea()->addWidget(m_status);

    auto *manage = new QPushButton(Icons::icon(QStringLiteral("assignment_return"), Qt::white, 22), QString(), this);
    manage->setObjectName(QStringLiteral("reportSewaAktif"));
    manage->setToolTip(QStringLiteral("Kelola Sewa Aktif & Pengembalian"));
    manage->setFlat(true);
    connect(manage, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { openSewaAktif(); }));
    titleActions()->addWidget(manage);

    // The table belongs to the base class and is found by object name. The name must match, since
    // the pointer is used without a null check.
    auto *view = findChild<QTableView *>(QStringLiteral("reportTable"));
    view->setToolTip(QStringLiteral("Klik untuk membuka detail transaksi"));
    // The index carries a row of the view, not of the loaded table; openContract() translates it.
    connect(view, &QTableView::clicked, this,
        ScreenGuard::slot(
            this, [this](const QModelIndex &i) { openContract(i.row()); },
            QStringLiteral("Gagal membuka detail transaksi: ")));
    // Comes after m_status is created, because read() asks it for the status.
    loadWhenShown();
}

QString LaporanSewaPage::status() const
{
    return m_status->currentData().toString();
}

ReportPage::Read LaporanSewaPage::read()
{
    // A failed load must not leave the totals of an earlier period behind.
    m_report = {};
    // status() is called here, while the load is being made, so the load never has to look at the
    // combo box.
    return [repo = repository<BaseTransaksiRepository>(), status = status(), start = startDate(), end = endDate(),
               this]() -> Apply {
        auto report = loadSewa(*repo, status, start, end);
        return [this, report = shared(std::move(report))] {
            // The report is stored before the model gets its rows, so totals asked for in response
            // to the new rows already match them. The contracts are not moved on to the model,
            // because documentBuild() needs them in m_report.
            m_report = std::move(*report);
            model()->setRows(m_report.contracts);
        };
    };
}

ReportPage::DocumentBuild LaporanSewaPage::documentBuild() const
{
    // Copies the whole report, totals included, so a later read() that clears m_report does not
    // alter a document still to be built.
    return [start = startDate(), end = endDate(), report = m_report] { return sewaDocument(report, start, end); };
}

QStringList LaporanSewaPage::summary() const
{
    // Between the start of a read and its Apply, m_report is empty, and the summary is that of an
    // empty report.
    return sewaSummary(m_report);
}

void LaporanSewaPage::openContract(int shownRow)
{
    // Checked first because the row is used as an index into shown() below.
    if (shownRow < 0 || shownRow >= model()->shown().size())
        return;
    // shown() maps a view row to a row of the table. If it holds 4, 0, then view row 0 opens the
    // contract in table row 4.
    const qint64 id = integer(model()->rows().value(model()->shown()[shownRow], QStringLiteral("id")));
    openAndReload(new DetailPenjualanPage(id));
}

void LaporanSewaPage::openSewaAktif()
{
    // The screen is made by name, so it must be registered in the catalog under exactly this one.
    openAndReload(ScreenCatalog::create(QStringLiteral("SewaAktifPage")));
}

// Takes over the screen it is given: it either goes to the navigator or is deleted here. Callers
// must not use the pointer afterwards.
void LaporanSewaPage::openAndReload(QWidget *screen)
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav) {
        delete screen;
        return;
    }
    // Back from the opened screen by whatever means: the figures may have moved.
    QPointer<LaporanSewaPage> self(this);
    // The reload hangs on the screen's destruction, not on a particular button. The QPointer
    // covers the case where page and screen go down together: once the page is gone, nothing is
    // reloaded.
    connect(screen, &QObject::destroyed, this, [self] {
        if (self)
            ScreenGuard::run(self, [self] { self->reload(); });
    });
    // Pushed last, with the connection already in place, so that even a screen that closes at once
    // triggers the reload.
    nav->push(screen);
}
