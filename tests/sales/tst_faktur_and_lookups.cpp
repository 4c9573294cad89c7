/*
 * Checks how invoice numbers are built and what the checkout reads before a sale. The prefix cases
 * are pure string work, and the counting case runs on a fresh SQLite database. The lookup and cash
 * type cases run against an engine named by their data row. Each database case builds a repository
 * over its own handle and compares what that repository returns with rows put in beforehand.
 * FakturHelper holds its repository in static state, so its error without one has to be provoked
 * before setRepo is called.
 */
#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "helpers/faktur_helper.h"

#include <QTest>

using namespace sales;

class TstFakturAndLookups : public zt::TestCase {
    Q_OBJECT

private slots:
    // A prefix is the code part, a slash and the name part. A phone number gives its last five
    // digits, so 0812-3456-7890 becomes 67890, while the name is lower-cased and loses its spaces.
    void numberParts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("customer") << QStringLiteral("Warung Mawar 2") << QStringLiteral("0812-3456-7890")
                                  << QStringLiteral("67890/warungmawar2");
        // The country code changes only the front of the number, so both spellings of one phone
        // end in the same 67890.
        QTest::newRow("international phone")
            << QStringLiteral("Toko Sinar") << QStringLiteral("+62 812-3456-7890") << QStringLiteral("67890/tokosinar");
        // Fewer than five digits are taken as they are, without padding.
        QTest::newRow("short phone") << QStringLiteral("Ani") << QStringLiteral("123") << QStringLiteral("123/ani");
        // With no digits the code part is empty but the slash stays, so the prefix still has two
        // parts.
        QTest::newRow("no digits") << QStringLiteral("Ani") << QStringLiteral("-") << QStringLiteral("/ani");
        // The letter codes for purchases and consignments are not phone numbers: they are kept as
        // letters and upper-cased, whatever case the caller used.
        QTest::newRow("purchase in lower case")
            << QStringLiteral("CV Sumber Air") << QStringLiteral("pb") << QStringLiteral("PB/cvsumberair");
        QTest::newRow("consignment") << QStringLiteral("Pak Joko") << QStringLiteral("Kn")
                                     << QStringLiteral("KN/pakjoko");
        QTest::newRow("consignment return")
            << QStringLiteral("Pak Joko") << QStringLiteral("rk") << QStringLiteral("RK/pakjoko");
        // Symbols and spaces are all dropped, which leaves an empty name part after the slash.
        QTest::newRow("name without letters")
            << QStringLiteral("☕ !!") << QStringLiteral("00000") << QStringLiteral("00000/");
        QTest::newRow("guest") << QStringLiteral("guest") << QStringLiteral("00000") << QStringLiteral("00000/guest");
    }
    void numberParts()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, prefix);
        QCOMPARE(FakturHelper::codePart(code) + u'/' + FakturHelper::namePart(name), prefix);
    }

    void generateCountsThroughTheRepository()
    {
        // This has to come before setRepo below, because once a repository is set this error can
        // no longer be reached.
        try {
            FakturHelper::generateFaktur(QStringLiteral("a"), QStringLiteral("1"));
            QFAIL("no error without a repository");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("FakturHelper must be initialized with a repository"));
        }
        auto db = zt::freshSqliteDatabase();
        auto repo = repoFor(QStringLiteral("sqlite"), *db);
        FakturHelper::setRepo(repo.get());
        db->insert(QStringLiteral("pembelian"),
            { { QStringLiteral("no_faktur"), QStringLiteral("PB/cvsumberair/00001") },
                { QStringLiteral("tanggal"), QStringLiteral("x") },
                { QStringLiteral("created_at"), QStringLiteral("x") } });
        // The third argument names the table that is searched. It holds 00001 for this prefix, so
        // the next number is 00002.
        QCOMPARE(FakturHelper::generateFaktur(
                     QStringLiteral("CV Sumber Air"), QStringLiteral("PB"), QStringLiteral("pembelian")),
            QStringLiteral("PB/cvsumberair/00002"));
        // Without a table argument the purchase row is not seen, so the same prefix starts at
        // 00001.
        QCOMPARE(FakturHelper::generateFaktur(QStringLiteral("CV Sumber Air"), QStringLiteral("PB")),
            QStringLiteral("PB/cvsumberair/00001"));
        // Per prefix: another phone number starts again.
        db->insert(QStringLiteral("penjualan"), { { QStringLiteral("no_faktur"), QStringLiteral("11111/ani/00001") } });
        QCOMPARE(FakturHelper::generateFaktur(QStringLiteral("Ani"), QStringLiteral("22222")),
            QStringLiteral("22222/ani/00001"));
        // This prefix has 00001 in penjualan, so the count goes on to 00002. It also shows that
        // penjualan is the table searched by default.
        QCOMPARE(FakturHelper::generateFaktur(QStringLiteral("Ani"), QStringLiteral("11111")),
            QStringLiteral("11111/ani/00002"));
    }

    // Qt runs the slot of the same name without _data once for each row added here, so an engine
    // is a row and not a separate test.
    void checkoutLookups_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void checkoutLookups()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 kat
            = db->insert(QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Minuman") } });
        const qint64 alat
            = db->insert(QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Alat") } });
        const qint64 kg
            = db->insert(QStringLiteral("satuan_produk"), { { QStringLiteral("nama"), QStringLiteral("KGZ") } });
        const qint64 teh = addProduct(*db, QStringLiteral("Teh"), 1, true);
        const qint64 air = addProduct(*db, QStringLiteral("Air"), 1, true);
        const qint64 lama = addProduct(*db, QStringLiteral("Barang Lama"), 1, true);
        db->exec(QStringLiteral("UPDATE produk SET kategori_id = ? WHERE id IN (?, ?)"), { kat, teh, lama });
        db->exec(QStringLiteral("UPDATE produk SET satuan_id = ? WHERE id = ?"), { kg, teh });
        // No unit has the id 9999, so this product has a dangling unit reference. Its other
        // category keeps it out of the list filtered by kat.
        db->exec(QStringLiteral("UPDATE produk SET satuan_id = 9999, kategori_id = ? WHERE id = ?"), { alat, air });
        db->exec(QStringLiteral("UPDATE produk SET is_active = 0 WHERE id = ?"), { lama });

        // Keeps the order of the rows, so the comparisons below check the sorting as well as the
        // content.
        auto names = [](const Rows &rows) {
            QStringList l;
            for (const Row &r : rows)
                l << r.value(QStringLiteral("nama")).toString();
            return l;
        };
        // No category means no filter. Teh was added before Air, so the expected order comes from
        // sorting by name, and the inactive product is left out.
        QCOMPARE(names(repo->loadProdukForZorvo(std::nullopt)),
            (QStringList { QStringLiteral("Air"), QStringLiteral("Teh") }));
        QCOMPARE(names(repo->loadProdukForZorvo(kat)), QStringList { QStringLiteral("Teh") });
        // A lookup by id ignores is_active, so a product taken off the list can still be resolved.
        QCOMPARE(repo->getProdukById(lama)->value(QStringLiteral("nama")).toString(), QStringLiteral("Barang Lama"));
        QCOMPARE(repo->getProdukById(teh)->value(QStringLiteral("satuan")).toString(), QStringLiteral("KGZ"));
        // The dangling unit reference falls back to PCS instead of losing the product, as an inner
        // join would.
        QCOMPARE(repo->getProdukById(air)->value(QStringLiteral("satuan_nama")).toString(), QStringLiteral("PCS"));
        QVERIFY(!repo->getProdukById(12345));
        db->exec(QStringLiteral("UPDATE produk SET is_active = 1 WHERE id = ?"), { lama });
        QCOMPARE(names(repo->loadProdukForZorvo(kat)),
            (QStringList { QStringLiteral("Barang Lama"), QStringLiteral("Teh") }));
        // Comparing positions instead of the whole list keeps this independent of other categories
        // in the table.
        QVERIFY(names(repo->loadKategori()).indexOf(QStringLiteral("Alat"))
            < names(repo->loadKategori()).indexOf(QStringLiteral("Minuman")));

        addSerial(*db, teh, QStringLiteral("A1"));
        addSerial(*db, teh, QStringLiteral("A2"));
        db->exec(QStringLiteral("UPDATE produk_imei SET status = 'sold' WHERE imei = 'A2'"));
        // A2 was marked as sold, so only A1 is still on offer.
        QCOMPARE(repo->getAvailableImeis(teh), QStringList { QStringLiteral("A1") });
        QVERIFY(repo->getAvailableImeis(air).isEmpty());

        // Zaki goes in before Adi so that insertion order cannot pass for the expected order by
        // name.
        db->insert(QStringLiteral("pekerja"), { { QStringLiteral("nama"), QStringLiteral("Zaki") } });
        db->insert(QStringLiteral("pekerja"), { { QStringLiteral("nama"), QStringLiteral("Adi") } });
        db->insert(QStringLiteral("pekerja"),
            { { QStringLiteral("nama"), QStringLiteral("Off") }, { QStringLiteral("is_active"), 0 } });
        QCOMPARE(names(repo->getAllPekerjaAktif()), (QStringList { QStringLiteral("Adi"), QStringLiteral("Zaki") }));
    }

    void cashTypes_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void cashTypes()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        // Starts from an empty table, so that the first reads meet the case of no default at all.
        db->exec(QStringLiteral("DELETE FROM jenis_kas"));
        QVERIFY(!repo->getDefaultJenisKasId());
        QCOMPARE(repo->getDefaultJenisKasName(), QStringLiteral("Tunai"));
        const qint64 kas = repo->insertJenisKas(QStringLiteral("Kas"));
        const qint64 bank = repo->insertJenisKas(QStringLiteral("Bank"));
        const qint64 qris = repo->insertJenisKas(QStringLiteral("QRIS"));
        // Names are unique both ways: a second Bank cannot be added, and QRIS cannot be renamed to
        // the taken Kas.
        QVERIFY_THROWS_EXCEPTION(DbError, repo->insertJenisKas(QStringLiteral("Bank")));
        QVERIFY_THROWS_EXCEPTION(DbError, repo->updateJenisKas(qris, QStringLiteral("Kas")));
        repo->setDefaultJenisKasById(qris);
        auto names = [](const Rows &rows) {
            QStringList l;
            for (const Row &r : rows)
                l << r.value(QStringLiteral("nama")).toString();
            return l;
        };
        // The default comes first and the others follow by name, although QRIS was added last.
        QCOMPARE(names(repo->getJenisKasList()),
            (QStringList { QStringLiteral("QRIS"), QStringLiteral("Bank"), QStringLiteral("Kas") }));
        QCOMPARE(repo->getDefaultJenisKasId().value_or(0), qris);
        QCOMPARE(repo->getDefaultJenisKasName(), QStringLiteral("QRIS"));
        repo->setJenisKasActive(qris, false);
        repo->setJenisKasActive(bank, false);
        QCOMPARE(names(repo->getJenisKas()), QStringList { QStringLiteral("Kas") });
        QCOMPARE(names(repo->getJenisKasList(false)),
            (QStringList { QStringLiteral("QRIS"), QStringLiteral("Bank"), QStringLiteral("Kas") }));
        // Switching a cash type off hides it from the active list but does not take the default
        // away from it.
        QCOMPARE(repo->getDefaultJenisKasId().value_or(0), qris);
        repo->updateJenisKas(kas, QStringLiteral("Tunai"));
        QCOMPARE(names(repo->getJenisKasList(false)).last(), QStringLiteral("Tunai"));
        // An unknown id clears the old default and sets no new one, so no row is flagged
        // afterwards and the name falls back to Tunai.
        repo->setDefaultJenisKasById(99999);
        QVERIFY(!repo->getDefaultJenisKasId());
        QCOMPARE(repo->getDefaultJenisKasName(), QStringLiteral("Tunai"));
        QCOMPARE(count(*db, QStringLiteral("jenis_kas"), QStringLiteral("is_default = 1")), 0);
    }
};

ZORVO_TEST(TstFakturAndLookups)
#include "tst_faktur_and_lookups.moc"
