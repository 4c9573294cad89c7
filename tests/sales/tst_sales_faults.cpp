/*
 * Fails repository operations at one database statement after another and checks that each failure
 * surfaces as an error and leaves the tables as they were. Every data row seeds two alike
 * databases of one engine: the reference runs the operation once undisturbed, while the other is
 * made to fail at statement 1, then 2, and so on until a run completes with no fault fired. Both
 * are then reduced to a hash free of raw row ids and current times, which has to match. The
 * seeding must therefore give the same rows each time, and operations must take their ids from the
 * World they are handed.
 */
#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "formats/iso_date.h"
#include "repositories/mysql/mysql_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <functional>

using namespace sales;

namespace {

// A shop with something of everything a multi-row write touches.
struct World {
    // These ids belong to the database that seedWorld filled. The two shops of a test each keep
    // their own World, so an id taken from one must not be used against the other.
    qint64 hp = 0, kopi = 0, jasa = 0, user = 0, relief = 0;
    qint64 openBill = 0, creditSale = 0, paidSale = 0, rental = 0, shift = 0;
};

// Both shops of a test go through this function, and comparable() ranks rows by id, so the order
// of the inserts is part of the result. Anything random or dependent on the engine added here
// would make the two shops differ before an operation has run.
World seedWorld(Database &db, BaseTransaksiRepository &repo, BaseKasSesiRepository &shifts)
{
    World w;
    seedCashTypes(db);
    w.hp = addProduct(db, QStringLiteral("HP"), 10, true, 1000000);
    w.kopi = addProduct(db, QStringLiteral("Kopi"), 50, true, 3000);
    w.jasa = addProduct(db, QStringLiteral("Jasa"), 0, false);
    // Each serial has one use: S1 goes to the paid sale, S2 to the rental, S3 to the held bill,
    // and S4 stays unsold for newSale(). A new seeded sale of this product needs a serial of its
    // own.
    for (const char *imei : { "S1", "S2", "S3", "S4" })
        addSerial(db, w.hp, QString::fromLatin1(imei));
    w.user = addUser(db);
    w.relief = addUser(db, QStringLiteral("kasir2"));
    db.insert(QStringLiteral("konsumen"),
        { { QStringLiteral("nama"), QStringLiteral("Budi") }, { QStringLiteral("no_hp"), QStringLiteral("0811") },
            { QStringLiteral("saldo_tabungan"), 50000.0 } });

    SaleToSave bill;
    bill.header = saleHeader(QStringLiteral("0811/budi/00001"), 20000, 0);
    bill.header.insert(QStringLiteral("status"), QStringLiteral("pending"));
    bill.header.insert(QStringLiteral("nama"), QStringLiteral("Budi"));
    bill.header.insert(QStringLiteral("no_hp"), QStringLiteral("0811"));
    // The phone is priced at 0, so the lines come to 2 × 10000 + 0 = 20000, the figure in the
    // header, while the bill still carries a line with a serial.
    bill.lines = { saleLine(w.kopi, QStringLiteral("Kopi"), 2, 10000),
        saleLine(w.hp, QStringLiteral("HP"), 1, 0, QStringLiteral("S3")) };
    w.openBill = repo.simpanOpenBillLengkap(bill).id;

    SaleToSave credit;
    // The line is worth 10 × 10000 = 100000 against 40000 in the header, a gap of 60000 for the
    // instalment and old debt rows to work on. The fixed date keeps this sale apart from the rows
    // stamped with the current time.
    credit.header = saleHeader(QStringLiteral("0811/budi/00002"), 100000, 40000);
    credit.header.insert(QStringLiteral("nama"), QStringLiteral("Budi"));
    credit.header.insert(QStringLiteral("no_hp"), QStringLiteral("0811"));
    credit.header.insert(QStringLiteral("tanggal"), QStringLiteral("2026-01-05T10:00:00.000"));
    credit.lines = { saleLine(w.kopi, QStringLiteral("Kopi"), 10, 10000) };
    w.creditSale = repo.simpanPenjualanLengkap(credit).id;

    SaleToSave paid;
    paid.header = saleHeader(QStringLiteral("0811/budi/00003"), 2000000, 2000000, QStringLiteral("Split"));
    paid.lines = { saleLine(w.hp, QStringLiteral("HP"), 1, 2000000, QStringLiteral("S1")),
        saleLine(w.jasa, QStringLiteral("Jasa"), 1, 0) };
    // The parts add up to the header's figure: 1500000 + 500000 = 2000000. Two cash types make the
    // sale write more than one payment part, so a fault can fall between them.
    paid.splitPayments
        = { { { QStringLiteral("jenis_kas"), QStringLiteral("Kas") }, { QStringLiteral("nominal"), 1500000.0 } },
              { { QStringLiteral("jenis_kas"), QStringLiteral("QRIS") }, { QStringLiteral("nominal"), 500000.0 } } };
    w.paidSale = repo.simpanPenjualanLengkap(paid).id;
    // This ties a savings movement to the paid sale, so deleting that sale has one more linked row
    // to deal with. The figures agree with the customer's balance, 45000 + 5000 = 50000. The
    // literal customer id 1 requires Budi to be the first row in konsumen, so no customer may be
    // inserted before him.
    db.insert(QStringLiteral("tabungan_mutasi"),
        { { QStringLiteral("id_konsumen"), 1 }, { QStringLiteral("tanggal"), IsoDate::now() },
            { QStringLiteral("jenis"), QStringLiteral("KEMBALIAN") }, { QStringLiteral("nominal"), 5000.0 },
            { QStringLiteral("saldo_sebelum"), 45000.0 }, { QStringLiteral("saldo_sesudah"), 50000.0 },
            { QStringLiteral("id_penjualan"), w.paidSale }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } });

    SaleToSave rent;
    // The rental leaves 200000 - 170000 = 30000 open under the same phone number as the credit
    // sale. Its planned return of 10 January is what the extension row later moves on by three
    // days.
    rent.header = saleHeader(QStringLiteral("0811/budi/00004"), 200000, 170000);
    rent.header.insert(QStringLiteral("nama"), QStringLiteral("Budi"));
    rent.header.insert(QStringLiteral("no_hp"), QStringLiteral("0811"));
    rent.header.insert(QStringLiteral("is_transaksi_sewa"), 1);
    rent.header.insert(QStringLiteral("status_sewa"), QStringLiteral("aktif"));
    rent.header.insert(QStringLiteral("waktu_kembali_rencana"), QStringLiteral("2026-01-10T10:00:00.000"));
    Row line = saleLine(w.hp, QStringLiteral("HP"), 1, 200000, QStringLiteral("S2"));
    line.insert(QStringLiteral("is_sewa"), 1);
    rent.lines = { line };
    w.rental = repo.simpanPenjualanLengkap(rent).id;

    // The shift opens after everything above: in the same millisecond a
    // seeded row would count in one world's shift and not in the other's.
    QThread::msleep(2);
    KasSesi s;
    s.userId = w.user;
    s.waktuBuka = IsoDate::now();
    s.createdAt = s.waktuBuka;
    KasSesiPembayaran kas;
    kas.jenisKas = QStringLiteral("Kas");
    kas.saldoAwal = 100000;
    KasSesiPembayaran qris;
    qris.jenisKas = QStringLiteral("QRIS");
    w.shift = shifts.openSession(s, { kas, qris });
    return w;
}

using Operation = std::function<void(BaseTransaksiRepository &, BaseKasSesiRepository &, const World &)>;

// The figures have to stay in step: 2000000 + 5 × 10000 + 0 = 2050000 for the lines, and 2000000 +
// 50000 = 2050000 for the split parts. The invoice number is that of the seeded held bill, which
// `replaces` names when the sale is meant to finish it. Callers that need only the lines or the
// split parts pass no bill and pick those out.
SaleToSave newSale(const World &w, std::optional<qint64> replaces)
{
    SaleToSave sale;
    sale.header = saleHeader(QStringLiteral("0811/budi/00001"), 2050000, 2050000, QStringLiteral("Split"));
    sale.header.insert(QStringLiteral("nama"), QStringLiteral("Budi"));
    sale.header.insert(QStringLiteral("no_hp"), QStringLiteral("0811"));
    sale.lines = { saleLine(w.hp, QStringLiteral("HP"), 1, 2000000, QStringLiteral("S4")),
        saleLine(w.kopi, QStringLiteral("Kopi"), 5, 10000), saleLine(w.jasa, QStringLiteral("Jasa"), 1, 0) };
    sale.splitPayments
        = { { { QStringLiteral("jenis_kas"), QStringLiteral("Kas") }, { QStringLiteral("nominal"), 2000000.0 } },
              { { QStringLiteral("jenis_kas"), QStringLiteral("QRIS") }, { QStringLiteral("nominal"), 50000.0 } } };
    sale.replacesOpenBill = replaces;
    sale.tambahKonsumen = true;
    sale.hutangLamaNoHp = QStringLiteral("0811");
    sale.hutangLamaJumlah = 30000;
    return sale;
}

// The tables as a reader sees them, for two runs of one operation: row ids are
// replaced by their rank in the table (MariaDB does not give back the ids a
// rolled-back insert took), also where a text names a sale, and the times of
// "now" are masked.
QByteArray comparable(Database &db)
{
    // Columns that hold the id of a row in another table. A column missing here is hashed with its
    // raw number, which can differ between the two shops after rolled-back inserts, so a new
    // reference in one of the money tables needs an entry. The table it points to must be in
    // moneyTables() as well, or there are no ranks to look up.
    static const QHash<QString, QString> refersTo {
        { QStringLiteral("id_penjualan"), QStringLiteral("penjualan") },
        { QStringLiteral("id_penjualan_bayar"), QStringLiteral("penjualan") },
        { QStringLiteral("id_transaksi"), QStringLiteral("penjualan") },
        { QStringLiteral("id_penjualan_detail"), QStringLiteral("penjualan_detail") },
        { QStringLiteral("id_kas_sesi"), QStringLiteral("kas_sesi") },
        { QStringLiteral("id_produk"), QStringLiteral("produk") },
        { QStringLiteral("id_konsumen"), QStringLiteral("konsumen") },
    };
    // Table name, then row id, then position counted from 1. Ids 1, 2 and 5 get ranks 1, 2 and 3,
    // so row 5 hashes as "#3", just as it would in a shop where the same row got id 3. All tables
    // are ranked before any is hashed, because a row may point to a table that comes later in the
    // list.
    QHash<QString, QHash<qint64, qint64>> rank;
    for (const QString &t : moneyTables()) {
        qint64 r = 0;
        for (const Row &row : db.query(QStringLiteral("SELECT id FROM ") + t + QStringLiteral(" ORDER BY id")))
            rank[t].insert(row.value(QStringLiteral("id")).toLongLong(), ++r);
    }
    const QDateTime now = QDateTime::currentDateTime();
    auto text = [&](const QString &column, const QVariant &v, const QString &table) -> QByteArray {
        // A marker of its own keeps a NULL from hashing like an empty text or like the plain word
        // NULL.
        if (v.isNull())
            return QByteArrayLiteral("\x01NULL");
        const QString owner = column == QLatin1String("id") ? table : refersTo.value(column);
        if (!owner.isEmpty()) {
            const QHash<qint64, qint64> &ranks = rank[owner];
            const auto it = ranks.constFind(v.toLongLong());
            // An id with no matching row falls through and is hashed as it stands, so a dangling
            // reference is not hidden behind a rank.
            if (it != ranks.cend())
                return QByteArray("#" + QByteArray::number(*it));
        }
        QString s = v.toString();
        // Texts name a sale by its id ("Penjualan #5"); an extension's number
        // also carries the time it was made ("EXT-4-239662").
        static const QRegularExpression saleRef(QStringLiteral("(#|EXT-)(\\d+)(-\\d+)?"));
        QString masked;
        qsizetype from = 0;
        // With sale 5 ranked fourth, "Penjualan #5" becomes "Penjualan #sale4" and "EXT-5-239662"
        // becomes "EXT-sale4-<time>". A number that names no stored sale is negated, so #9 turns
        // into "#sale-9" and cannot pass for a rank. The text between matches is copied over, and
        // the tail after the last one is added below.
        for (auto m = saleRef.globalMatch(s); m.hasNext();) {
            const QRegularExpressionMatch hit = m.next();
            const qint64 id = hit.captured(2).toLongLong();
            masked += s.mid(from, hit.capturedStart() - from) + hit.captured(1) + QStringLiteral("sale")
                + QString::number(rank[QStringLiteral("penjualan")].value(id, -id))
                + (hit.captured(3).isEmpty() ? QString() : QStringLiteral("-<time>"));
            from = hit.capturedEnd();
        }
        s = masked + s.mid(from);
        // Nineteen characters cover a date and time down to the second, so fractions of a second
        // are cut off before parsing.
        QDateTime at = QDateTime::fromString(s.left(19), Qt::ISODate);
        if (!at.isValid())
            at = QDateTime(QDate::fromString(s, Qt::ISODate), QTime(12, 0));
        // Times within a day of the clock, either way, count as "now", since the two shops are
        // never seeded at quite the same moment. Other dates, such as the planned return of the
        // rental, are compared as written, but only while the real clock is more than a day away
        // from them.
        if (at.isValid() && qAbs(at.secsTo(now)) < 24 * 3600)
            return QByteArrayLiteral("<now>");
        return s.toUtf8();
    };
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &t : moneyTables()) {
        const Rows rows = db.query(QStringLiteral("SELECT * FROM ") + t + QStringLiteral(" ORDER BY id"));
        // The table name and row count go in first, so rows of one table cannot be taken for rows
        // of the next.
        hash.addData(QByteArray(t.toUtf8() + QByteArray::number(rows.size())));
        for (const Row &r : rows) {
            for (auto it = r.cbegin(); it != r.cend(); ++it)
                hash.addData(QByteArray(it.key().toUtf8() + '=' + text(it.key(), it.value(), t) + ';'));
        }
    }
    return hash.result().toHex();
}

// Members are destroyed in reverse order, so both repositories go before the database they work
// on. Keep db first.
struct Till {
    zt::EngineHandle db;
    std::unique_ptr<SqlTransaksiRepository> repo;
    std::unique_ptr<BaseKasSesiRepository> shifts;
    World world;
};

} // namespace

// QtTest needs the type registered to carry it in a data column, and the macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Operation)

class TstSalesFaults : public zt::TestCase {
    Q_OBJECT

private slots:
    // Each operation becomes one row per engine, tagged like "sqlite instalment". A new operation
    // must change rows that digest() covers, run at least two statements and let its DbError
    // escape, or the checks at the end of the test reject it.
    void everyStatementFailureLeavesTablesAsBefore_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<Operation>("operation");
        const QList<QPair<const char *, Operation>> ops {
            { "whole sale finishing a held bill",
                [](auto &repo, auto &, const World &w) {
                    SaleToSave s = newSale(w, w.openBill);
                    repo.simpanPenjualanLengkap(s);
                } },
            { "held bill stored again",
                [](auto &repo, auto &, const World &w) {
                    SaleToSave s = newSale(w, w.openBill);
                    s.header.insert(QStringLiteral("status"), QStringLiteral("pending"));
                    s.splitPayments.clear();
                    repo.simpanOpenBillLengkap(s);
                } },
            { "sale header and lines",
                [](auto &repo, auto &, const World &w) {
                    SaleToSave s = newSale(w, std::nullopt);
                    repo.simpanPenjualan(s.header, s.lines);
                } },
            { "split parts",
                [](auto &repo, auto &, const World &w) {
                    repo.simpanSplitPayment(w.paidSale, newSale(w, {}).splitPayments);
                } },
            { "stock-out",
                [](auto &repo, auto &, const World &w) {
                    repo.reduceStockFromSale(w.paidSale, QStringLiteral("X"), newSale(w, {}).lines);
                } },
            { "cancel held bill", [](auto &repo, auto &, const World &w) { repo.batalOpenBill(w.openBill); } },
            { "instalment",
                [](auto &repo, auto &, const World &w) {
                    repo.bayarCicilan(w.creditSale, QStringLiteral("QRIS"), 10000);
                } },
            { "old debt",
                [](auto &repo, auto &, const World &) {
                    // The amount equals what the seed leaves open under this number on the credit
                    // sale and the rental: 60000 + 30000 = 90000.
                    repo.bayarHutangLama(QStringLiteral("0811"), QStringLiteral("Kas"), 90000);
                } },
            { "delete sale", [](auto &repo, auto &, const World &w) { QVERIFY(repo.deletePenjualan(w.paidSale)); } },
            { "delete rental", [](auto &repo, auto &, const World &w) { QVERIFY(repo.deletePenjualan(w.rental)); } },
            { "rental extension",
                [](auto &repo, auto &, const World &w) {
                    // The sums balance: 60000 + 5000 is charged, and 35000 in cash plus 30000 from
                    // savings pays it. The savings part stays below the seeded balance of 50000,
                    // and three days lead from 10 to 13 January.
                    PerpanjangSewaInput in;
                    in.idPenjualan = w.rental;
                    in.waktuKembaliBaru = QDateTime(QDate(2026, 1, 13), QTime(10, 0));
                    in.biayaPerpanjangan = 60000;
                    in.tambahanDurasi = 3;
                    in.satuanDurasi = QStringLiteral("Hari");
                    in.biayaTambahan = 5000;
                    in.bayarTunai = 35000;
                    in.bayarTabungan = 30000;
                    in.jenisKas = QStringLiteral("Kas");
                    repo.perpanjangSewa(in);
                } },
            { "rental return",
                [](auto &repo, auto &, const World &w) {
                    PengembalianSewaInput in;
                    in.idPenjualan = w.rental;
                    in.bayar = 30000;
                    in.denda = 50000;
                    in.biayaTambahan = 20000;
                    in.jenisKas = QStringLiteral("Kas");
                    in.catatan = QStringLiteral("lecet");
                    repo.prosesPengembalianSewa(in);
                } },
            { "stock repair", [](auto &repo, auto &, const World &) { QVERIFY(repo.syncMissingStock() > 0); } },
            { "default cash type",
                [](auto &repo, auto &, const World &) {
                    for (const Row &k : repo.getJenisKasList(false)) {
                        if (k.value(QStringLiteral("nama")) == QStringLiteral("QRIS"))
                            repo.setDefaultJenisKasById(k.value(QStringLiteral("id")).toLongLong());
                    }
                } },
            { "open shift",
                [](auto &, auto &shifts, const World &w) {
                    // The first cashier's shift is open; the relief opens their own.
                    KasSesi s;
                    s.userId = w.relief;
                    s.waktuBuka = IsoDate::now();
                    s.createdAt = s.waktuBuka;
                    KasSesiPembayaran a;
                    a.jenisKas = QStringLiteral("Kas");
                    KasSesiPembayaran b;
                    b.jenisKas = QStringLiteral("QRIS");
                    shifts.openSession(s, { a, b });
                } },
            { "close shift",
                [](auto &, auto &shifts, const World &w) {
                    // The figures the close page shows: each float and what moved.
                    const KasSesi open = *shifts.getSessionById(w.shift);
                    // The two reads before the close belong to the operation, so they are failed
                    // in turn like the writes.
                    const QVariantMap moved = shifts.calculateExpectedBalances(w.shift, open.waktuBuka);
                    QList<KasSesiPembayaran> figures;
                    for (const QString &kas : { QStringLiteral("Kas"), QStringLiteral("QRIS") }) {
                        KasSesiPembayaran f;
                        f.jenisKas = kas;
                        f.saldoAkhirAktual = kas == QLatin1String("Kas") ? 5 : 7;
                        f.saldoAkhirSistem = moved.value(kas).toDouble();
                        // Adds the opening float of the same cash type to what moved, so Kas
                        // starts from its 100000 and QRIS from its own float.
                        for (const KasSesiPembayaran &p : *open.pembayaran)
                            f.saldoAkhirSistem += p.jenisKas == kas ? p.saldoAwal : 0;
                        figures << f;
                    }
                    // Cash types that moved without being part of the opened shift are passed on
                    // too, with a system figure and no counted amount.
                    for (auto it = moved.cbegin(); it != moved.cend(); ++it) {
                        if (it.key() == QLatin1String("Kas") || it.key() == QLatin1String("QRIS"))
                            continue;
                        KasSesiPembayaran f;
                        f.jenisKas = it.key();
                        f.saldoAkhirSistem = it.value().toDouble();
                        figures << f;
                    }
                    shifts.closeSession(w.shift, figures, QStringLiteral("tutup"), IsoDate::now());
                } },
        };
        for (const char *e : { "sqlite", "mysql" }) {
            for (const auto &op : ops)
                QTest::addRow("%s %s", e, op.first) << QString::fromLatin1(e) << op.second;
        }
    }
    void everyStatementFailureLeavesTablesAsBefore()
    {
        QFETCH(QString, engine);
        QFETCH(Operation, operation);
        // The tag must match the name given in the data function, "sqlite stock repair" for
        // example. If that row is renamed without this line, the movements are not deleted and the
        // repair finds nothing missing.
        const bool repair = QTest::currentDataTag() == QByteArray(engine.toLatin1() + " stock repair");
        // Two shops seeded alike: one runs the operation once without faults,
        // the other fails it at every statement in turn and then runs it whole.
        auto seeded = [&](zt::EngineHandle db) {
            Till till;
            till.db = std::move(db);
            till.repo = repoFor(engine, *till.db);
            // The source captures the Database itself and not the Till, because the Till is handed
            // out of this lambda while the Database stays at its address.
            Database *raw = till.db.get();
            DatabaseSource source = [raw]() -> Database & { return *raw; };
            if (engine == QLatin1String("mysql"))
                till.shifts = std::make_unique<MysqlKasSesiRepository>(source);
            else
                till.shifts = std::make_unique<SqliteKasSesiRepository>(KasSesiDao(source));
            till.world = seedWorld(*till.db, *till.repo, *till.shifts);
            if (repair)
                till.db->exec(QStringLiteral("DELETE FROM inventory")); // sales stored without their movements
            return till;
        };
        auto referenceDb = ZT_OPEN_ENGINE(engine);
        auto faultyDb = ZT_OPEN_ENGINE(engine);
        Till reference = seeded(std::move(referenceDb));
        Till faulty = seeded(std::move(faultyDb));
        // The final comparison means something only if both shops start out equal, so a seeding
        // difference is caught here first.
        QCOMPARE(comparable(*faulty.db), comparable(*reference.db));
        operation(*reference.repo, *reference.shifts, reference.world);
        const QByteArray expected = comparable(*reference.db);

        Database &db = *faulty.db;
        const QByteArray before = digest(db);
        int n = 1;
        // An operation of five statements fails at n = 1 to 5, and each time must throw and leave
        // the digest alone. At n = 6 the fault is never reached, the operation completes and the
        // loop ends. The limit of 500 stops an operation that would never get through.
        for (;; ++n) {
            QVERIFY2(n < 500, "the operation never completed");
            const qint64 start = db.statementCount();
            db.failStatementForTests(n);
            std::optional<QString> error;
            try {
                operation(*faulty.repo, *faulty.shifts, faulty.world);
            } catch (const DbError &e) {
                error = e.message();
            }
            // The fault is disarmed and the count read before digest() runs, as its own queries
            // could otherwise be failed or be counted as part of the operation.
            db.failStatementForTests(0);
            // The hook counts the statement it fails, so this tells whether it fired.
            const bool injected = db.statementCount() - start >= n;
            QCOMPARE(db.transactionDepth(), 0);
            if (!injected) {
                QVERIFY2(!error,
                    qPrintable(QStringLiteral("failed with no fault injected: %1").arg(error.value_or(QString()))));
                break;
            }
            QVERIFY2(error,
                qPrintable(QStringLiteral("the fault at statement %1 was swallowed and the operation went on").arg(n)));
            // The error must be the injected one. A different message would mean that the
            // operation stumbled over something else, such as leftovers of an earlier round or a
            // failing rollback.
            QVERIFY2(error.value_or(QString()).startsWith(QStringLiteral("Kegagalan uji pada perintah")),
                qPrintable(QStringLiteral("statement %1 failed with another error: %2")
                               .arg(n)
                               .arg(error.value_or(QString()))));
            QVERIFY2(
                digest(db) == before, qPrintable(QStringLiteral("changed after a failure at statement %1").arg(n)));
        }
        // It did fail at every statement before the last, and then did the
        // same work as the run that never failed.
        QVERIFY(n > 2);
        // Guards against an operation that completes without writing, for which all the checks
        // after a failure would hold trivially.
        QVERIFY(digest(db) != before);
        // Compared through ranks and not with digest(), since the failed rounds may have used up
        // ids in this shop that the reference still had free.
        QCOMPARE(comparable(db), expected);
    }
};

ZORVO_TEST(TstSalesFaults)
#include "tst_sales_faults.moc"
