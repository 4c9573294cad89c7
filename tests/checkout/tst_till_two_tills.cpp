#include "checkout_fixture.h"
#include "commit_proxy.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "checkout/produk_grid_model.h"
#include "database/mysql_database.h"
#include "formats/text_key.h"

#include <QTest>

using namespace till;

namespace {

bool ttContains(const QStringList &texts, const QString &part)
{
    for (const QString &t : texts) {
        if (t.contains(part))
            return true;
    }
    return false;
}

void ttAdd(PenjualanController &c, const Row &produk, double qty)
{
    PenjualanController::TambahArgs a;
    a.jumlah = qty;
    QVERIFY(c.tambahAtauEditProduk(produk, a));
}

qint64 ttLast(Till &t, const char *status)
{
    return t.db->scalar(key("SELECT MAX(id) FROM penjualan WHERE status = ?"), { key(status) }).toLongLong();
}

} // namespace

// Two tills (two pages, two PCs) over one database: a write stores only what
// is still there when it is stored, whatever each page read before.
class TstTillTwoTills : public zt::TestCase {
    Q_OBJECT

private slots:
    // "Meja 5" held on one till, loaded on both; the second payment (or a
    // second hold) finds the bill taken and stores nothing. The same for a
    // finished sale reloaded on both tills.
    void billTakenOnAnotherTill_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("reloaded"); // a finished sale rather than a held bill
        QTest::addColumn<bool>("secondHolds"); // the second till holds it again instead of paying
        for (const char *engine : { "sqlite", "mysql" }) {
            QTest::addRow("%s: held bill paid twice", engine) << key(engine) << false << false;
            QTest::addRow("%s: held bill paid, then held again", engine) << key(engine) << false << true;
            QTest::addRow("%s: reloaded sale saved twice", engine) << key(engine) << true << false;
        }
    }
    void billTakenOnAnotherTill()
    {
        QFETCH(QString, engine);
        QFETCH(bool, reloaded);
        QFETCH(bool, secondHolds);
        auto handle = ZT_OPEN_ENGINE(engine);
        Till t(std::move(handle), engine);
        const qint64 kopi = t.addProduct(key("Kopi"), 10, 10000);
        t.start();
        auto two = t.anotherTill();

        ttAdd(*t.c, t.product(kopi), reloaded ? 5 : 2);
        t.c->setNama(key("Meja 5"));
        qint64 id = 0;
        if (reloaded) {
            t.c->setBayarText(key("50.000"));
            QVERIFY(t.c->simpanTransaksi(false));
            id = ttLast(t, "completed");
            QVERIFY(t.c->reloadTransaksi(id));
            QVERIFY(two->c->reloadTransaksi(id));
        } else {
            QVERIFY(t.c->simpanOpenBill());
            id = ttLast(t, "pending");
            QVERIFY(t.c->loadOpenBill(id));
            QVERIFY(two->c->loadOpenBill(id));
        }
        const double total = reloaded ? 50000 : 20000;
        t.c->setBayarText(reloaded ? key("50.000") : key("20.000"));
        QVERIFY(t.c->simpanTransaksi(false));
        const QByteArray afterFirst = t.digest();

        two->c->setBayarText(reloaded ? key("50.000") : key("20.000"));
        QVERIFY(!(secondHolds ? two->c->simpanOpenBill() : two->c->simpanTransaksi(false)));
        const QString told = reloaded ? key("Transaksi ini sudah diubah atau disimpan ulang di kasir lain")
                                      : key("Bill ini sudah dibayar atau diubah di kasir lain");
        QVERIFY2(ttContains(two->notices, told), qPrintable(two->notices.join(u'|')));
        // Nothing stored, the cart kept for the cashier to see.
        QCOMPARE(t.digest(), afterFirst);
        QCOMPARE(t.count(key("penjualan"), key("status = 'completed'")), qint64(1));
        QCOMPARE(t.count(key("penjualan"), key("status = 'pending'")), qint64(0));
        QCOMPARE(t.db->scalar(key("SELECT SUM(bayar) FROM penjualan")).toDouble(), total);
        QCOMPARE(t.stockOf(kopi), reloaded ? 5.0 : 8.0);
        QCOMPARE(two->c->keranjang().size(), 1);
    }

    // One Roti in stock, both tills showing it: the second sale is refused
    // against the stored stock with the till's own text; a product that does
    // not count its stock sells on both. Finishing a held bill of the last
    // unit stays possible: the bill's own unit comes back first.
    void lastUnitSoldOnce_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("useStock");
        QTest::addColumn<bool>("firstHolds"); // the first till holds the unit rather than selling it
        for (const char *engine : { "sqlite", "mysql" }) {
            QTest::addRow("%s: sold on both", engine) << key(engine) << true << false;
            QTest::addRow("%s: held on one, sold on the other", engine) << key(engine) << true << true;
            QTest::addRow("%s: stock not counted", engine) << key(engine) << false << false;
        }
    }
    void lastUnitSoldOnce()
    {
        QFETCH(QString, engine);
        QFETCH(bool, useStock);
        QFETCH(bool, firstHolds);
        auto handle = ZT_OPEN_ENGINE(engine);
        Till t(std::move(handle), engine);
        const qint64 roti = t.addProduct(key("Roti"), 1, 5000, useStock);
        t.start();
        auto two = t.anotherTill();
        const Row shown = t.product(roti); // what both tills read: "1 Stock"

        ttAdd(*t.c, shown, 1);
        ttAdd(*two->c, shown, 1);
        t.c->setNama(key("Ani"));
        if (firstHolds) {
            QVERIFY(t.c->simpanOpenBill());
        } else {
            t.c->setBayarText(key("5.000"));
            QVERIFY(t.c->simpanTransaksi(false));
        }
        const QByteArray afterFirst = t.digest();

        two->c->setBayarText(key("5.000"));
        QCOMPARE(two->c->simpanTransaksi(false), !useStock);
        if (useStock) {
            QVERIFY2(two->notices.contains(key("Stok tidak cukup! Tersedia: 0 (Roti)")),
                qPrintable(two->notices.join(u'|')));
            QCOMPARE(t.digest(), afterFirst);
            QCOMPARE(t.stockOf(roti), 0.0);
            QCOMPARE(two->c->keranjang().size(), 1);
        } else {
            QCOMPARE(t.count(key("penjualan"), key("status = 'completed'")), qint64(2));
        }
        if (firstHolds) {
            // The held bill itself still pays: its unit is back before the check.
            const qint64 bill = ttLast(t, "pending");
            QVERIFY(t.c->loadOpenBill(bill));
            t.c->setBayarText(key("5.000"));
            QVERIFY(t.c->simpanTransaksi(false));
            QCOMPARE(t.stockOf(roti), 0.0);
            QCOMPARE(t.count(key("penjualan"), key("status = 'completed'")), qint64(1));
        }
    }

    // The back office raised Roti from 65.000 to 70.000 and a count left 1:
    // the till's tile showed "Rp 65.000" and "3 Stock" while a tap charged
    // 70.000. The tap takes the stored row into the tile; a sale the store
    // refused (the other till sold the last unit) shows what is left.
    void tilesShowWhatTheTillCharges_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void tilesShowWhatTheTillCharges()
    {
        QFETCH(QString, engine);
        auto handle = ZT_OPEN_ENGINE(engine);
        Till t(std::move(handle), engine);
        const qint64 roti = t.addProduct(key("Roti"), 3, 65000);
        t.start();
        auto two = t.anotherTill();
        const auto tile = [](PenjualanController &c, qint64 id) -> QString {
            ProdukGridModel grid(c);
            for (int r = 0; r < grid.rowCount(); ++r) {
                const QModelIndex i = grid.index(r, 0);
                if (i.data(ProdukGridModel::RowRole).value<Row>().value(key("id")).toLongLong() == id)
                    return i.data(ProdukGridModel::HargaRole).toString() + u'|'
                        + i.data(ProdukGridModel::StokRole).toString();
            }
            return QString();
        };
        QCOMPARE(tile(*t.c, roti), key("Rp 65.000|3 Stock"));
        t.db->exec(key("UPDATE produk SET harga_jual = 70000, current_stock = 1 WHERE id = ?"), { roti });

        t.c->handleProductTap(t.c->produkById(roti).value());
        QCOMPARE(t.c->keranjang().size(), 1);
        QCOMPARE(t.c->total(), 70000.0);
        QCOMPARE(tile(*t.c, roti), key("Rp 70.000|1 Stock"));

        // The other till still shows 3; it sells 1 of them, which the
        // store refuses after this till sold the last one.
        ttAdd(*two->c, two->c->produkById(roti).value(), 1);
        t.c->setBayarText(key("70.000"));
        QVERIFY(t.c->simpanTransaksi(false));
        two->c->setBayarText(key("70.000"));
        QVERIFY(!two->c->simpanTransaksi(false));
        QVERIFY2(ttContains(two->notices, key("Stok tidak cukup")), qPrintable(two->notices.join(u'|')));
        QCOMPARE(tile(*two->c, roti), key("Rp 70.000|0 Stock"));
    }

    // A PC whose clock is off (one day ahead, two hours ahead, behind) is
    // told before it sells; a minute off or the local file says nothing.
    void aWrongClockIsToldBeforeSelling_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("pcAheadBy"); // seconds
        QTest::addColumn<QString>("told");
        QTest::newRow("a day ahead") << key("mysql") << 86400
                                     << key("Jam komputer ini 1 hari lebih cepat dari jam server toko.");
        QTest::newRow("two hours ahead") << key("mysql") << 7200
                                         << key("Jam komputer ini 2 jam lebih cepat dari jam server toko.");
        QTest::newRow("ten minutes behind")
            << key("mysql") << -600 << key("Jam komputer ini 10 menit lebih lambat dari jam server toko.");
        QTest::newRow("a minute ahead") << key("mysql") << 60 << QString();
        QTest::newRow("local file") << key("sqlite") << 0 << QString();
    }
    void aWrongClockIsToldBeforeSelling()
    {
        QFETCH(QString, engine);
        QFETCH(int, pcAheadBy);
        QFETCH(QString, told);
        auto handle = ZT_OPEN_ENGINE(engine);
        Till t(std::move(handle), engine);
        t.addProduct(key("Roti"), 3, 5000);
        // The server's clock as this session sees it, set apart from the PC's.
        if (engine == QLatin1String("mysql"))
            t.db->exec(key("SET timestamp = UNIX_TIMESTAMP() - ?"), { pcAheadBy });
        t.start();
        QStringList texts;
        for (const auto &[title, text] : std::as_const(t.dialogs)) {
            if (title == QLatin1String("Jam Komputer Tidak Sesuai"))
                texts << text;
        }
        if (told.isEmpty()) {
            QVERIFY2(texts.isEmpty(), qPrintable(texts.join(u'|')));
            return;
        }
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().startsWith(told), qPrintable(texts.first()));
        // Shown again each time the till is opened while it is wrong.
        t.c->initIfNeeded();
        QCOMPARE(t.dialogs.last().first, key("Jam Komputer Tidak Sesuai"));
    }

    // The server ran the COMMIT of a sale but its answer never came back. On
    // reconnection the sale's key says what is true; when the server cannot
    // be asked, the till says it is not known, and the next press stores
    // nothing twice.
    void lostCommitAnswer_data()
    {
        QTest::addColumn<int>("cut"); // zt::CommitProxy::Cut
        QTest::addColumn<bool>("serverGone"); // no new connection after the cut
        QTest::addColumn<bool>("firstStored"); // what the first press reports
        QTest::addColumn<QString>("firstTold");
        QTest::addColumn<QString>("secondTold");
        QTest::newRow("answer lost, server back")
            << int(zt::CommitProxy::Cut::Answer) << false << true << key("Transaksi berhasil disimpan") << QString();
        QTest::newRow("answer lost, server gone")
            << int(zt::CommitProxy::Cut::Answer) << true << false << key("belum pasti tersimpan")
            << key("Transaksi ini sudah tersimpan");
        QTest::newRow("commit lost before the server") << int(zt::CommitProxy::Cut::Request) << false << false
                                                       << key("TIDAK tersimpan") << key("Transaksi berhasil disimpan");
    }
    void lostCommitAnswer()
    {
        QFETCH(int, cut);
        QFETCH(bool, serverGone);
        QFETCH(bool, firstStored);
        QFETCH(QString, firstTold);
        QFETCH(QString, secondTold);
        const QString engine = key("mysql");
        auto direct = ZT_OPEN_ENGINE(engine);
        auto *server = static_cast<MysqlDatabase *>(direct.get());
        zt::CommitProxy proxy(server->settings());
        {
            Till t(zt::EngineHandle(MysqlDatabase::open(proxy.settings()).release(), zt::DropTestDatabase {}), engine);
            const qint64 kopi = t.addProduct(key("Kopi"), 10, 10000);
            t.start();
            ttAdd(*t.c, t.product(kopi), 1);
            t.c->setNama(key("Ani"));
            t.c->setBayarText(key("10.000"));

            proxy.armCommitCut(zt::CommitProxy::Cut(cut));
            proxy.setRefusing(serverGone);
            QCOMPARE(t.c->simpanTransaksi(false), firstStored);
            QCOMPARE(proxy.commitsCut(), 1);
            QVERIFY2(ttContains(t.noticeTexts(), firstTold), qPrintable(t.noticeTexts().join(u'|')));
            if (!firstStored) {
                // The cart stays and no driver English reaches the cashier.
                QCOMPARE(t.c->keranjang().size(), 1);
                QVERIFY(!ttContains(t.noticeTexts(), key("Lost connection")));
                proxy.setRefusing(false);
                t.notices.clear();
                QVERIFY(t.c->simpanTransaksi(false));
                QVERIFY2(ttContains(t.noticeTexts(), secondTold), qPrintable(t.noticeTexts().join(u'|')));
                QVERIFY(t.c->keranjang().isEmpty());
            }
            QCOMPARE(direct->scalar(key("SELECT COUNT(*) FROM penjualan")).toLongLong(), qint64(1));
            QCOMPARE(direct->scalar(key("SELECT current_stock FROM produk WHERE id = ?"), { kopi }).toDouble(), 9.0);
            QCOMPARE(direct->scalar(key("SELECT COUNT(*) FROM inventory")).toLongLong(), qint64(1));
        }
    }

    // After a sale said to be not known, the cashier empties the cart and
    // rings the same coffee up for the next guest: that is a sale of its own.
    void sameGoodsAfterAnEmptiedCartAreANewSale()
    {
        const QString engine = key("mysql");
        auto direct = ZT_OPEN_ENGINE(engine);
        zt::CommitProxy proxy(static_cast<MysqlDatabase *>(direct.get())->settings());
        Till t(zt::EngineHandle(MysqlDatabase::open(proxy.settings()).release(), zt::DropTestDatabase {}), engine);
        const qint64 kopi = t.addProduct(key("Kopi"), 10, 10000);
        t.start();
        ttAdd(*t.c, t.product(kopi), 1);
        t.c->setBayarText(key("10.000"));
        proxy.armCommitCut();
        proxy.setRefusing(true);
        QVERIFY(!t.c->simpanTransaksi(false));
        proxy.setRefusing(false);

        t.c->kosongkanKeranjang();
        ttAdd(*t.c, t.product(kopi), 1);
        t.c->setBayarText(key("10.000"));
        t.notices.clear();
        QVERIFY(t.c->simpanTransaksi(false));
        QVERIFY2(
            ttContains(t.noticeTexts(), key("Transaksi berhasil disimpan")), qPrintable(t.noticeTexts().join(u'|')));
        QCOMPARE(direct->scalar(key("SELECT COUNT(*) FROM penjualan")).toLongLong(), qint64(2));
        QCOMPARE(direct->scalar(key("SELECT current_stock FROM produk WHERE id = ?"), { kopi }).toDouble(), 8.0);
    }
};

ZORVO_TEST(TstTillTwoTills)
#include "tst_till_two_tills.moc"
