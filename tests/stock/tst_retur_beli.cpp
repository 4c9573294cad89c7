/*
 * Drives the purchase-return controller against a repository on a live database: the cart rules on
 * SQLite, the storing cases on MySQL as well. A test seeds products, fills a cart with addToCart,
 * edits it through setQtyText and setRefundText, asks validate for a message, and where storing
 * matters calls proses and reads the tables back with SQL. Two checks are kept apart: validate
 * judges the cart by the stock figure read into it, while the store looks at the stock in the
 * database again. init signs an admin in before each test, because proses refuses a user without
 * the permission.
 */
#include "../shell/shell_fixture.h"
#include "engines.h"
#include "stock_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "formats/iso_date.h"
#include "repositories/mysql/mysql_retur_repository.h"
#include "repositories/sqlite/sqlite_retur_repository.h"
#include "stock/retur_beli_controller.h"

#include <QTest>

using zt_shell::ShellSession;

namespace {

// Any engine name other than "mysql" gets the SQLite repository. The tests open the database
// first, then call this, then build the controller, so the locals go in the reverse order and the
// controller never outlives what it works on.
std::unique_ptr<BaseReturRepository> returRepo(const QString &engine, Database &db)
{
    if (engine == QLatin1String("mysql"))
        return std::make_unique<MysqlReturRepository>(ct::sourceOf(db));
    return std::make_unique<SqliteReturRepository>(ct::sourceOf(db));
}

// Builds by hand the fields the cart needs from a found product. There is no use_stock key, and
// such a row is still held to its stock: in refusals(), 11 against a stock of 10 is turned down.
Row product(qint64 id, const QString &nama, double stock, double modal)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("nama"), nama }, { QStringLiteral("current_stock"), stock },
        { QStringLiteral("harga_modal"), modal } };
}

// Counts come back as doubles too, because QCOMPARE wants the same type on both sides; that is why
// expected counts are written 1.0 or 2.0. A NULL or missing value reads as 0.
double num(Database &db, const char *sql, const QVariantList &args = {})
{
    return db.scalar(QString::fromLatin1(sql), args).toDouble();
}

// The return number is built from this moment: 2 December 2026, 09:00:05 gives RB/20261202/090005.
// The one-digit day, hour and second show that each part is padded to two digits.
const QDateTime kAt(QDate(2026, 12, 2), QTime(9, 0, 5));

} // namespace

class TstReturBeli : public zt::TestCase {
    Q_OBJECT

    std::unique_ptr<ShellSession> m_shell;

private slots:
    // Qt Test calls this before each test function and again for each data row, so a row that
    // signs in as a cashier does not leave that user behind for the next one.
    void init()
    {
        zt::TestCase::init();
        m_shell = std::make_unique<ShellSession>();
        QVERIFY(ShellSession::signIn(QStringLiteral("admin1"), QStringLiteral("admin"), QStringLiteral("Admin")));
    }
    void cleanup()
    {
        // The shell is dropped before the base class cleans up, the reverse of the order in init.
        m_shell.reset();
        zt::TestCase::cleanup();
    }

    void linesMergeAndSerialsStayDistinct()
    {
        auto db = ZT_OPEN_ENGINE(QStringLiteral("sqlite"));
        auto repo = returRepo(QStringLiteral("sqlite"), *db);
        ReturBeliController c(*repo);
        // The same product added twice without serials becomes one line with the quantities
        // summed, 1 + 1 = 2, and the refund price starts from harga_modal.
        c.addToCart(product(1, QStringLiteral("Kopi"), 10, 5000), {}, 1);
        c.addToCart(product(1, QStringLiteral("Kopi"), 10, 5000), {}, 1);
        // For a product with serials the distinct serials decide the quantity, not the number
        // passed in. A, B, A with 3 gives two serials; adding B, C with 2 brings only C as new, so
        // the line ends at A, B, C and quantity 3.
        c.addToCart(product(2, QStringLiteral("HP"), 3, 1000000), ct::texts({ "A", "B", "A" }), 3);
        c.addToCart(product(2, QStringLiteral("HP"), 3, 1000000), ct::texts({ "B", "C" }), 2);
        QCOMPARE(c.cart().size(), 2);
        QCOMPARE(c.cart()[0].value(QStringLiteral("qty")).toDouble(), 2.0);
        QCOMPARE(c.cart()[0].value(QStringLiteral("refund_price")).toDouble(), 5000.0);
        QCOMPARE(c.cart()[1].value(QStringLiteral("imei_list")).toStringList(), ct::texts({ "A", "B", "C" }));
        QCOMPARE(c.cart()[1].value(QStringLiteral("qty")).toDouble(), 3.0);
        QCOMPARE(c.totalRefund(), 2 * 5000.0 + 3 * 1000000.0);
        // The refund text may carry "Rp" and a point between thousands: "Rp 4.500" is read as
        // 4500.
        QVERIFY(c.setRefundText(0, QStringLiteral("Rp 4.500")).ok());
        QCOMPARE(c.cart()[0].value(QStringLiteral("refund_price")).toDouble(), 4500.0);
        // A text the rule refuses leaves the line as it was, never 0.
        QCOMPARE(c.setRefundText(0, QStringLiteral("10000.50")).error,
            QStringLiteral("Masukkan nominal rupiah, misalnya 15.000"));
        QCOMPARE(c.cart()[0].value(QStringLiteral("refund_price")).toDouble(), 4500.0);
        QCOMPARE(c.setQtyText(0, QStringLiteral("abc")).error, QStringLiteral("Masukkan jumlah, misalnya 1 atau 1,5"));
        QCOMPARE(c.cart()[0].value(QStringLiteral("qty")).toDouble(), 2.0);
        // A comma marks decimals and a point groups thousands, so "1,5" is 1.5 and "1.000" is one
        // thousand. The second is far above the stock of 10 and is still accepted: editing the
        // quantity does not look at the stock, validate does.
        QVERIFY(c.setQtyText(0, QStringLiteral("1,5")).ok());
        QCOMPARE(c.cart()[0].value(QStringLiteral("qty")).toDouble(), 1.5);
        QVERIFY(c.setQtyText(0, QStringLiteral("1.000")).ok());
        QCOMPARE(c.cart()[0].value(QStringLiteral("qty")).toDouble(), 1000.0);
        c.removeAt(0);
        QCOMPARE(c.cart().size(), 1);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("refund");
        QTest::addColumn<QString>("message");
        // Zero is a readable quantity, so setQtyText lets it through to the line and the refusal
        // comes from validate.
        QTest::newRow("zero quantity") << "0"
                                       << "100"
                                       << "Jumlah retur Kopi harus lebih dari 0.";
        // Texts the rules refuse never reach the line: it keeps 1 at 5.000.
        QTest::newRow("quantity not a number") << "x"
                                               << "100"
                                               << "";
        QTest::newRow("negative refund") << "1"
                                         << "-5"
                                         << "";
        QTest::newRow("above stock") << "11"
                                     << "100"
                                     << "Stok Kopi tidak cukup (tersedia 10).";
        // The limit is inclusive: all 10 of 10 may go back, and a refund of 0 is allowed.
        QTest::newRow("at stock, free refund") << "10"
                                               << "0"
                                               << "";
    }
    void refusals()
    {
        QFETCH(QString, qty);
        QFETCH(QString, refund);
        QFETCH(QString, message);
        auto db = ZT_OPEN_ENGINE(QStringLiteral("sqlite"));
        auto repo = returRepo(QStringLiteral("sqlite"), *db);
        ReturBeliController c(*repo);
        // An empty cart has a message of its own.
        QCOMPARE(c.validate(), QStringLiteral("Pilih barang terlebih dahulu"));
        c.addToCart(product(1, QStringLiteral("Kopi"), 10, 5000), {}, 1);
        // The results of both edits are left unread, since a refused text shows in what validate
        // then says of the unchanged line.
        c.setQtyText(0, qty);
        c.setRefundText(0, refund);
        QCOMPARE(c.validate(), message);
    }

    void serialCountMustMatchTheQuantity()
    {
        auto db = ZT_OPEN_ENGINE(QStringLiteral("sqlite"));
        auto repo = returRepo(QStringLiteral("sqlite"), *db);
        ReturBeliController c(*repo);
        // Editing the quantity leaves the chosen serials alone, so 3 against two serials has to be
        // caught by validate. Setting it back to 2 makes the line valid again without choosing
        // serials anew.
        c.addToCart(product(2, QStringLiteral("HP"), 5, 1000000), ct::texts({ "A", "B" }), 2);
        c.setQtyText(0, QStringLiteral("3"));
        QCOMPARE(c.validate(), QStringLiteral("Jumlah retur HP harus sama dengan jumlah IMEI yang dipilih (2)."));
        c.setQtyText(0, QStringLiteral("2"));
        QCOMPARE(c.validate(), QString());
    }

    void returnLowersStockAndSendsSerialsOut_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void returnLowersStockAndSendsSerialsOut()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = returRepo(engine, *db);
        const qint64 kopi = ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Kopi") }, { QStringLiteral("current_stock"), 10.0 },
                { QStringLiteral("harga_modal"), 5000.0 } });
        const qint64 hp = ct::addProduk(
            *db, { { QStringLiteral("nama"), QStringLiteral("HP") }, { QStringLiteral("current_stock"), 2.0 } });
        // Both serials are put on file for the phone, so that the test can tell the one sent back
        // from the one that stays.
        for (const char *sn : { "A", "B" })
            db->insert(QStringLiteral("produk_imei"),
                { { QStringLiteral("id_produk"), hp }, { QStringLiteral("imei"), QString::fromLatin1(sn) },
                    { QStringLiteral("created_at"), IsoDate::now() } });
        ReturBeliController c(*repo);
        c.loadKasList();
        c.addToCart(product(kopi, QStringLiteral("Kopi"), 10, 5000), {}, 1);
        c.setQtyText(0, QStringLiteral("2,5"));
        // Serial B is passed twice with quantity 2 and counts once, so one phone goes back. The
        // price of 900000 comes from this row; the stored product was given no harga_modal.
        c.addToCart(product(hp, QStringLiteral("HP"), 2, 900000), ct::texts({ "B", "B" }), 2);
        c.proses(kAt, QString());
        // The total is 2.5 × 5000 + 1 × 900000 = 912500. An empty reason is replaced by "Retur
        // Beli Flexible", and no_faktur_asal stays NULL because the return is not tied to an
        // invoice.
        QCOMPARE(num(*db,
                     "SELECT COUNT(*) FROM retur WHERE jenis = 'BELI' AND no_retur = 'RB/20261202/090005' "
                     "AND no_faktur_asal IS NULL AND keterangan = 'Retur Beli Flexible' "
                     "AND total_nominal = 912500"),
            1.0);
        QCOMPARE(num(*db, "SELECT current_stock FROM produk WHERE id = ?", { kopi }), 7.5);
        QCOMPARE(num(*db, "SELECT current_stock FROM produk WHERE id = ?", { hp }), 1.0);
        QCOMPARE(num(*db, "SELECT COUNT(*) FROM retur_detail WHERE imei_list = 'B' AND qty = 1"), 1.0);
        QCOMPARE(num(*db, "SELECT COUNT(*) FROM produk_imei WHERE status = 'returned_out'"), 1.0);
        // One OUT row is written for each cart line, whatever its quantity, hence 2.
        QCOMPARE(num(*db, "SELECT COUNT(*) FROM inventory WHERE jenis = 'OUT' AND referensi = 'RETUR_BELI'"), 2.0);

        // The same second again: its own number; a reason is kept as typed.
        c.proses(kAt, QStringLiteral("  "));
        // The time in the number is exact to the second, so a second return at kAt gets "-2"
        // appended. Two spaces are not an empty reason: they are stored as they are and the
        // default text is not used.
        QCOMPARE(
            num(*db, "SELECT COUNT(*) FROM retur WHERE no_retur = 'RB/20261202/090005-2' AND keterangan = '  '"), 1.0);

        // Without the permission nothing more is stored.
        QVERIFY(ShellSession::signIn(QStringLiteral("kasir1"), PermissionService::kCashierRole, QStringLiteral("K")));
        // Every permission listed for the cashier role is switched off, and the cache is cleared
        // so that the next check reads the new grants.
        QMap<qint64, bool> grants;
        for (const PermissionItem &p : PermissionService::getRolePermissions(PermissionService::kCashierRole))
            grants.insert(p.id, false);
        PermissionService::bulkUpdateRolePermissions(PermissionService::kCashierRole, grants);
        PermissionService::clearCache();
        QVERIFY_THROWS_EXCEPTION(std::exception, c.proses(kAt, QString()));
        // Two returns were stored above, and the refused call must leave it at two.
        QCOMPARE(num(*db, "SELECT COUNT(*) FROM retur"), 2.0);
    }

    // The cart was filled from the stock on file; the goods left the shelf
    // before the return was stored (sold at the till, or sent back by another
    // return page): the store reads the stock again and refuses, naming it.
    void goodsGoneSinceTheCartWasFilledStayHere_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("gone"); // "sold" or "returned"
        for (const char *e : { "sqlite", "mysql" }) {
            QTest::addRow("%s sold at the till", e) << QString::fromLatin1(e) << QStringLiteral("sold");
            QTest::addRow("%s returned on another page", e) << QString::fromLatin1(e) << QStringLiteral("returned");
        }
    }
    void goodsGoneSinceTheCartWasFilledStayHere()
    {
        QFETCH(QString, engine);
        QFETCH(QString, gone);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = returRepo(engine, *db);
        const qint64 roti = ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Roti") }, { QStringLiteral("current_stock"), 5.0 },
                { QStringLiteral("harga_modal"), 3000.0 } });
        ReturBeliController c(*repo);
        c.loadKasList();
        // The row comes from the repository's own search, so the cart holds the stock figure of
        // that moment, 5. The whole stock is chosen, so any unit that leaves afterwards makes the
        // return impossible.
        c.addToCart(repo->cariProdukForReturBeli(QStringLiteral("roti")).first(), {}, 5);
        QCOMPARE(c.validate(), QString());
        if (gone == QLatin1String("sold")) {
            SaleToSave sale;
            sale.header = { { QStringLiteral("no_faktur"), QStringLiteral("INV-R") },
                { QStringLiteral("tanggal"), IsoDate::now() }, { QStringLiteral("total"), 50000.0 },
                { QStringLiteral("bayar"), 50000.0 }, { QStringLiteral("status"), QStringLiteral("completed") } };
            sale.lines = { { { QStringLiteral("id_produk"), roti },
                { QStringLiteral("nama_produk"), QStringLiteral("Roti") }, { QStringLiteral("harga"), 10000.0 },
                { QStringLiteral("jumlah"), 5.0 }, { QStringLiteral("subtotal"), 50000.0 } } };
            // The sale takes all 5 units through the store itself, so the stock falls as it would
            // at the till.
            stock_test::reposFor(engine, *db).transaksi->simpanPenjualanLengkap(sale);
        } else {
            auto other = returRepo(engine, *db);
            ReturBeliController first(*other);
            first.addToCart(other->cariProdukForReturBeli(QStringLiteral("roti")).first(), {}, 5);
            // Stored a minute earlier, at 08:59:05, so the two returns do not compete for one
            // number.
            first.proses(kAt.addSecs(-60), QString());
        }
        QCOMPARE(num(*db, "SELECT current_stock FROM produk WHERE id = ?", { roti }), 0.0);
        // The starting count differs by row, 0 after a sale and 1 after the other return, so it is
        // taken here and compared again after the refusal.
        const double returns = num(*db, "SELECT COUNT(*) FROM retur");
        try {
            c.proses(kAt, QString());
            QFAIL("goods no longer on the shelf were sent back");
        } catch (const DbError &e) {
            // The text differs from the one validate gives: it names both figures, 0 on the shelf
            // and 5 asked, and says that the stock changed after the choice.
            QCOMPARE(e.message(),
                QStringLiteral("Stok Roti tidak cukup (tersedia 0, diretur 5): stoknya berubah sejak barang dipilih. "
                               "Ubah jumlah retur lalu proses lagi."));
        }
        QCOMPARE(num(*db, "SELECT current_stock FROM produk WHERE id = ?", { roti }), 0.0);
        QCOMPARE(num(*db, "SELECT COUNT(*) FROM retur"), returns);
        // The refusal must also leave no transaction open on the connection.
        QCOMPARE(db->transactionDepth(), 0);
    }

    // A product whose stock is not kept goes back whatever its count reads;
    // one that is kept is held to its stock.
    void stockIsCheckedOnlyWhereItIsKept_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("useStock");
        QTest::addColumn<QString>("refusal");
        for (const char *engine : { "sqlite", "mysql" }) {
            // QTest::newRow takes a plain C string, and the temporary QByteArray behind it lives
            // until the end of the whole statement.
            QTest::newRow(QByteArray(QByteArray("stock not kept ") + engine).constData())
                << QString::fromLatin1(engine) << 0 << QString();
            QTest::newRow(QByteArray(QByteArray("stock kept ") + engine).constData())
                << QString::fromLatin1(engine) << 1 << QStringLiteral("Stok Es Batu tidak cukup (tersedia 0).");
        }
    }
    void stockIsCheckedOnlyWhereItIsKept()
    {
        QFETCH(QString, engine);
        QFETCH(int, useStock);
        QFETCH(QString, refusal);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = returRepo(engine, *db);
        ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Es Batu") }, { QStringLiteral("use_stock"), useStock },
                { QStringLiteral("current_stock"), 0.0 }, { QStringLiteral("harga_modal"), 500.0 } });
        ReturBeliController c(*repo);
        // The search result has to carry use_stock along, since the cart row is all that validate
        // is given to tell the two cases apart.
        const Rows found = repo->cariProdukForReturBeli(QStringLiteral("es batu"));
        QCOMPARE(found.size(), 1);
        c.addToCart(found.first(), {}, 1);
        c.setQtyText(0, QStringLiteral("3"));
        QCOMPARE(c.validate(), refusal);
        if (refusal.isEmpty()) {
            c.proses(kAt, QString());
            // 3 × 500 = 1500. The movement is still written to inventory for a product whose stock
            // is not kept.
            QCOMPARE(num(*db, "SELECT COUNT(*) FROM retur WHERE jenis = 'BELI' AND total_nominal = 1500"), 1.0);
            QCOMPARE(num(*db, "SELECT COUNT(*) FROM inventory WHERE jenis = 'OUT' AND qty = 3"), 1.0);
        } else {
            // proses is called although validate has already refused: it must throw by itself and
            // not rely on the caller having asked first.
            QVERIFY_THROWS_EXCEPTION(DbError, c.proses(kAt, QString()));
            QCOMPARE(num(*db, "SELECT COUNT(*) FROM retur"), 0.0);
        }
    }
};

// The .moc include has to come after the class: a Q_OBJECT class declared in a .cpp file gets its
// meta-object code that way, and the name must match the source file.
ZORVO_TEST(TstReturBeli)
#include "tst_retur_beli.moc"
