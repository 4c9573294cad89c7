#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "helpers/faktur_helper.h"

#include <QTest>

using namespace sales;
using namespace Qt::StringLiterals;

class TstFakturAndLookups : public zt::TestCase {
    Q_OBJECT

private slots:
    void numberParts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("customer") << u"Warung Mawar 2"_s << u"0812-3456-7890"_s << u"67890/warungmawar2"_s;
        QTest::newRow("international phone") << u"Toko Sinar"_s << u"+62 812-3456-7890"_s << u"67890/tokosinar"_s;
        QTest::newRow("short phone") << u"Ani"_s << u"123"_s << u"123/ani"_s;
        QTest::newRow("no digits") << u"Ani"_s << u"-"_s << u"/ani"_s;
        QTest::newRow("purchase in lower case") << u"CV Sumber Air"_s << u"pb"_s << u"PB/cvsumberair"_s;
        QTest::newRow("consignment") << u"Pak Joko"_s << u"Kn"_s << u"KN/pakjoko"_s;
        QTest::newRow("consignment return") << u"Pak Joko"_s << u"rk"_s << u"RK/pakjoko"_s;
        QTest::newRow("name without letters") << u"☕ !!"_s << u"00000"_s << u"00000/"_s;
        QTest::newRow("guest") << u"guest"_s << u"00000"_s << u"00000/guest"_s;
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
        try {
            FakturHelper::generateFaktur(u"a"_s, u"1"_s);
            QFAIL("no error without a repository");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), u"FakturHelper must be initialized with a repository"_s);
        }
        auto db = zt::freshSqliteDatabase();
        auto repo = repoFor(u"sqlite"_s, *db);
        FakturHelper::setRepo(repo.get());
        db->insert(u"pembelian"_s,
            { { u"no_faktur"_s, u"PB/cvsumberair/00001"_s }, { u"tanggal"_s, u"x"_s }, { u"created_at"_s, u"x"_s } });
        QCOMPARE(FakturHelper::generateFaktur(u"CV Sumber Air"_s, u"PB"_s, u"pembelian"_s), u"PB/cvsumberair/00002"_s);
        QCOMPARE(FakturHelper::generateFaktur(u"CV Sumber Air"_s, u"PB"_s), u"PB/cvsumberair/00001"_s);
        // Per prefix: another phone number starts again.
        db->insert(u"penjualan"_s, { { u"no_faktur"_s, u"11111/ani/00001"_s } });
        QCOMPARE(FakturHelper::generateFaktur(u"Ani"_s, u"22222"_s), u"22222/ani/00001"_s);
        QCOMPARE(FakturHelper::generateFaktur(u"Ani"_s, u"11111"_s), u"11111/ani/00002"_s);
    }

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
        const qint64 kat = db->insert(u"kategori_produk"_s, { { u"nama"_s, u"Minuman"_s } });
        const qint64 alat = db->insert(u"kategori_produk"_s, { { u"nama"_s, u"Alat"_s } });
        const qint64 kg = db->insert(u"satuan_produk"_s, { { u"nama"_s, u"KGZ"_s } });
        const qint64 teh = addProduct(*db, u"Teh"_s, 1, true);
        const qint64 air = addProduct(*db, u"Air"_s, 1, true);
        const qint64 lama = addProduct(*db, u"Barang Lama"_s, 1, true);
        db->exec(u"UPDATE produk SET kategori_id = ? WHERE id IN (?, ?)"_s, { kat, teh, lama });
        db->exec(u"UPDATE produk SET satuan_id = ? WHERE id = ?"_s, { kg, teh });
        db->exec(u"UPDATE produk SET satuan_id = 9999, kategori_id = ? WHERE id = ?"_s, { alat, air });
        db->exec(u"UPDATE produk SET is_active = 0 WHERE id = ?"_s, { lama });

        auto names = [](const Rows &rows) {
            QStringList l;
            for (const Row &r : rows)
                l << r.value(u"nama"_s).toString();
            return l;
        };
        QCOMPARE(names(repo->loadProdukForZorvo(std::nullopt)), (QStringList { u"Air"_s, u"Teh"_s }));
        QCOMPARE(names(repo->loadProdukForZorvo(kat)), QStringList { u"Teh"_s });
        QCOMPARE(repo->getProdukById(lama)->value(u"nama"_s).toString(), u"Barang Lama"_s);
        QCOMPARE(repo->getProdukById(teh)->value(u"satuan"_s).toString(), u"KGZ"_s);
        QCOMPARE(repo->getProdukById(air)->value(u"satuan_nama"_s).toString(), u"PCS"_s);
        QVERIFY(!repo->getProdukById(12345));
        db->exec(u"UPDATE produk SET is_active = 1 WHERE id = ?"_s, { lama });
        QCOMPARE(names(repo->loadProdukForZorvo(kat)), (QStringList { u"Barang Lama"_s, u"Teh"_s }));
        QVERIFY(names(repo->loadKategori()).indexOf(u"Alat"_s) < names(repo->loadKategori()).indexOf(u"Minuman"_s));

        addSerial(*db, teh, u"A1"_s);
        addSerial(*db, teh, u"A2"_s);
        db->exec(u"UPDATE produk_imei SET status = 'sold' WHERE imei = 'A2'"_s);
        QCOMPARE(repo->getAvailableImeis(teh), QStringList { u"A1"_s });
        QVERIFY(repo->getAvailableImeis(air).isEmpty());

        db->insert(u"pekerja"_s, { { u"nama"_s, u"Zaki"_s } });
        db->insert(u"pekerja"_s, { { u"nama"_s, u"Adi"_s } });
        db->insert(u"pekerja"_s, { { u"nama"_s, u"Off"_s }, { u"is_active"_s, 0 } });
        QCOMPARE(names(repo->getAllPekerjaAktif()), (QStringList { u"Adi"_s, u"Zaki"_s }));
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
        db->exec(u"DELETE FROM jenis_kas"_s);
        QVERIFY(!repo->getDefaultJenisKasId());
        QCOMPARE(repo->getDefaultJenisKasName(), u"Tunai"_s);
        const qint64 kas = repo->insertJenisKas(u"Kas"_s);
        const qint64 bank = repo->insertJenisKas(u"Bank"_s);
        const qint64 qris = repo->insertJenisKas(u"QRIS"_s);
        QVERIFY_THROWS_EXCEPTION(DbError, repo->insertJenisKas(u"Bank"_s));
        QVERIFY_THROWS_EXCEPTION(DbError, repo->updateJenisKas(qris, u"Kas"_s));
        repo->setDefaultJenisKasById(qris);
        auto names = [](const Rows &rows) {
            QStringList l;
            for (const Row &r : rows)
                l << r.value(u"nama"_s).toString();
            return l;
        };
        QCOMPARE(names(repo->getJenisKasList()), (QStringList { u"QRIS"_s, u"Bank"_s, u"Kas"_s }));
        QCOMPARE(repo->getDefaultJenisKasId().value_or(0), qris);
        QCOMPARE(repo->getDefaultJenisKasName(), u"QRIS"_s);
        repo->setJenisKasActive(qris, false);
        repo->setJenisKasActive(bank, false);
        QCOMPARE(names(repo->getJenisKas()), QStringList { u"Kas"_s });
        QCOMPARE(names(repo->getJenisKasList(false)), (QStringList { u"QRIS"_s, u"Bank"_s, u"Kas"_s }));
        QCOMPARE(repo->getDefaultJenisKasId().value_or(0), qris);
        repo->updateJenisKas(kas, u"Tunai"_s);
        QCOMPARE(names(repo->getJenisKasList(false)).last(), u"Tunai"_s);
        repo->setDefaultJenisKasById(99999);
        QVERIFY(!repo->getDefaultJenisKasId());
        QCOMPARE(repo->getDefaultJenisKasName(), u"Tunai"_s);
        QCOMPARE(count(*db, u"jenis_kas"_s, u"is_default = 1"_s), 0);
    }
};

ZORVO_TEST(TstFakturAndLookups)
#include "tst_faktur_and_lookups.moc"
