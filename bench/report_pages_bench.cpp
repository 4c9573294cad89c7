// The report pages, the books' ledger and statements and the sales list
// opened on a shop of three years (100,000 products, 300,000 sales of
// 1,570,000 lines): a month and a year loaded as the owner loads them (the
// read on its own thread) up to the first screen painted, beside the floor and
// the window's longest stall while it loads (the longest gap between the
// ticks of a 1 ms timer on the window's thread), all in the same run; and the
// export of 5,000 rows to a workbook and to CSV.
// The floor (floor_ms) is the answer's SQL as one would write it by hand, run
// by plain sqlite3 on the same file (every cell of every row read): for the
// best sellers the lines summed per product and unit, the returns per product
// and the names read once; for the statements the journal's sums per account.
// sql_floor_ms is the page's own statements run the same way.
#include "accounting/accounting_service.h"
#include "bench_support.h"
#include "database/db_helper.h"
#include "export/csv_table.h"
#include "export/xlsx_table.h"
#include "reports/report_data.h"
#include "reports_data_generator.h"
#include "repositories/sqlite/sqlite_akuntansi_repository.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_laporan_repository.h"
#include "screens/accounting/accounting_ui.h"
#include "screens/accounting/statement_pages.h"
#include "screens/accounting/statement_table_model.h"
#include "screens/reports/finance_report_pages.h"
#include "screens/reports/report_pages.h"
#include "services/app_registry.h"
#include "sqlite_floor.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

QDate g_last;
// The floor's own handle on the program's copy of the shop file.
std::unique_ptr<SqliteDatabase> g_floorDb;

Database &floorDb()
{
    return *g_floorDb;
}

enum Page {
    Omzet,
    Terlaris,
    Konsumen,
    MutasiStok,
    SesiKas,
    PenjualanHari,
    PenjualanSemua,
    Keuntungan,
    SaldoStok,
    BukuBesarKas,
    NeracaSaldo,
    LabaRugi
};

const char *const kNames[] = { "omzet", "terlaris", "konsumen", "mutasi_stok", "buku_besar_zorvo", "penjualan_hari",
    "penjualan_semua", "keuntungan", "saldo_stok", "buku_besar_kas", "neraca_saldo", "laba_rugi" };

// Lets a load started by the page (its first, a date box's delayed one) end.
void settle(QWidget *page)
{
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 400 || page->property("busy").toBool()) {
        if (page->property("busy").toBool())
            quiet.restart();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// A page opened for the benchmark: how a load is started, whether it still
// runs, what it shows.
struct Opened {
    std::unique_ptr<QWidget> page;
    std::function<void()> load;
    std::function<bool()> busy;
    std::function<int()> rows;
    QWidget *view = nullptr; // what the first screen paints
    // Whether every row has its place in the list (a card list lays its
    // cards out in batches after the rows arrived); none: at once.
    std::function<bool()> laidOut;
};

Opened open(Page which, const QDate &start, const QDate &end, QWidget *host)
{
    Opened o;
    if (which == NeracaSaldo) {
        auto *trial = new NeracaSaldoPage(host);
        o.page.reset(trial);
        trial->setGeometry(host->rect());
        trial->show();
        settle(trial);
        trial->setDate(end);
        settle(trial);
        o.load = [trial] { trial->loadData(); };
        o.busy = [trial] { return trial->isBusy(); };
        o.rows = [trial] { return trial->model()->rowCount(); };
        o.view = trial;
        return o;
    }
    if (which == LabaRugi) {
        auto *pl = new LabaRugiPage(host);
        o.page.reset(pl);
        pl->setGeometry(host->rect());
        pl->show();
        settle(pl);
        pl->setPeriod(start, end);
        settle(pl);
        o.load = [pl] { pl->loadData(); };
        o.busy = [pl] { return pl->isBusy(); };
        o.rows = [pl] { return pl->findChild<QWidget *>(QStringLiteral("labaRugiContent")) ? 1 : 0; };
        o.view = pl;
        return o;
    }
    if (which == BukuBesarKas) {
        auto *ledger = new BukuBesarPage(host);
        o.page.reset(ledger);
        ledger->setGeometry(host->rect());
        ledger->show();
        // Its accounts are read once the page is shown; the cash account is chosen.
        settle(ledger);
        ledger->setPeriod(start, end);
        settle(ledger);
        o.load = [ledger] { ledger->loadData(); };
        o.busy = [ledger] { return ledger->isBusy(); };
        o.rows = [ledger] { return ledger->model()->rowCount(); };
        o.view = ledger->findChild<QTableView *>(QStringLiteral("bukuBesarLines"))->viewport();
        return o;
    }
    ReportPage *page = nullptr;
    switch (which) {
    case Omzet:
        page = new LaporanOmzetPage(host);
        break;
    case Terlaris:
        page = new LaporanProdukTerlarisPage(host);
        break;
    case Konsumen:
        page = new LaporanKonsumenPage(host);
        break;
    case MutasiStok:
        page = new LaporanMutasiStokPage(host);
        break;
    case SesiKas:
        page = new LaporanBukuBesarZorvo(host);
        break;
    case Keuntungan:
        page = new LaporanKeuntunganPage(host);
        break;
    case SaldoStok:
        page = new LaporanSaldoStokPage(host);
        break;
    default:
        page = new LaporanPenjualanPage(host);
        break;
    }
    o.page.reset(page);
    page->setGeometry(host->rect());
    page->show();
    settle(page);
    auto *sales = qobject_cast<LaporanPenjualanPage *>(page);
    if (sales && which == PenjualanHari)
        sales->chooseDate(g_last);
    page->setPeriod(start, end);
    settle(page);
    if (sales && which == PenjualanSemua)
        o.load = [sales] { sales->resetFilter(); }; // every sale of the shop, newest first
    else
        o.load = [page] { page->reload(); };
    o.busy = [page] { return page->isBusy(); };
    o.rows = [page] { return page->model()->rowCount(); };
    auto *cards = page->findChild<QListView *>(QStringLiteral("reportCards"));
    o.view = cards && cards->model() ? static_cast<QAbstractItemView *>(cards)->viewport()
                                     : page->findChild<QTableView *>(QStringLiteral("reportTable"))->viewport();
    if (cards && cards->model())
        o.laidOut = [cards] {
            const int n = cards->model()->rowCount();
            return n == 0 || !cards->visualRect(cards->model()->index(n - 1, 0)).isEmpty();
        };
    return o;
}

// The reads a page's load makes, on the floor's handle.
void floorCall(Page which, const QDate &start, const QDate &end)
{
    const QString a = ReportData::day(start);
    const QString b = ReportData::day(end);
    SqliteLaporanRepository repo([]() -> Database & { return floorDb(); });
    switch (which) {
    case Omzet:
        ReportData::loadOmzet(repo, start, end, {});
        break;
    case Terlaris:
        repo.getProdukTerlarisInterval(a, b);
        break;
    case Konsumen:
        repo.getTopKonsumenInterval(a, b);
        break;
    case MutasiStok:
        repo.getInventoryMovement(a, b);
        break;
    case SesiKas: {
        SqliteKasSesiRepository kas(KasSesiDao([]() -> Database & { return floorDb(); }));
        ReportData::loadSesi(kas, start, end, QDateTime::currentDateTime());
        break;
    }
    case PenjualanHari:
        repo.getPenjualanFiltered(g_last);
        break;
    case PenjualanSemua:
        repo.getPenjualanFiltered();
        break;
    case Keuntungan:
        repo.getProfitReport(a, b);
        repo.getProfitDeductions(a, b);
        break;
    case SaldoStok:
        ReportData::loadSaldoStok(repo);
        break;
    case BukuBesarKas:
    case NeracaSaldo:
    case LabaRugi: {
        const DatabaseSource source = []() -> Database & { return floorDb(); };
        SqliteAkuntansiRepository books(source);
        AccountingService service(books, source);
        if (which == NeracaSaldo) {
            service.getNeracaSaldo(b);
        } else if (which == LabaRugi) {
            service.getLaporanLabaRugi(a, b);
        } else {
            const qint64 kas
                = floorDb().scalar(QStringLiteral("SELECT id FROM coa WHERE kode_akun = '1-1001'")).toLongLong();
            service.getBukuBesar(kas, a, b);
        }
        break;
    }
    }
}

// The answer's SQL as written by hand, values in place; none: the page's own
// statements are the floor.
QStringList handFloor(Page which, const QDate &start, const QDate &end)
{
    const QString a = u'\'' + ReportData::day(start) + u'\'';
    const QString b = u'\'' + ReportData::day(end.addDays(1)) + u'\'';
    const QString period = QStringLiteral("s.tanggal >= %1 AND s.tanggal < %2").arg(a, b);
    switch (which) {
    case Terlaris:
        return {
            // Lines of another name (a product renamed, a line without a
            // product) stay apart, as the page shows them; most sold first.
            QStringLiteral("SELECT d.id_produk, d.nama_produk, d.satuan, SUM(d.jumlah) AS q, SUM(d.subtotal) AS o "
                           "FROM penjualan s JOIN penjualan_detail d ON d.id_penjualan = s.id "
                           "WHERE s.status = 'completed' AND ")
                + period + QStringLiteral(" GROUP BY d.id_produk, d.nama_produk, d.satuan ORDER BY q DESC, o DESC"),
            QStringLiteral("SELECT rd.id_produk, SUM(rd.qty) FROM retur r JOIN retur_detail rd ON rd.id_retur = r.id "
                           "JOIN penjualan s ON s.no_faktur = r.no_faktur_asal WHERE r.jenis = 'JUAL' AND ")
                + period + QStringLiteral(" GROUP BY rd.id_produk"),
            QStringLiteral("SELECT p.id, p.nama, p.barcode, k.nama FROM produk p "
                           "LEFT JOIN kategori_produk k ON k.id = p.kategori_id"),
        };
    case NeracaSaldo:
        return { QStringLiteral("SELECT id_coa, SUM(debit), SUM(kredit) FROM jurnal_detail GROUP BY id_coa"),
            QStringLiteral("SELECT id, kode_akun, nama_akun, tipe FROM coa") };
    case LabaRugi:
        return { QStringLiteral("SELECT d.id_coa, SUM(d.debit), SUM(d.kredit) FROM jurnal j "
                                "JOIN jurnal_detail d ON d.id_jurnal = j.id WHERE j.tanggal >= %1 AND j.tanggal < %2 "
                                "GROUP BY d.id_coa")
                     .arg(a, b),
            QStringLiteral("SELECT id, kode_akun, nama_akun, tipe FROM coa") };
    default:
        return {};
    }
}

// One load of the period ending on the shop's last day, through the page's
// own path, up to its first screen painted.
void BM_PageLoad(benchmark::State &state)
{
    const auto which = Page(state.range(0));
    const int days = int(state.range(1));
    state.SetLabel(std::string(kNames[which]) + (days > 31 ? " / tahun" : days > 1 ? " / bulan" : ""));
    const QDate start = g_last.addDays(1 - std::max(days, 1));
    const QDate end = g_last;
    AppRegistry registry(QStringLiteral("sqlite"));
    QWidget host;
    host.resize(1100, 860);
    host.show();
    Opened o = open(which, start, end, &host);
    const QStringList statements = SqliteFloor::statementsOf(floorDb(), [&] { floorCall(which, start, end); });
    const QStringList hand = handFloor(which, start, end);

    QElapsedTimer sinceTick;
    qint64 stall = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] { stall = std::max(stall, sinceTick.restart()); });
    qint64 worstStall = 0;
    double floor = -1;
    double handMs = -1;
    double laidOutMs = 0;
    qint64 best = -1;
    QElapsedTimer took;
    for (auto _ : state) {
        stall = 0;
        took.start();
        sinceTick.start();
        tick.start();
        o.load();
        while (o.busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        o.view->grab(); // the first screen painted
        stall = std::max(stall, sinceTick.restart());
        if (o.laidOut) {
            // The whole list in place: the scroll bar reaches the last row.
            while (!o.laidOut())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            laidOutMs = std::max(laidOutMs, double(took.nsecsElapsed()) / 1e6);
            stall = std::max(stall, sinceTick.restart());
        }
        tick.stop();
        const qint64 ns = took.nsecsElapsed();
        best = best < 0 ? ns : std::min(best, ns);
        worstStall = std::max(worstStall, stall);
        // The floor runs as often as the page, between its runs: best
        // against best under the same load.
        state.PauseTiming();
        const double f = SqliteFloor::floorMs(floorDb(), statements, 1);
        floor = floor < 0 ? f : std::min(floor, f);
        if (!hand.isEmpty()) {
            const double h = SqliteFloor::floorMs(floorDb(), hand, 1);
            handMs = handMs < 0 ? h : std::min(handMs, h);
        }
        state.ResumeTiming();
    }
    const double bestMs = double(best) / 1e6;
    state.counters["rows"] = double(o.rows());
    state.counters["best_ms"] = bestMs;
    state.counters["sql_floor_ms"] = floor;
    if (!hand.isEmpty())
        floor = handMs;
    state.counters["floor_ms"] = floor;
    state.counters["x_floor"] = floor > 0 ? bestMs / floor : 0;
    state.counters["stall_ms"] = double(worstStall);
    if (o.laidOut)
        state.counters["list_whole_ms"] = laidOutMs;
    if (o.rows() == 0)
        state.SkipWithError("the page showed no rows");
}

// The sales list's export of 5,000 rows: the document built from the rows on
// screen, then the workbook and the CSV text.
void BM_ReportExport5000(benchmark::State &state)
{
    AppRegistry registry(QStringLiteral("sqlite"));
    LaporanPenjualanPage page;
    // All days hold many more than 5,000 sales: keep the newest 5,000.
    page.resetFilter();
    while (page.isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QList<qsizetype> shown = page.model()->shown();
    shown.resize(std::min<qsizetype>(shown.size(), 5000));
    page.model()->setShown(shown);
    for (auto _ : state) {
        const ReportDocument doc = page.document();
        benchmark::DoNotOptimize(XlsxTable::encode(doc.sheet));
        benchmark::DoNotOptimize(CsvTable::writeText(doc.sheet));
    }
    state.counters["rows"] = double(page.model()->rowCount());
}

// A year's export pressed on a loaded page, up to the format sheet shown:
// the document (every line as the workbook's and the PDF's cells) is built
// off the window's thread; the window's longest stall meanwhile and while
// the sheet is closed again, and the same document built on the window's
// thread, as it was, for comparison.
void BM_ExportDocumentYear(benchmark::State &state)
{
    const auto which = Page(state.range(0));
    state.SetLabel(std::string(kNames[which]) + " / tahun");
    AppRegistry registry(QStringLiteral("sqlite"));
    QWidget host;
    host.resize(1100, 860);
    host.show();
    Opened o = open(which, g_last.addDays(-364), g_last, &host);
    o.load();
    while (o.busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    auto *page = static_cast<ReportPage *>(o.page.get());
    benchsupport::WindowStall stall;
    for (auto _ : state) {
        stall.start();
        page->exportExcel();
        QWidget *sheet = nullptr;
        while (!sheet) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == QLatin1String("exportSheet"))
                    sheet = w;
        }
        state.PauseTiming();
        // Closing the sheet lets go of the document: still watched.
        sheet->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        stall.stop();
        state.ResumeTiming();
    }
    QElapsedTimer onWindow;
    onWindow.start();
    benchmark::DoNotOptimize(page->document());
    state.counters["rows"] = double(o.rows());
    state.counters["window_stall_max_ms"] = stall.maxMs();
    state.counters["document_on_window_ms"] = double(onWindow.nsecsElapsed()) / 1e6;
}

} // namespace

BENCHMARK(BM_PageLoad)
    ->ArgsProduct({ { Omzet, Terlaris, Konsumen, MutasiStok, Keuntungan, BukuBesarKas, LabaRugi }, { 30, 365 } })
    ->Args({ NeracaSaldo, 0 })
    ->Args({ SaldoStok, 0 })
    ->Args({ PenjualanHari, 1 })
    ->Args({ PenjualanSemua, 0 })
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK(BM_ReportExport5000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ExportDocumentYear)
    ->Arg(Keuntungan)
    ->Arg(MutasiStok)
    ->Arg(PenjualanSemua)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's documents folder is a fresh one holding a copy of the
    // shop file, so the pages read it as the local database.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + QStringLiteral("/Documents")).toUtf8());
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QCoreApplication::setOrganizationName(QStringLiteral("ZorvoBench"));
    {
        QSettings prefs;
        prefs.setValue(QStringLiteral("desktop_db_engine"), QStringLiteral("sqlite"));
        prefs.sync();
    }
    const QString source
        = ReportsBenchData::ensureFile(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
    g_last = ReportsBenchData::lastDay(source);
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(docs);
    const QString copy = QDir(docs).filePath(QStringLiteral("zorvo.db"));
    QFile::copy(source, copy);
    g_floorDb = DBHelper::openFile(copy);
    {
        // The books of the whole history, for the ledger.
        const DatabaseSource floorSource = []() -> Database & { return floorDb(); };
        SqliteAkuntansiRepository books(floorSource);
        AccountingService(books, floorSource).syncTransactionsToJournal();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_floorDb.reset();
    return 0;
}
