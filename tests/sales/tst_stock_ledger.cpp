/*
 * Checks on both engines that stock returns exactly as a sale took it and that a shift's close is
 * stored once. The stock tests save a sale or a held bill through the repository, change something
 * that could mislead the undo, and then delete or cancel and compare the product's stock. The
 * shift test works on its own repository and closes the same shift twice. All set-up goes through
 * one database handle per data row, which the repositories reach by reference.
 */
#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/write_key.h"
#include "repositories/mysql/mysql_kas_sesi_repository.h"
#include "repositories/mysql/mysql_retur_repository.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_retur_repository.h"

#include <QTest>

using namespace sales;

// Stock put back by a deletion or a cancelled held bill follows the stock
// ledger of that sale alone; closing a shift writes one row per cash type.
class TstStockLedger : public zt::TestCase {
    Q_OBJECT

private:
    // The repository keeps a source that refers to the caller's database, so db has to outlive it.
    // The call below uses it as a temporary within one statement.
    static std::unique_ptr<BaseReturRepository> returFor(const QString &engine, Database &db)
    {
        DatabaseSource source = [&db]() -> Database & { return db; };
        if (engine == QStringLiteral("mysql"))
            return std::make_unique<MysqlReturRepository>(source);
        return std::make_unique<SqliteReturRepository>(source);
    }

private slots:
    // Sale ids and return ids are counted apart, so sale 1 and return 1 meet.
    void deletingASaleIgnoresAReturnWithTheSameId_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void deletingASaleIgnoresAReturnWithTheSameId()
    {
        // Stock runs 10, then 8 after selling 2, then 11 after a return of 3. Deleting the sale
        // must add back its own 2 and give 13, with the return's 3 left as they are.
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 a = addProduct(*db, QStringLiteral("A"), 10, true);
        SaleToSave s;
        s.header = saleHeader(QStringLiteral("0811/budi/00001"), 20, 20);
        s.lines = { saleLine(a, QStringLiteral("A"), 2, 10) };
        const qint64 id = repo->simpanPenjualanLengkap(s).id;
        QCOMPARE(stockOf(*db, a), 8.0);
        // The return names no invoice, so nothing but the equal id number connects it with the
        // sale.
        returFor(engine, *db)
            ->insertReturTransaction(
                { { { QStringLiteral("id_produk"), a }, { QStringLiteral("nama_produk"), QStringLiteral("A") },
                    { QStringLiteral("qty"), 3.0 } } },
                { { QStringLiteral("jenis"), QStringLiteral("JUAL") },
                    { QStringLiteral("no_retur"), QStringLiteral("RJ-1") },
                    { QStringLiteral("tanggal"), QStringLiteral("2026-01-01") } });
        QCOMPARE(stockOf(*db, a), 11.0);
        // Guards the premise: without equal ids the deletion below would pass even if it matched
        // ledger rows by id alone.
        QCOMPARE(db->scalar(QStringLiteral("SELECT MAX(id) FROM retur")).toLongLong(), id);
        repo->deletePenjualan(id);
        QCOMPARE(stockOf(*db, a), 13.0);
    }

    void cancellingAHeldBillPutsBackWhatItTook_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void cancellingAHeldBillPutsBackWhatItTook()
    {
        // The bill takes 2 of 5 and leaves 3. Tracking is then switched off, and the cancellation
        // still has to bring back 5, so it must go by what was taken and not by the product's
        // present setting.
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 a = addProduct(*db, QStringLiteral("A"), 5, true);
        SaleToSave bill;
        bill.header = saleHeader(QStringLiteral("0811/budi/00001"), 20, 0);
        // Replaces or adds the status in the header, as a held bill is a sale that is still
        // pending.
        bill.header.insert(QStringLiteral("status"), QStringLiteral("pending"));
        bill.lines = { saleLine(a, QStringLiteral("A"), 2, 10) };
        const qint64 id = repo->simpanOpenBillLengkap(bill).id;
        QCOMPARE(stockOf(*db, a), 3.0);
        // The shop stops tracking the product's stock while the bill is held.
        db->exec(QStringLiteral("UPDATE produk SET use_stock = 0 WHERE id = ?"), { a });
        repo->batalOpenBill(id);
        QCOMPARE(stockOf(*db, a), 5.0);
        // The stock must come back through a ledger entry that names the cancellation, not by a
        // bare change of the stock number.
        QCOMPARE(db->scalar(QStringLiteral("SELECT referensi FROM inventory WHERE jenis = 'IN'")).toString(),
            QStringLiteral("Batal Open Bill"));
    }

    void closingAShiftWritesOneRowPerCashType_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void closingAShiftWritesOneRowPerCashType()
    {
        // Opens a shift with two cash types, closes it, and closes it again an hour later by the
        // given times. The first close has to stand unchanged.
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        DatabaseSource source = [&]() -> Database & { return *db; };
        std::unique_ptr<BaseKasSesiRepository> shifts;
        if (engine == QStringLiteral("mysql"))
            shifts = std::make_unique<MysqlKasSesiRepository>(source);
        else
            shifts = std::make_unique<SqliteKasSesiRepository>(KasSesiDao(source));
        KasSesi k;
        // No one is signed in through AuthService here, so the shift gets its owner from a user
        // row made for the test.
        k.userId = addUser(*db);
        k.waktuBuka = QStringLiteral("2026-03-01T08:00:00.000");
        k.createdAt = k.waktuBuka;
        KasSesiPembayaran kas;
        kas.jenisKas = QStringLiteral("Kas");
        kas.saldoAwal = 100000;
        KasSesiPembayaran qris; // no float and no movement: the update changes no value
        qris.jenisKas = QStringLiteral("QRIS");
        const qint64 id = shifts->openSession(k, { kas, qris });
        kas.saldoAkhirSistem = 100000;
        kas.saldoAkhirAktual = 100000;
        // The QRIS row already holds the values being written. MySQL by default counts only
        // changed rows as affected, so a zero count does not show that the row is missing, and
        // inserting on that ground would leave three rows.
        shifts->closeSession(id, { kas, qris }, QStringLiteral("x"), QStringLiteral("2026-03-01T16:00:00.000"));
        QCOMPARE(count(*db, QStringLiteral("kas_sesi_pembayaran")), 2);
        // A second close (a second press) is refused as done and writes nothing.
        bool refused = false;
        try {
            shifts->closeSession(id, { kas, qris }, QStringLiteral("x"), QStringLiteral("2026-03-01T17:00:00.000"));
        } catch (const AlreadyStored &) {
            // Only this exception counts as the expected refusal; one of another type leaves the
            // test function and fails it.
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(count(*db, QStringLiteral("kas_sesi_pembayaran")), 2);
        // Still 16:00, so the second attempt at 17:00 did not overwrite the closing time.
        QCOMPARE(db->scalar(QStringLiteral("SELECT waktu_tutup FROM kas_sesi WHERE id = ?"), { id }).toString(),
            QStringLiteral("2026-03-01T16:00:00.000"));
    }
};

ZORVO_TEST(TstStockLedger)
#include "tst_stock_ledger.moc"
