// The LAN master storing a client's evening push while its own till goes on
// selling, on the shop file of 1,000,000 sale lines: the time to store a push
// of 2,000 ten-line sales, and the till's save time meanwhile (median and
// maximum, the maximum < 100 ms). The till saves a five-line sale 100 ms after
// its last save ended; its save time runs from the moment the save was due to
// its end, so waiting for the push counts (the longest wait is shown apart). Two pushes: invoice numbers new to the
// master, and numbers that other sales already carry (each is then stored under the next free number of its series, and
// a repeat looks for it there).
//
// A client's debt payments after a year of them (20,000 instalments already
// sent): the count of the unsent ones, which its sync page and every push
// read; and on the master, 2,000 payments on one sale in one push, with 20,000
// payments of earlier pushes on file.
#include "bench_support.h"
#include "sales_bench_data.h"
#include "till_sale.h"

#include "database/db_helper.h"
#include "database/own_connection.h"
#include "database/sqlite_database.h"
#include "formats/iso_date.h"
#include "lan/lan_protocol.h"
#include "lan/local_server_service.h"
#include "lan/sync_client_service.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include "services/read_job.h"
#include "settings/device_settings_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kPushed = 2000;
constexpr int kLines = 10;
constexpr int kTillEveryMs = 100;

// The body of one push. `taken`: the numbers of the shop's walk-in sales
// ("00000/guest/…", sent by a device whose code is their prefix), from `first` on.
QByteArray pushBody(bool taken, int first)
{
    const QByteArray code = taken ? QByteArrayLiteral("00000") : QByteArrayLiteral("KASIR-2");
    const QDateTime start(QDate(2026, 12, 15), QTime(8, 0));
    QByteArray body = "{\"client_kup\":\"" + code + "\",\"transactions\":[";
    for (int s = 0; s < kPushed; ++s) {
        const QByteArray number
            = QByteArray(taken ? "00000/guest/" : "INV/") + QByteArray::number(first + s).rightJustified(5, '0');
        const QByteArray tanggal = IsoDate::toText(start.addSecs(qint64(first + s) * 7)).toUtf8();
        if (s > 0)
            body += ',';
        body += "{\"header\":{\"no_faktur\":\"" + number + "\",\"tanggal\":\"" + tanggal
            + "\",\"total\":100000,\"bayar\":100000,\"kembalian\":0,\"nama\":\"Umum\",\"jenis_kas\":\"Kas\","
              "\"status\":\"completed\",\"subtotal\":100000},\"details\":[";
        for (int l = 0; l < kLines; ++l) {
            const int product = 1 + (first + s * kLines + l) % salesbench::kProducts;
            if (l > 0)
                body += ',';
            body += "{\"id_produk\":" + QByteArray::number(product) + ",\"nama_produk\":\"Produk "
                + QByteArray::number(product)
                + "\",\"harga\":10000,\"jumlah\":1,\"diskon\":0,\"subtotal\":10000,\"harga_modal\":6000}";
        }
        body += "],\"payments\":[]}";
    }
    return body + "]}";
}

// The master's own till: one five-line cash sale.
void tillSale(SqliteTransaksiRepository &till, int n)
{
    SaleToSave sale = benchsupport::fiveLineSale(n, salesbench::kProducts);
    till.simpanPenjualanLengkap(sale);
}

// Sends the push over loopback and runs the event loop until its answer is in,
// while the till saves on schedule; returns the push's time in seconds.
double pushWhileSelling(
    const QByteArray &body, std::vector<double> &tillSaves, std::vector<double> &tillWaits, int &tillNumber)
{
    LocalServerService &server = LocalServerService::instance();
    SqliteTransaksiRepository till(localDatabaseSource(), [] { return QStringLiteral("MASTER"); });
    QTcpSocket socket;
    QByteArray answer;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        answer += socket.readAll();
        const qsizetype head = answer.indexOf("\r\n\r\n");
        if (head >= 0 && answer.indexOf('}', head) > 0)
            loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    // The cashier saves a fixed step after the last save ended; a save that
    // had to wait for the push counts its wait.
    qint64 due = kTillEveryMs * qint64(1000000);
    QTimer tick;
    tick.setSingleShot(true);
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 began = clock.nsecsElapsed();
        tillSale(till, ++tillNumber);
        const qint64 done = clock.nsecsElapsed();
        tillSaves.push_back(double(done - due) / 1e9);
        tillWaits.push_back(double(began - due) / 1e9);
        due = done + kTillEveryMs * qint64(1000000);
        tick.start(kTillEveryMs);
    });
    tick.start(kTillEveryMs);
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    if (!socket.waitForConnected(5000))
        throw std::runtime_error("no connection to the master");
    socket.write("POST /api/sync/transactions HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Sync-Token: "
        + server.sessionPin().toUtf8() + "\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    loop.exec();
    const double pushed = double(clock.nsecsElapsed()) / 1e9;
    tick.stop();
    if (!answer.startsWith("HTTP/1.1 200") || !answer.contains(QByteArray("\"stored\":" + QByteArray::number(kPushed))))
        throw std::runtime_error(answer.left(300).toStdString());
    return pushed;
}

void BM_LanPushWhileTillSells(benchmark::State &state)
{
    const bool taken = state.range(0) != 0;
    static int first = 1;
    static int tillNumber = 0;
    std::vector<double> saves;
    std::vector<double> waits;
    double pushes = 0;
    for (auto _ : state) {
        const QByteArray body = pushBody(taken, first);
        first += kPushed;
        const double t = pushWhileSelling(body, saves, waits, tillNumber);
        state.SetIterationTime(t);
        pushes += t;
    }
    std::sort(saves.begin(), saves.end());
    state.counters["push_ms"] = pushes / double(state.iterations()) * 1e3;
    state.counters["till_saves"] = double(saves.size());
    if (!saves.empty()) {
        state.counters["till_median_ms"] = saves[saves.size() / 2] * 1e3;
        state.counters["till_max_ms"] = saves.back() * 1e3;
        state.counters["till_wait_max_ms"] = *std::max_element(waits.begin(), waits.end()) * 1e3;
    }
}
BENCHMARK(BM_LanPushWhileTillSells)
    ->ArgName("taken_numbers")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

constexpr int kSentInstalments = 20000;
constexpr int kInstalmentsPerSale = 4;

// A client file after a year: 5,000 credit sales sent, each with four
// instalments the master acknowledged, and ten instalments not yet sent.
std::unique_ptr<SqliteDatabase> clientAfterAYear(const QString &path)
{
    std::unique_ptr<SqliteDatabase> db = DBHelper::openFile(path);
    Transaction unit(*db);
    const int sales = kSentInstalments / kInstalmentsPerSale;
    for (int s = 1; s <= sales; ++s)
        db->exec(QStringLiteral("INSERT INTO penjualan (id, no_faktur, tanggal, total, bayar, kembalian, is_hutang, "
                                "jenis_kas, status, is_synced, kup_source) VALUES (?, ?, ?, 500000, 100000, 0, 1, "
                                "'Kas', 'completed', 1, 'C-01')"),
            { s, QStringLiteral("INV/%1").arg(s, 5, 10, QLatin1Char('0')), QStringLiteral("2026-01-01T10:00:00.000") });
    for (int h = 1; h <= kSentInstalments + 10; ++h) {
        db->exec(QStringLiteral("INSERT INTO pembayaran_hutang (id, id_penjualan, tanggal, jumlah, jenis_kas) "
                                "VALUES (?, ?, '2026-06-01T10:00:00.000', 10000, 'Kas')"),
            { h, 1 + (h - 1) % sales });
        if (h <= kSentInstalments)
            db->exec(QStringLiteral("INSERT INTO lan_sinkron (kunci, created_at) VALUES (?, '2026-06-01')"),
                { QStringLiteral("kirim/pembayaran_hutang/%1").arg(h) });
    }
    unit.commit();
    return db;
}

void BM_LanClientUnsentPaymentCount(benchmark::State &state)
{
    QTemporaryDir dir;
    std::unique_ptr<SqliteDatabase> db = clientAfterAYear(dir.filePath(QStringLiteral("client.db")));
    SyncClientService client(
        QStringLiteral("127.0.0.1"), QStringLiteral("ABCDEF"), [&db]() -> Database & { return *db; });
    int unsent = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(unsent = client.unsentPaymentCount());
    if (unsent != 10)
        state.SkipWithError("wrong count of unsent payments");
    state.counters["sent_instalments"] = kSentInstalments;
}
BENCHMARK(BM_LanClientUnsentPaymentCount)->Unit(benchmark::kMillisecond);

// One request to the master over loopback; its answer whole.
QByteArray postToMaster(const QByteArray &body)
{
    LocalServerService &server = LocalServerService::instance();
    QTcpSocket socket;
    QByteArray answer;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] { answer += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    if (!socket.waitForConnected(5000))
        throw std::runtime_error("no connection to the master");
    socket.write("POST /api/sync/transactions HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Sync-Token: "
        + server.sessionPin().toUtf8() + "\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    loop.exec();
    return answer;
}

QJsonObject answerBody(const QByteArray &answer)
{
    return QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
}

constexpr int kPaymentsOnOneSale = 2000;

void BM_LanMasterPaymentsOnOneSale(benchmark::State &state)
{
    static int round = 0;
    static QString key;
    const QByteArray code = QByteArrayLiteral("CICIL-1");
    if (key.isEmpty()) {
        // Earlier pushes of this device: 20,000 payments on file.
        Database &db = DBHelper::database();
        Transaction unit(db);
        for (int h = 1; h <= kSentInstalments; ++h) {
            db.exec(QStringLiteral("INSERT INTO pembayaran_hutang (id_penjualan, tanggal, jumlah, jenis_kas, "
                                   "created_by) VALUES (?, '2026-06-01T10:00:00.000', 10000, 'Kas', 0)"),
                { 1 + h % 1000 });
            db.exec(QStringLiteral("INSERT INTO lan_sinkron (kunci, id_lokal, created_at) VALUES (?, "
                                   "last_insert_rowid(), '2026-06-01')"),
                { QStringLiteral("CICIL-1/pembayaran_hutang/9%1").arg(h) });
        }
        unit.commit();
    }
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        const QString number = QStringLiteral("HUTANG/%1").arg(round);
        const QString tanggal = QStringLiteral("2026-12-01T09:00:%1.000").arg(round % 60, 2, 10, QLatin1Char('0'));
        const QJsonObject sale { { QStringLiteral("no_faktur"), number }, { QStringLiteral("tanggal"), tanggal },
            { QStringLiteral("total"), 1000.0 * kPaymentsOnOneSale }, { QStringLiteral("bayar"), 0.0 },
            { QStringLiteral("kembalian"), 0.0 }, { QStringLiteral("is_hutang"), 1 },
            { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
            { QStringLiteral("status"), QStringLiteral("completed") } };
        const QJsonObject line { { QStringLiteral("id_produk"), 1 },
            { QStringLiteral("nama_produk"), QStringLiteral("P") },
            { QStringLiteral("harga"), 1000.0 * kPaymentsOnOneSale }, { QStringLiteral("jumlah"), 1 },
            { QStringLiteral("subtotal"), 1000.0 * kPaymentsOnOneSale } };
        QJsonObject first { { QStringLiteral("client_kup"), QString::fromLatin1(code) },
            { QStringLiteral("transactions"),
                QJsonArray { QJsonObject {
                    { QStringLiteral("header"), sale }, { QStringLiteral("details"), QJsonArray { line } } } } } };
        if (!key.isEmpty())
            first.insert(QStringLiteral("device_key"), key);
        const QJsonObject stored = answerBody(postToMaster(QJsonDocument(first).toJson(QJsonDocument::Compact)));
        if (key.isEmpty())
            key = stored.value(QStringLiteral("device_key")).toString();
        QJsonArray payments;
        for (int i = 0; i < kPaymentsOnOneSale; ++i)
            payments.append(QJsonObject { { QStringLiteral("id"), double(round) * 100000 + i + 1 },
                { QStringLiteral("tanggal"), QStringLiteral("2026-12-02T10:00:00.000") },
                { QStringLiteral("jumlah"), 1000.0 }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
                { QStringLiteral("sale"),
                    QJsonObject { { QStringLiteral("no_faktur"), number }, { QStringLiteral("tanggal"), tanggal },
                        { QStringLiteral("total"), 1000.0 * kPaymentsOnOneSale },
                        { QStringLiteral("bayar"), 0.0 } } } });
        const QByteArray body = QJsonDocument(
            QJsonObject { { QStringLiteral("client_kup"), QString::fromLatin1(code) },
                { QStringLiteral("device_key"), key }, { QStringLiteral("transactions"), QJsonArray() },
                { QStringLiteral("debt_payments"),
                    payments } }).toJson(QJsonDocument::Compact);
        state.ResumeTiming();
        const QJsonObject answer = answerBody(postToMaster(body));
        state.PauseTiming();
        const qsizetype applied = answer.value(QStringLiteral("debt_payments"))
                                      .toObject()
                                      .value(QStringLiteral("applied"))
                                      .toArray()
                                      .size();
        if (applied != kPaymentsOnOneSale) {
            state.SkipWithError(QJsonDocument(answer).toJson(QJsonDocument::Compact).left(300).constData());
            break;
        }
        state.ResumeTiming();
    }
    state.counters["payments"] = kPaymentsOnOneSale;
}
BENCHMARK(BM_LanMasterPaymentsOnOneSale)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int kPullProducts = 100000;

// Tops the shop up to a full-size catalogue for the pull (after the other
// cases, which keep the sales file's own).
void growCatalogue()
{
    SqliteDatabase &db = DBHelper::database();
    const int have = db.scalar(QStringLiteral("SELECT COUNT(*) FROM produk")).toInt();
    db.transaction([&] {
        for (int i = have; i < kPullProducts; ++i)
            db.execDirect(QStringLiteral("INSERT INTO produk (nama, barcode, harga_jual, harga_modal, current_stock, "
                                         "use_stock, is_active) VALUES (?, ?, 12500, 9000, 40, 1, 1)"),
                { QStringLiteral("Produk Tambahan %1 Rasa Coklat 250 gr").arg(i),
                    QStringLiteral("899%1").arg(i, 10, 10, QLatin1Char('0')) });
    });
}

// The six tables as JSON written by sqlite3 itself (json_object per row,
// json_group_array per table) on a connection of its own: the floor of the
// master's side of a pull.
double sqliteJsonFloorMs(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("open");
    QElapsedTimer clock;
    clock.start();
    qint64 bytes = 0;
    for (const lan::MasterTable &t : lan::masterTables()) {
        QByteArray pairs;
        sqlite3_stmt *cols = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?)", -1, &cols, nullptr);
        const QByteArray name = t.name.toUtf8();
        sqlite3_bind_text(cols, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(cols) == SQLITE_ROW) {
            const QByteArray c(reinterpret_cast<const char *>(sqlite3_column_text(cols, 0)));
            pairs += (pairs.isEmpty() ? "'" : ", '") + c + "', " + c;
        }
        sqlite3_finalize(cols);
        const QString what = QStringLiteral("json_group_array(json_object(%1))").arg(QString::fromUtf8(pairs));
        const QByteArray sql = benchsupport::masterRowsSql(t, what).toUtf8();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        if (sqlite3_step(st) == SQLITE_ROW)
            bytes += sqlite3_column_bytes(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    benchmark::DoNotOptimize(bytes);
    return double(clock.nsecsElapsed()) / 1e6;
}

// The same six tables as the sqlite3 tool writes them as JSON (`sqlite3
// -json`, one SELECT each, to a file), the best of three: the floor as a
// shop's engineer would ask it by hand. 0 when the tool is not installed.
double sqliteToolJsonFloorMs(const QString &path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (tool.isEmpty())
        return 0;
    QString sql;
    for (const lan::MasterTable &t : lan::masterTables())
        sql += benchsupport::masterRowsSql(t) + u';';
    QTemporaryDir out;
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QProcess sqlite;
        sqlite.setStandardOutputFile(out.filePath(QStringLiteral("tables.json")));
        QElapsedTimer clock;
        clock.start();
        sqlite.start(tool, { QStringLiteral("-readonly"), QStringLiteral("-json"), path, sql });
        if (!sqlite.waitForFinished(120000) || sqlite.exitCode() != 0)
            throw std::runtime_error("sqlite3 -json");
        best = std::min(best, double(clock.nsecsElapsed()) / 1e6);
    }
    return best;
}

// A client's pull of the master data at 100,000 products over loopback while
// the master's till saves a five-line sale 100 ms after its last save ended:
// the pull's time, the till's longest save (from when it was due) and the
// window thread's longest stall (the gap between two ticks of a 5 ms timer);
// the floor is the same six tables read on a connection of their own.
void BM_LanPullWhileTillSells(benchmark::State &state)
{
    growCatalogue();
    // Arg 1: the shop's file with a write-ahead log, where the master reads
    // one state of it in one read transaction (the rollback journal's file
    // is read again when the till committed meanwhile).
    SqliteDatabase &shop = DBHelper::database();
    const bool wal = state.range(0) == 1;
    shop.exec(wal ? QStringLiteral("PRAGMA journal_mode = WAL") : QStringLiteral("PRAGMA journal_mode = DELETE"));
    state.SetLabel(shop.scalar(QStringLiteral("PRAGMA journal_mode")).toString().toStdString());
    LocalServerService &server = LocalServerService::instance();
    SqliteTransaksiRepository till(localDatabaseSource(), [] { return QStringLiteral("MASTER"); });
    static int tillNumber = 100000;
    double pulls = 0;
    double tillMax = 0;
    benchsupport::WindowStall stall;
    qint64 bytes = 0;
    const quint16 port = server.port();
    const QByteArray pin = server.sessionPin().toUtf8();
    for (auto _ : state) {
        // The client reads on a thread of its own, as another PC would: the
        // window's thread holds only the master and its till.
        QByteArray answer;
        QString failure;
        QEventLoop loop;
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QThread> client(QThread::create([&] {
            QTcpSocket socket;
            QEventLoop reading;
            qint64 expected = -1;
            QObject::connect(&socket, &QTcpSocket::readyRead, &reading, [&] {
                answer += socket.readAll();
                const qsizetype head = answer.indexOf("\r\n\r\n");
                if (expected < 0 && head >= 0) {
                    const qsizetype at = answer.toLower().indexOf("content-length:");
                    expected = at >= 0 && at < head
                        ? head + 4 + answer.mid(at + 15, answer.indexOf("\r\n", at) - at - 15).trimmed().toLongLong()
                        : 0;
                }
                if (expected > 0 && answer.size() >= expected)
                    reading.quit();
            });
            QObject::connect(&socket, &QTcpSocket::disconnected, &reading, &QEventLoop::quit);
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (!socket.waitForConnected(5000)) {
                failure = QStringLiteral("no connection to the master");
            } else {
                socket.write(
                    "GET /api/sync/master-data HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Sync-Token: " + pin + "\r\n\r\n");
                reading.exec();
            }
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        }));
        qint64 due = kTillEveryMs * qint64(1000000);
        QTimer tick;
        tick.setSingleShot(true);
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            tillSale(till, ++tillNumber);
            const qint64 done = clock.nsecsElapsed();
            tillMax = std::max(tillMax, double(done - due) / 1e6);
            due = done + kTillEveryMs * qint64(1000000);
            tick.start(kTillEveryMs);
        });
        tick.start(kTillEveryMs);
        stall.start();
        client->start();
        loop.exec();
        client->wait();
        const double t = double(clock.nsecsElapsed()) / 1e9;
        tick.stop();
        stall.stop();
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        if (!answer.startsWith("HTTP/1.1 200"))
            throw std::runtime_error(answer.left(300).toStdString());
        bytes = answer.size();
        state.SetIterationTime(t);
        pulls += t;
    }
    state.counters["pull_ms"] = pulls / double(state.iterations()) * 1e3;
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["till_max_ms"] = tillMax;
    state.counters["window_stall_max_ms"] = stall.maxMs();
    QElapsedTimer floor;
    floor.start();
    {
        std::unique_ptr<SqliteDatabase> own = SqliteDatabase::openReadOnly(DBHelper::database().path());
        qint64 cells = 0;
        for (const lan::MasterTable &t : lan::masterTables()) {
            const RowTable rows = own->queryTable(benchsupport::masterRowsSql(t));
            cells += rows.rowCount() * rows.columns().size();
        }
        benchmark::DoNotOptimize(cells);
    }
    state.counters["floor_read_ms"] = double(floor.nsecsElapsed()) / 1e6;
    state.counters["floor_json_ms"] = sqliteJsonFloorMs(DBHelper::database().path());
    state.counters["ratio"] = pulls / double(state.iterations()) * 1e3 / state.counters["floor_json_ms"];
    shop.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
}
BENCHMARK(BM_LanPullWhileTillSells)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A client's whole pull at 100,000 products over loopback: the master's
// answer, the client's reading of it and its six tables replaced in one
// transaction on its own file; against the floor of the six tables written
// as JSON by sqlite3 (sqliteJsonFloorMs), and the master's share measured as
// the raw answer read by a plain socket. Arg 0: an earlier client's request,
// answered with row objects; arg 1: the column form.
void BM_LanClientPull(benchmark::State &state)
{
    growCatalogue();
    const bool columns = state.range(0) == 1;
    state.SetLabel(columns ? "columns" : "objects");
    LocalServerService &server = LocalServerService::instance();
    QTemporaryDir clientDir;
    const QString clientPath = clientDir.filePath(QStringLiteral("client.db"));
    std::unique_ptr<SqliteDatabase> client = DBHelper::openFile(clientPath);
    SqliteDatabase *raw = client.get();
    const DatabaseSource source = [raw]() -> Database & { return *raw; };
    double pulls = 0;
    for (auto _ : state) {
        SyncClientService sync(QStringLiteral("127.0.0.1"), server.sessionPin(), source, server.port());
        sync.setAskColumnForm(columns);
        QElapsedTimer clock;
        clock.start();
        sync.pullMasterData();
        const double t = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(t);
        pulls += t;
    }
    const double pullMs = pulls / double(state.iterations()) * 1e3;
    double floorMs = 1e9;
    for (int i = 0; i < 3; ++i)
        floorMs = std::min(floorMs, sqliteJsonFloorMs(DBHelper::database().path()));
    state.counters["pull_ms"] = pullMs;
    state.counters["floor_json_ms"] = floorMs;
    state.counters["ratio"] = pullMs / floorMs;
    if (const double toolMs = sqliteToolJsonFloorMs(DBHelper::database().path()); toolMs > 0) {
        state.counters["floor_tool_json_ms"] = toolMs;
        state.counters["ratio_tool"] = pullMs / toolMs;
    }
    state.counters["products"] = raw->scalar(QStringLiteral("SELECT COUNT(*) FROM produk")).toDouble();
}
BENCHMARK(BM_LanClientPull)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same pull as the client's page runs it: asked and stored by a job on a
// thread and connection of its own while the window's thread ticks every
// 5 ms. The pull's time and the window's longest stall; the master answers
// from this process, on the same window thread, so its share is counted too.
void BM_LanClientPullOffTheWindow(benchmark::State &state)
{
    growCatalogue();
    LocalServerService &server = LocalServerService::instance();
    QTemporaryDir clientDir;
    std::unique_ptr<SqliteDatabase> client = DBHelper::openFile(clientDir.filePath(QStringLiteral("client.db")));
    const OwnConnection::Connect connect = OwnConnection::like(*client);
    const QString pin = server.sessionPin();
    const quint16 port = server.port();
    double pulls = 0;
    double stallMax = 0;
    for (auto _ : state) {
        QObject receiver;
        QEventLoop loop;
        QString failure;
        benchsupport::WindowStall stall;
        QElapsedTimer clock;
        clock.start();
        stall.start();
        ReadJob::start(
            &receiver, connect,
            [pin, port, &loop]() -> ReadJob::Apply {
                Database *own = OwnConnection::ofThisThread();
                SyncClientService(
                    QStringLiteral("127.0.0.1"), pin, [own]() -> Database & { return *own; }, port)
                    .pullMasterData();
                return [&loop] { loop.quit(); };
            },
            [&](const QString &why) {
                failure = why;
                loop.quit();
            });
        loop.exec();
        const double t = double(clock.nsecsElapsed()) / 1e9;
        stall.stop();
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        state.SetIterationTime(t);
        pulls += t;
        stallMax = std::max(stallMax, stall.maxMs());
    }
    state.counters["pull_ms"] = pulls / double(state.iterations()) * 1e3;
    state.counters["window_stall_max_ms"] = stallMax;
    if (const double toolMs = sqliteToolJsonFloorMs(DBHelper::database().path()); toolMs > 0)
        state.counters["ratio_tool"] = state.counters["pull_ms"] / toolMs;
    state.counters["products"] = client->scalar(QStringLiteral("SELECT COUNT(*) FROM produk")).toDouble();
}
BENCHMARK(BM_LanClientPullOffTheWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // A fresh documents folder holding a copy of the sales file as the
    // master's local database.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + QStringLiteral("/Documents")).toUtf8());
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(docs);
    if (!QFile::copy(salesbench::dataFile(), QDir(docs).filePath(QStringLiteral("zorvo.db"))))
        return 1;
    DBHelper::database(); // opened (and its indexes made) before anything is timed
    LocalServerService &server = LocalServerService::instance();
    server.setPort(0);
    server.startServer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.stopServer();
    // The shop's handle goes while the application still runs.
    DBHelper::closeForTests();
    return 0;
}
