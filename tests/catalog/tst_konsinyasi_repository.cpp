/*
 * Runs the consignment repository against SQLite and MySQL: it records sales of goods that belong
 * to a supplier, pays the supplier for them and reports on them. A test opens a database for its
 * engine, fills it through addShop and ct::addSale, then checks the rows the repository returns or
 * the tables it wrote. Payouts depend on an earlier read: getBarangKonsinyasiLaku lists the unpaid
 * lines, lineIds takes their ids, and setorKonsinyasi settles those ids so that the next read no
 * longer lists them. Several checks count or read a whole table without a filter, so they rely on
 * starting with empty tables.
 */
#include "catalog_support.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "repositories/mysql/mysql_konsinyasi_repository.h"
#include "repositories/sqlite/sqlite_konsinyasi_repository.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// The engine text selects the concrete class, and tests see only the base type. Callers declare
// the database before the repository, so the repository is destroyed first.
std::unique_ptr<BaseKonsinyasiRepository> konsinyasiRepo(const QString &engine, Database &db)
{
    return ct::repository<BaseKonsinyasiRepository, SqliteKonsinyasiRepository, MysqlKonsinyasiRepository>(engine, db);
}

// What a payout writes to: its header, its detail rows, the paid mark on the sale lines and the
// expense. Both rollback checks compare just these tables, so a partial write to a table missing
// from this list would go unnoticed.
const QStringList kPayoutTables { QStringLiteral("konsinyasi_setoran"), QStringLiteral("konsinyasi_setoran_detail"),
    QStringLiteral("penjualan_detail"), QStringLiteral("biaya") };

struct Shop {
    qint64 pemasok = 0;
    // Has no products, so its list of unpaid lines must stay empty whatever is sold.
    qint64 other = 0;
    qint64 titip = 0; // consignment product of `pemasok`
    qint64 biasa = 0; // own product
};

// Suppliers go in before the products because the consignment product stores its supplier's id.
Shop addShop(Database &db)
{
    Shop s;
    s.pemasok = db.insert(QStringLiteral("pemasok"),
        { { QStringLiteral("nama"), QStringLiteral("Bu Tini") },
            { QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00") } });
    s.other = db.insert(QStringLiteral("pemasok"),
        { { QStringLiteral("nama"), QStringLiteral("Pak Joko") },
            { QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00") } });
    // The cost of 3000 is what the tests expect to see for a sale line that carries no cost of its
    // own.
    s.titip = ct::addProduk(db,
        { { QStringLiteral("nama"), QStringLiteral("Kue Titip") }, { QStringLiteral("is_konsinyasi"), 1 },
            { QStringLiteral("id_pemasok"), s.pemasok }, { QStringLiteral("harga_modal"), 3000.0 } });
    s.biasa = ct::addProduk(db, { { QStringLiteral("nama"), QStringLiteral("Roti") } });
    return s;
}

// A `modal` of 0 means the line has no cost of its own, and reads then fall back to the product's.
// The name is the same for whichever product is passed, so tests tell lines apart by invoice
// number instead.
Row saleLine(qint64 produk, double harga, double jumlah, int konsinyasi, double modal = 0)
{
    return { { QStringLiteral("id_produk"), produk }, { QStringLiteral("nama_produk"), QStringLiteral("Kue Titip") },
        { QStringLiteral("harga"), harga }, { QStringLiteral("jumlah"), jumlah },
        { QStringLiteral("subtotal"), harga * jumlah }, { QStringLiteral("is_konsinyasi"), konsinyasi },
        { QStringLiteral("harga_modal"), modal } };
}

// Sales count as completed unless a test says otherwise, since a sale with another status such as
// "pending" must not reach the unpaid list.
Row saleAt(const char *faktur, const char *tanggal, const char *status = "completed")
{
    return { { QStringLiteral("no_faktur"), QString::fromLatin1(faktur) },
        { QStringLiteral("tanggal"), QString::fromLatin1(tanggal) },
        { QStringLiteral("status"), QString::fromLatin1(status) } };
}

// Takes the ids of the sale lines, not of the sales: one sale with two lines gives two ids.
QList<qint64> lineIds(const Rows &rows)
{
    QList<qint64> ids;
    for (const Row &r : rows)
        ids.append(r.value(QStringLiteral("id_penjualan_detail")).toLongLong());
    return ids;
}

} // namespace

class TstKonsinyasiRepository : public zt::TestCase {
    Q_OBJECT

private slots:
    void unpaidLinesOfCompletedSales_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Six sales are stored and two must come back. The other four are each left out for a
    // different reason: sale not completed, line unmarked, product of no supplier, line already
    // paid.
    void unpaidLinesOfCompletedSales()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = konsinyasiRepo(engine, *db);
        const Shop s = addShop(*db);
        // F2 is stored before F1 although it is the later sale, so finding F1 first below proves
        // the list is ordered by date and not by insertion.
        ct::addSale(*db, saleAt("F2", "2026-12-02T09:00:00"), { saleLine(s.titip, 5000, 2, 1) });
        ct::addSale(*db, saleAt("F1", "2026-12-01T09:00:00"), { saleLine(s.titip, 5000, 1, 1, 3500) });
        ct::addSale(
            *db, saleAt("F3", "2026-12-03T09:00:00", "pending"), { saleLine(s.titip, 5000, 4, 1) }); // held bill
        ct::addSale(*db, saleAt("F4", "2026-12-04T09:00:00"), { saleLine(s.titip, 5000, 1, 0) }); // line unmarked
        ct::addSale(*db, saleAt("F5", "2026-12-05T09:00:00"), { saleLine(s.biasa, 5000, 1, 1) }); // no supplier
        Row paid = saleLine(s.titip, 5000, 1, 1);
        // This mark alone sets the line apart from one that is still owed.
        paid.insert(QStringLiteral("status_setor_konsinyasi"), 1);
        ct::addSale(*db, saleAt("F6", "2026-12-06T09:00:00"), { paid });

        const Rows rows = repo->getBarangKonsinyasiLaku(s.pemasok);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(QStringLiteral("no_faktur")).toString(), QStringLiteral("F1"));
        QCOMPARE(rows.at(0).value(QStringLiteral("harga_modal")).toDouble(), 3500.0); // the line's own cost
        QCOMPARE(rows.at(1).value(QStringLiteral("harga_modal")).toDouble(), 3000.0); // the product's
        QCOMPARE(
            rows.at(1).value(QStringLiteral("tanggal_penjualan")).toString(), QStringLiteral("2026-12-02T09:00:00"));
        QCOMPARE(rows.at(1).value(QStringLiteral("jumlah")).toDouble(), 2.0);
        QVERIFY(repo->getBarangKonsinyasiLaku(s.other).isEmpty());
    }

    // The expected expense text has three forms: supplier with the note in brackets, supplier
    // alone, and the plain word "Pemasok" when the supplier id matches no row.
    void payout_data()
    {
        zt::addEngineColumn();
        QTest::addColumn<QString>("catatan");
        QTest::addColumn<bool>("knownSupplier");
        QTest::addColumn<QString>("deskripsi");
        for (const char *engine : { "sqlite", "mysql" }) {
            const QString e = QString::fromLatin1(engine);
            QTest::newRow(QByteArray(QByteArray(engine) + " with note").constData())
                << e << QStringLiteral("minggu 1") << true << QStringLiteral("Setoran Konsinyasi - Bu Tini (minggu 1)");
            QTest::newRow(QByteArray(QByteArray(engine) + " without note").constData())
                << e << QString() << true << QStringLiteral("Setoran Konsinyasi - Bu Tini");
            if (e == QLatin1String("sqlite")) // the server refuses a payout to no supplier
                QTest::newRow("sqlite unknown supplier")
                    << e << QString() << false << QStringLiteral("Setoran Konsinyasi - Pemasok");
        }
    }
    void payout()
    {
        QFETCH(QString, engine);
        QFETCH(QString, catatan);
        QFETCH(bool, knownSupplier);
        QFETCH(QString, deskripsi);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = konsinyasiRepo(engine, *db);
        const Shop s = addShop(*db);
        ct::addSale(
            *db, saleAt("F1", "2026-12-01T09:00:00"), { saleLine(s.titip, 5000, 1, 1), saleLine(s.titip, 5000, 2, 1) });
        // The ids must be read before the payout, because a paid line drops out of this list.
        const QList<qint64> ids = lineIds(repo->getBarangKonsinyasiLaku(s.pemasok));
        QCOMPARE(ids.size(), 2);

        // No supplier has id 999 here. The lines still belong to Bu Tini and must still end up
        // paid, which shows that lines are settled by their ids and not by the supplier passed
        // along.
        const qint64 pemasok = knownSupplier ? s.pemasok : 999;
        qint64 id = 0;
        // The payout runs inside the fault helper, and an empty text means it found nothing wrong.
        // The checks after it expect exactly one payout to remain, with `id` pointing at it.
        const QString error = ct::faultAtEveryStatement(*db, kPayoutTables, [&] {
            // The total fits the two lines: 1 + 2 pieces at the product's cost of 3000 make 9000.
            id = repo->setorKonsinyasi({ .idPemasok = pemasok,
                .idPenjualanDetails = ids,
                .totalSetoran = 9000,
                .catatan = catatan,
                .jenisKas = QStringLiteral("Kas"),
                .createdBy = 0 });
        });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(id > 0);
        QVERIFY(repo->getBarangKonsinyasiLaku(s.pemasok).isEmpty());
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT COUNT(*) FROM konsinyasi_setoran_detail WHERE id_setoran = ?"), { id })
                .toLongLong(),
            2);

        const Row header = *db->queryOne(QStringLiteral("SELECT * FROM konsinyasi_setoran WHERE id = ?"), { id });
        QCOMPARE(header.value(QStringLiteral("total_setoran")).toDouble(), 9000.0);
        const QString tanggal = header.value(QStringLiteral("tanggal")).toString();
        // Read without a condition, which works only while the payout's expense is the single row
        // in the table.
        const Row biaya = *db->queryOne(QStringLiteral("SELECT * FROM biaya"));
        QCOMPARE(biaya.value(QStringLiteral("deskripsi")).toString(), deskripsi);
        QCOMPARE(biaya.value(QStringLiteral("kategori")).toString(), QStringLiteral("Setoran Konsinyasi"));
        QCOMPARE(biaya.value(QStringLiteral("nominal")).toDouble(), 9000.0);
        QCOMPARE(biaya.value(QStringLiteral("jenis_kas")).toString(), QStringLiteral("Kas"));
        const QString date = biaya.value(QStringLiteral("tanggal")).toString();
        // The expense keeps the bare date while the header also keeps the time, so the header's
        // text must begin with the expense's date.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$")).match(date).hasMatch(), qPrintable(date));
        QVERIFY(tanggal.startsWith(date));
        // Local payouts carry ISO-8601 text, server ones the server's clock form.
        const QString pattern = engine == QLatin1String("mysql")
            ? QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$")
            : QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}");
        // The MySQL pattern ends right after the seconds. The SQLite one is left open at the end,
        // so a fraction or a zone after the seconds would also pass.
        QVERIFY2(QRegularExpression(pattern).match(tanggal).hasMatch(), qPrintable(tanggal));
    }

    void payoutWithoutLines_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // A payout with no line ids is still a payout: it stores a header and an expense but no detail
    // rows.
    void payoutWithoutLines()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = konsinyasiRepo(engine, *db);
        const Shop s = addShop(*db);
        repo->setorKonsinyasi({ .idPemasok = s.pemasok, .totalSetoran = 1000 });
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM konsinyasi_setoran")).toLongLong(), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM konsinyasi_setoran_detail")).toLongLong(), 0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM biaya")).toLongLong(), 1);
    }

    // On the server a payout whose expense cannot be stored is not stored at all.
    void serverPayoutFailingExpenseRollsBack()
    {
        const QString engine = QStringLiteral("mysql");
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = konsinyasiRepo(engine, *db);
        const Shop s = addShop(*db);
        ct::addSale(*db, saleAt("F1", "2026-12-01T09:00:00"), { saleLine(s.titip, 5000, 1, 1) });
        const QList<qint64> ids = lineIds(repo->getBarangKonsinyasiLaku(s.pemasok));
        // The expense text "Setoran Konsinyasi - Bu Tini" has 28 characters and no longer fits in
        // 10, so the payout fails at the expense.
        db->exec(QStringLiteral("ALTER TABLE biaya MODIFY deskripsi VARCHAR(10)"));
        // Without strict mode MySQL would shorten the text with a warning and the payout would
        // succeed. The setting holds for this session only, so it has to be made on the connection
        // the repository uses.
        db->exec(QStringLiteral("SET SESSION sql_mode = 'STRICT_ALL_TABLES'"));
        // Taken after the column change, so that a difference can only come from the payout.
        const ct::Snapshot before = ct::snapshot(*db, kPayoutTables);
        QVERIFY_THROWS_EXCEPTION(DbError,
            repo->setorKonsinyasi({ .idPemasok = s.pemasok, .idPenjualanDetails = ids, .totalSetoran = 5000 }));
        QVERIFY(ct::snapshot(*db, kPayoutTables) == before);
        QCOMPARE(repo->getBarangKonsinyasiLaku(s.pemasok).size(), 1);
    }

    // An end given as a bare date covers that whole day, so F3 at 23:30 is included. With the time
    // 12:00 it is cut off, while F2 at 08:00 stays. Invoices are expected newest first.
    void report_data()
    {
        zt::addEngineColumn();
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("faktur");
        for (const char *engine : { "sqlite", "mysql" }) {
            const QString e = QString::fromLatin1(engine);
            QTest::newRow(QByteArray(QByteArray(engine) + " end is a date").constData())
                << e << QStringLiteral("2026-12-02") << ct::texts({ "F3", "F2", "F1" });
            QTest::newRow(QByteArray(QByteArray(engine) + " end with a time").constData())
                << e << QStringLiteral("2026-12-02T12:00:00") << ct::texts({ "F2", "F1" });
            QTest::newRow(QByteArray(QByteArray(engine) + " end before").constData())
                << e << QStringLiteral("2026-12-01") << ct::texts({ "F1" });
        }
    }
    void report()
    {
        QFETCH(QString, engine);
        QFETCH(QString, end);
        QFETCH(QStringList, faktur);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = konsinyasiRepo(engine, *db);
        const Shop s = addShop(*db);
        // Two pieces sold at 5000 with a cost of 3500 give the figures checked below: 10000 sold,
        // 7000 cost, 3000 profit.
        ct::addSale(*db, saleAt("F1", "2026-12-01T09:00:00"), { saleLine(s.titip, 5000, 2, 1, 3500) });
        ct::addSale(*db, saleAt("F2", "2026-12-02T08:00:00"),
            { saleLine(s.titip, 5000, 1, 0) }); // unmarked line of a consignment product
        ct::addSale(*db, saleAt("F3", "2026-12-02T23:30:00"), { saleLine(s.titip, 6000, 1, 1) });
        ct::addSale(*db, saleAt("F9", "2026-12-02T10:00:00"), { saleLine(s.biasa, 6000, 1, 0) }); // own goods
        const Rows rows = repo->getLaporanKonsinyasi(QStringLiteral("2026-12-01"), end);
        QStringList got;
        for (const Row &r : rows)
            got.append(r.value(QStringLiteral("no_faktur")).toString());
        QCOMPARE(got, faktur);
        // F1 is the oldest sale and so the last row. The list comparison above ends the test on a
        // mismatch, so there is at least one row here.
        const Row f1 = rows.last();
        QCOMPARE(f1.value(QStringLiteral("harga_jual")).toDouble(), 5000.0);
        QCOMPARE(f1.value(QStringLiteral("harga_modal")).toDouble(), 3500.0);
        QCOMPARE(f1.value(QStringLiteral("total_jual")).toDouble(), 10000.0);
        QCOMPARE(f1.value(QStringLiteral("total_modal")).toDouble(), 7000.0);
        QCOMPARE(f1.value(QStringLiteral("laba")).toDouble(), 3000.0);
        QCOMPARE(f1.value(QStringLiteral("nama_pemasok")).toString(), QStringLiteral("Bu Tini"));
        // The row before F1 is F2, whose line has no cost and must show the product's 3000.
        if (rows.size() > 1)
            QCOMPARE(rows.at(rows.size() - 2).value(QStringLiteral("harga_modal")).toDouble(), 3000.0);
    }
};

// The moc include has to follow because a class with Q_OBJECT that is defined in a .cpp file needs
// its generated code in the same translation unit.
ZORVO_TEST(TstKonsinyasiRepository)
#include "tst_konsinyasi_repository.moc"
