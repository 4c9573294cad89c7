#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "repositories/mysql/mysql_kas_sesi_repository.h"
#include "repositories/mysql/mysql_retur_repository.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_retur_repository.h"

#include <QTest>

using namespace sales;
using namespace Qt::StringLiterals;

// Stock put back by a deletion or a cancelled held bill follows the stock
// ledger of that sale alone; closing a shift writes one row per cash type.
class TstStockLedger : public zt::TestCase
{
    Q_OBJECT

private:

    static std::unique_ptr<BaseReturRepository> returFor(const QString &engine, Database &db)
    {
        DatabaseSource source = [&db]() -> Database & { return db; };
        if (engine == u"mysql"_s)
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
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 a = addProduct(*db, u"A"_s, 10, true);
        SaleToSave s;
        s.header = saleHeader(u"0811/budi/00001"_s, 20, 20);
        s.lines = {saleLine(a, u"A"_s, 2, 10)};
        const qint64 id = repo->simpanPenjualanLengkap(s).id;
        QCOMPARE(stockOf(*db, a), 8.0);
        returFor(engine, *db)->insertReturTransaction(
            {{{u"id_produk"_s, a}, {u"nama_produk"_s, u"A"_s}, {u"qty"_s, 3.0}}},
            {{u"jenis"_s, u"JUAL"_s}, {u"no_retur"_s, u"RJ-1"_s}, {u"tanggal"_s, u"2026-01-01"_s}});
        QCOMPARE(stockOf(*db, a), 11.0);
        QCOMPARE(db->scalar(u"SELECT MAX(id) FROM retur"_s).toLongLong(), id);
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
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 a = addProduct(*db, u"A"_s, 5, true);
        SaleToSave bill;
        bill.header = saleHeader(u"0811/budi/00001"_s, 20, 0);
        bill.header.insert(u"status"_s, u"pending"_s);
        bill.lines = {saleLine(a, u"A"_s, 2, 10)};
        const qint64 id = repo->simpanOpenBillLengkap(bill).id;
        QCOMPARE(stockOf(*db, a), 3.0);
        // The shop stops tracking the product's stock while the bill is held.
        db->exec(u"UPDATE produk SET use_stock = 0 WHERE id = ?"_s, {a});
        repo->batalOpenBill(id);
        QCOMPARE(stockOf(*db, a), 5.0);
        QCOMPARE(db->scalar(u"SELECT referensi FROM inventory WHERE jenis = 'IN'"_s).toString(), u"Batal Open Bill"_s);
    }

    void closingAShiftWritesOneRowPerCashType_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void closingAShiftWritesOneRowPerCashType()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        DatabaseSource source = [&]() -> Database & { return *db; };
        std::unique_ptr<BaseKasSesiRepository> shifts;
        if (engine == u"mysql"_s)
            shifts = std::make_unique<MysqlKasSesiRepository>(source);
        else
            shifts = std::make_unique<SqliteKasSesiRepository>(KasSesiDao(source));
        KasSesi k;
        k.userId = addUser(*db);
        k.waktuBuka = u"2026-03-01T08:00:00.000"_s;
        k.createdAt = k.waktuBuka;
        KasSesiPembayaran kas;
        kas.jenisKas = u"Kas"_s;
        kas.saldoAwal = 100000;
        KasSesiPembayaran qris; // no float and no movement: the update changes no value
        qris.jenisKas = u"QRIS"_s;
        const qint64 id = shifts->openSession(k, {kas, qris});
        kas.saldoAkhirSistem = 100000;
        kas.saldoAkhirAktual = 100000;
        shifts->closeSession(id, {kas, qris}, u"x"_s, u"2026-03-01T16:00:00.000"_s);
        QCOMPARE(count(*db, u"kas_sesi_pembayaran"_s), 2);
        shifts->closeSession(id, {kas, qris}, u"x"_s, u"2026-03-01T16:00:00.000"_s);
        QCOMPARE(count(*db, u"kas_sesi_pembayaran"_s), 2);
    }
};

ZORVO_TEST(TstStockLedger)
#include "tst_stock_ledger.moc"
