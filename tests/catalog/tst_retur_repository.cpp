/*
 * Runs one set of tests against the return repositories of both engines: returns of sold goods
 * (JUAL), returns of purchased goods (BELI) and the searches behind them. Each test opens a
 * database for the engine in its data row, seeds products, sales and serials, then stores a return
 * built from a header and its lines. Results are read back through the repository and with plain
 * SQL, so stored columns are checked as well as query output. Stock, serial status, inventory
 * movements and the return's own rows must change together or not at all.
 */
#include "catalog_support.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "repositories/mysql/mysql_retur_repository.h"
#include "repositories/sqlite/sqlite_retur_repository.h"

#include <QTest>

namespace {

// Hands back the base type, so the same assertions run whichever engine's class was picked by
// name.
std::unique_ptr<BaseReturRepository> returRepo(const QString &engine, Database &db)
{
    return ct::repository<BaseReturRepository, SqliteReturRepository, MysqlReturRepository>(engine, db);
}

// The tables compared before and after a refused or interrupted return. A return adds rows to the
// first three and updates the last two, so a leftover in one of them shows up as a difference.
const QStringList kReturnTables { QStringLiteral("retur"), QStringLiteral("retur_detail"), QStringLiteral("inventory"),
    QStringLiteral("produk"), QStringLiteral("produk_imei") };

// Stores a serial directly, without going through a sale or a purchase. Leaving out idPenjualan
// gives a unit tied to no sale, which is how the purchase tests set up shelf stock.
void addImei(Database &db, qint64 produk, const char *imei, const char *status, QVariant idPenjualan = {})
{
    db.insert(QStringLiteral("produk_imei"),
        { { QStringLiteral("id_produk"), produk }, { QStringLiteral("imei"), QString::fromLatin1(imei) },
            { QStringLiteral("status"), QString::fromLatin1(status) },
            { QStringLiteral("created_at"), QStringLiteral("2026-12-01T00:00:00") },
            { QStringLiteral("id_penjualan"), idPenjualan } });
}

// Leaves out jenis_kas and created_at on purpose: the repository has to fill them in.
// total_nominal stays 0 whatever the lines add up to, so these tests say nothing about totals.
Row header(const char *jenis, const char *noRetur, QVariant asal)
{
    return { { QStringLiteral("jenis"), QString::fromLatin1(jenis) },
        { QStringLiteral("no_retur"), QString::fromLatin1(noRetur) }, { QStringLiteral("no_faktur_asal"), asal },
        { QStringLiteral("tanggal"), QStringLiteral("2026-12-10T10:00:00") }, { QStringLiteral("total_nominal"), 0.0 },
        { QStringLiteral("keterangan"), QStringLiteral("") } };
}

// The subtotal is derived from the other two figures, e.g. 3 x 1500000 = 4500000. The name is "HP"
// for whichever product id is passed.
Row line(qint64 produk, double qty, double harga, const QStringList &imeis = {})
{
    Row r { { QStringLiteral("id_produk"), produk }, { QStringLiteral("nama_produk"), QStringLiteral("HP") },
        { QStringLiteral("qty"), qty }, { QStringLiteral("harga_satuan"), harga },
        { QStringLiteral("subtotal"), qty * harga }, { QStringLiteral("alasan"), QStringLiteral("rusak") } };
    // Without serials the key is absent rather than an empty list; purchaseReturn expects NULL in
    // the stored imei_list for such a line.
    if (!imeis.isEmpty())
        r.insert(QStringLiteral("imei_list"), imeis);
    return r;
}

// Looks up by product and serial together, because the same serial text can exist on two products.
QString imeiStatus(Database &db, qint64 produk, const char *imei)
{
    return db
        .scalar(QStringLiteral("SELECT status FROM produk_imei WHERE id_produk = ? AND imei = ?"),
            { produk, QString::fromLatin1(imei) })
        .toString();
}

double stock(Database &db, qint64 produk)
{
    return ct::number(db, QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { produk });
}

// Ids of the rows made by addSoldPhones, so that tests need not assume particular id values.
struct Sold {
    qint64 hp = 0;
    qint64 other = 0; // another product that happens to carry a serial of the same text
    qint64 sale = 0;
};

// Seeds a sale of three serial-numbered phones. The stock of 5 is written as it stands and is not
// reduced by the sale, so a return of one unit is expected to give 6.
Sold addSoldPhones(Database &db)
{
    Sold s;
    s.hp = ct::addProduk(db,
        { { QStringLiteral("nama"), QStringLiteral("HP") }, { QStringLiteral("current_stock"), 5.0 },
            { QStringLiteral("use_serial_number"), 1 } });
    s.other = ct::addProduk(
        db, { { QStringLiteral("nama"), QStringLiteral("Tablet") }, { QStringLiteral("current_stock"), 1.0 } });
    // The uneven blanks around the commas matter: the sale's detail must give this text back
    // unchanged, while getSoldImeis must give clean serials.
    s.sale = ct::addSale(db, { { QStringLiteral("no_faktur"), QStringLiteral("INV-7") } },
        { { { QStringLiteral("id_produk"), s.hp }, { QStringLiteral("nama_produk"), QStringLiteral("HP") },
            { QStringLiteral("jumlah"), 3.0 }, { QStringLiteral("harga"), 2000000.0 },
            { QStringLiteral("serial_number"), QStringLiteral("A1, A2 ,A3") } } });
    for (const char *imei : { "A1", "A2", "A3" })
        addImei(db, s.hp, imei, "sold", s.sale);
    // Same text "A1", but on another product and under another sale id. A return that matched by
    // serial text alone would change this row too.
    addImei(db, s.other, "A1", "sold", 99);
    return s;
}

} // namespace

// Every test is a pair of slots: Qt Test calls the one ending in _data first and then runs the
// other once per row, here once per engine row. Rename both together, or the test loses its rows.
class TstReturRepository : public zt::TestCase {
    Q_OBJECT

private slots:
    void saleReturnWithSerials_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Follows one sale through two returns: the first is checked column by column, the second
    // shows how returns of the same line accumulate.
    void saleReturnWithSerials()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        // Declared after db and therefore destroyed before it, so the repository does not outlive
        // the connection it was built on.
        auto repo = returRepo(engine, *db);
        const Sold s = addSoldPhones(*db);
        QCOMPARE(repo->getSoldImeis(s.sale, s.hp), ct::texts({ "A1", "A2", "A3" }));

        // The lambda holds nothing but the return itself, and the checks below expect its effect
        // exactly once: one unit added to the stock and a single retur row.
        const QString error = ct::faultAtEveryStatement(*db, kReturnTables, [&] {
            repo->insertReturTransaction(
                { line(s.hp, 1, 2000000, { QStringLiteral("A1") }) }, header("JUAL", "RJ-1", QStringLiteral("INV-7")));
        });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // 5 seeded + 1 returned = 6.
        QCOMPARE(stock(*db, s.hp), 6.0);
        QCOMPARE(imeiStatus(*db, s.hp, "A1"), QStringLiteral("available"));
        // The link to the sale has to be cleared along with the status change, since the unit no
        // longer belongs to INV-7.
        QVERIFY(db->scalar(QStringLiteral("SELECT id_penjualan FROM produk_imei WHERE id_produk = ? AND imei = 'A1'"),
                      { s.hp })
                    .isNull());
        // The same serial text on another product is another item.
        QCOMPARE(imeiStatus(*db, s.other, "A1"), QStringLiteral("sold"));
        QCOMPARE(imeiStatus(*db, s.hp, "A2"), QStringLiteral("sold"));

        // Only RJ-1 is stored so far, so the queries on retur, retur_detail and inventory need no
        // WHERE. These checks have to stay ahead of the second return.
        const Row r = *db->queryOne(QStringLiteral("SELECT * FROM retur"));
        // The header named no cash type, so "Kas" is the repository's own default.
        QCOMPARE(r.value(QStringLiteral("jenis_kas")).toString(), QStringLiteral("Kas"));
        QVERIFY(r.value(QStringLiteral("created_at")).toString().contains(u'T'));
        QCOMPARE(db->scalar(QStringLiteral("SELECT imei_list FROM retur_detail")).toString(), QStringLiteral("A1"));
        const Row mv = *db->queryOne(QStringLiteral("SELECT * FROM inventory"));
        QCOMPARE(mv.value(QStringLiteral("jenis")).toString(), QStringLiteral("IN"));
        QCOMPARE(mv.value(QStringLiteral("referensi")).toString(), QStringLiteral("RETUR_JUAL"));
        QCOMPARE(mv.value(QStringLiteral("keterangan")).toString(), QStringLiteral("Retur JUAL: INV-7"));
        QCOMPARE(mv.value(QStringLiteral("no_faktur")).toString(), QStringLiteral("RJ-1"));
        // The movement points at the return's id, not at the id of the original sale.
        QCOMPARE(mv.value(QStringLiteral("id_transaksi")).toLongLong(), r.value(QStringLiteral("id")).toLongLong());
        // The cost the unit comes back at (the sale line kept none: the
        // product's cost), never the refund.
        QCOMPARE(mv.value(QStringLiteral("harga_modal")).toDouble(), 7000.0);

        // A second return of the same line: the quantities add up and the serial
        // already back is no longer offered.
        repo->insertReturTransaction(
            { line(s.hp, 1, 2000000, { QStringLiteral("A3") }) }, header("JUAL", "RJ-2", QStringLiteral("INV-7")));
        // A1 went back with RJ-1 and A3 with RJ-2, which leaves A2 of the three.
        QCOMPARE(repo->getSoldImeis(s.sale, s.hp), ct::texts({ "A2" }));
        const Rows detail = repo->getDetailFakturPenjualan(s.sale);
        QCOMPARE(detail.size(), 1);
        // 1 unit from RJ-1 + 1 from RJ-2.
        QCOMPARE(detail.first().value(QStringLiteral("qty_retur")).toDouble(), 2.0);
        QCOMPARE(detail.first().value(QStringLiteral("serial_number")).toString(), QStringLiteral("A1, A2 ,A3"));
        // The other product's A1 is sold, but not under this sale; the sale id on the next line
        // belongs to no sale at all. Both give an empty list instead of an error.
        QVERIFY(repo->getSoldImeis(s.sale, s.other).isEmpty());
        QVERIFY(repo->getSoldImeis(s.sale + 1, s.hp).isEmpty());
    }

    void purchaseReturn_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Covers the outgoing direction: stock falls, and falling below zero is allowed only for a
    // product with use_stock 0.
    void purchaseReturn()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = returRepo(engine, *db);
        const qint64 hp = ct::addProduk(*db, { { QStringLiteral("current_stock"), 4.0 } });
        const qint64 kosong = ct::addProduk(
            *db, { { QStringLiteral("current_stock"), QVariant() }, { QStringLiteral("use_stock"), 0 } });
        addImei(*db, hp, "B1", "available");
        addImei(*db, hp, "B2", "available");
        // A purchase return carries no source invoice here, so no_faktur_asal is null.
        Row h = header("BELI", "RB-1", QVariant());
        // A cash type given in the header must win over the default "Kas".
        h.insert(QStringLiteral("jenis_kas"), QStringLiteral("Bank"));
        // More than the shelf holds of a product that keeps stock: refused whole.
        const ct::Snapshot empty = ct::snapshot(*db, kReturnTables);
        // 5 wanted, 4 on the shelf. The second line would pass on its own, but must not be stored
        // either.
        QVERIFY_THROWS_EXCEPTION(DbError,
            repo->insertReturTransaction({ line(hp, 5, 1500000, { QStringLiteral("B1") }), line(kosong, 2, 100) }, h));
        QVERIFY(ct::snapshot(*db, kReturnTables) == empty);
        // 4 - 3 = 1 left. Three units with a single serial are accepted: the serial list need not
        // be as long as the quantity, and B2 stays available.
        repo->insertReturTransaction({ line(hp, 3, 1500000, { QStringLiteral("B1") }), line(kosong, 2, 100) }, h);
        QCOMPARE(stock(*db, hp), 1.0);
        // A product that keeps no stock: an empty count counts as 0 and may go below it.
        QCOMPARE(stock(*db, kosong), -2.0);
        QCOMPARE(imeiStatus(*db, hp, "B1"), QStringLiteral("returned_out"));
        QCOMPARE(repo->getAvailableImeis(hp), ct::texts({ "B2" }));
        QCOMPARE(db->scalar(QStringLiteral("SELECT jenis_kas FROM retur")).toString(), QStringLiteral("Bank"));
        // One OUT movement per line, including the line whose product keeps no stock.
        QCOMPARE(db->scalar(QStringLiteral(
                                "SELECT COUNT(*) FROM inventory WHERE jenis = 'OUT' AND referensi = 'RETUR_BELI'"))
                     .toLongLong(),
            2);
        QVERIFY(
            db->scalar(QStringLiteral("SELECT imei_list FROM retur_detail WHERE id_produk = ?"), { kosong }).isNull());

        // A return number is used once: a second return under it takes the
        // first free suffix.
        repo->insertReturTransaction({ line(hp, 1, 1) }, header("BELI", "RB-1", QVariant()));
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM retur WHERE no_retur = 'RB-1-2'")).toLongLong(), 1);
        const ct::Snapshot before = ct::snapshot(*db, kReturnTables);
        // TUKAR is neither of the two kinds stored above; the call must end in DbError and leave
        // every listed table as it was.
        QVERIFY_THROWS_EXCEPTION(
            DbError, repo->insertReturTransaction({ line(hp, 1, 1) }, header("TUKAR", "RX-1", QVariant())));
        QVERIFY(ct::snapshot(*db, kReturnTables) == before);
    }

    void purchaseReturnIsAtomic_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Uses two products and two serials so that an interruption can fall between lines and between
    // serials, where a half-stored return would be visible.
    void purchaseReturnIsAtomic()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = returRepo(engine, *db);
        const qint64 a = ct::addProduk(*db, {});
        const qint64 b = ct::addProduk(*db, {});
        addImei(*db, a, "C1", "available");
        addImei(*db, a, "C2", "available");
        const QString error = ct::faultAtEveryStatement(*db, kReturnTables, [&] {
            repo->insertReturTransaction(
                { line(a, 2, 100, { QStringLiteral("C1"), QStringLiteral("C2") }), line(b, 1, 50) },
                header("BELI", "RB-9", QVariant()));
        });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Products added without a stock start at 10 here: 10 - 2 = 8, and 10 - 1 = 9 for the
        // other one.
        QCOMPARE(stock(*db, a), 8.0);
        QCOMPARE(stock(*db, b), 9.0);
        // Serials are stored joined by a bare comma, with no blank after it.
        QCOMPARE(db->scalar(QStringLiteral("SELECT imei_list FROM retur_detail WHERE id_produk = ?"), { a }).toString(),
            QStringLiteral("C1,C2"));
    }

    void lineOfDeletedProduct_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // A line may name a product that no longer exists. It is kept in the return's detail but gets
    // no inventory movement, and the lines after it are still processed.
    void lineOfDeletedProduct()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = returRepo(engine, *db);
        const qint64 a = ct::addProduk(*db, {});
        // Only product a exists, so a + 40 matches nothing. INV-1 was not stored as a sale either,
        // and the return still goes through.
        repo->insertReturTransaction(
            { line(a + 40, 1, 100), line(a, 1, 100) }, header("JUAL", "RJ-5", QStringLiteral("INV-1")));
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM retur_detail")).toLongLong(), 2);
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM inventory")).toLongLong(), 1);
        // 10 + 1 for the one line that has a product.
        QCOMPARE(stock(*db, a), 11.0);
    }

    void lookups_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void lookups()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = returRepo(engine, *db);
        const Sold s = addSoldPhones(*db);
        QCOMPARE(repo->cariFakturPenjualan(QStringLiteral("INV-7"))->value(QStringLiteral("id")).toLongLong(), s.sale);
        // The invoice number must match in full: the prefix of an existing number finds nothing,
        // and quotes in the input are plain text.
        QVERIFY(!repo->cariFakturPenjualan(QStringLiteral("INV-")));
        QVERIFY(!repo->cariFakturPenjualan(QStringLiteral("' OR '1'='1")));
        QCOMPARE(repo->getDetailFakturPenjualan(s.sale).first().value(QStringLiteral("qty_retur")).toDouble(), 0.0);

        // Only odd numbers are active, 12 of the 25. The search below returns 20, so it includes
        // inactive products, ignores case and stops at 20 rows.
        for (int i = 0; i < 25; ++i)
            ct::addProduk(*db,
                { { QStringLiteral("nama"), QStringLiteral("Kabel %1").arg(i) },
                    { QStringLiteral("is_active"), i % 2 } });
        ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Promo 100%") },
                { QStringLiteral("barcode"), QStringLiteral("X_1") } });
        QCOMPARE(repo->cariProdukForReturBeli(QStringLiteral("kabel")).size(), 20);
        // % and _ are LIKE wildcards and must be matched literally. Otherwise "%" would match
        // every name; as it is, it finds only "Promo 100%", and "_" only the barcode X_1.
        QCOMPARE(repo->cariProdukForReturBeli(QStringLiteral("%")).size(), 1);
        QCOMPARE(repo->cariProdukForReturBeli(QStringLiteral("_")).size(), 1);
        QCOMPARE(repo->cariProdukForReturBeli(QStringLiteral("X_")).size(), 1);
        QCOMPARE(repo->cariProdukForReturBeli(QStringLiteral("' OR 1=1 --")).size(), 0);

        if (engine == QLatin1String("mysql")) // the local file seeds "Kas"
            db->insert(QStringLiteral("jenis_kas"),
                { { QStringLiteral("nama"), QStringLiteral("Kas") }, { QStringLiteral("is_default"), 1 } });
        db->insert(QStringLiteral("jenis_kas"), { { QStringLiteral("nama"), QStringLiteral("BCA") } });
        db->insert(QStringLiteral("jenis_kas"),
            { { QStringLiteral("nama"), QStringLiteral("Arsip") }, { QStringLiteral("is_active"), 0 } });
        QStringList kas;
        for (const Row &r : repo->getJenisKas())
            kas.append(r.value(QStringLiteral("nama")).toString());
        // The inactive "Arsip" is left out, and the default "Kas" comes before "BCA", so the list
        // is not simply alphabetical.
        QCOMPARE(kas, ct::texts({ "Kas", "BCA" }));
    }
};

// The class is declared in a .cpp file, so the moc output that Q_OBJECT needs has to be included
// here, after the class.
ZORVO_TEST(TstReturRepository)
#include "tst_retur_repository.moc"
