/*
 * Checks two rules of the product master through the repository interfaces, with the same
 * expectations for SQLite and MySQL. The first test gives a product one kind of history, tries to
 * delete it, and then looks at the tables directly to see what remained. The second seeds a taken
 * name and a row of its own, attempts one insert or update, and compares the error text, the row
 * count and the stored description. Both take their cases from a _data function that crosses each
 * case with both engine names.
 */
#include "catalog_support.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/db_error.h"
#include "formats/iso_date.h"
#include "repositories/mysql/mysql_kategori_repository.h"
#include "repositories/mysql/mysql_produk_repository.h"
#include "repositories/mysql/mysql_satuan_repository.h"
#include "repositories/sqlite/sqlite_kategori_repository.h"
#include "repositories/sqlite/sqlite_produk_repository.h"
#include "repositories/sqlite/sqlite_satuan_repository.h"

#include <QTest>

namespace {

// One row of history of the product in the named table.
void addHistory(Database &db, const QString &kind, qint64 produk)
{
    // One time stamp serves all rows written by a call, so a document and its created_at agree.
    const QString now = IsoDate::now();
    // An empty kind matches no branch and writes nothing, which is what the "none" rows of the
    // test rely on.
    if (kind == QLatin1String("sale")) {
        ct::addSale(db, {}, { { { QStringLiteral("id_produk"), produk }, { QStringLiteral("jumlah"), 1.0 } } });
    } else if (kind == QLatin1String("purchase")) {
        // The purchase header comes first because its id links the detail row; the product is
        // referenced from the detail row alone.
        const qint64 beli = db.insert(QStringLiteral("pembelian"),
            { { QStringLiteral("no_faktur"), QStringLiteral("PB/1") }, { QStringLiteral("tanggal"), now },
                { QStringLiteral("created_at"), now } });
        db.insert(QStringLiteral("pembelian_detail"),
            { { QStringLiteral("id_pembelian"), beli }, { QStringLiteral("id_produk"), produk },
                { QStringLiteral("nama_produk"), QStringLiteral("Teh") }, { QStringLiteral("qty"), 2.0 },
                { QStringLiteral("harga_modal_per_unit"), 1000.0 }, { QStringLiteral("subtotal"), 2000.0 } });
    } else if (kind == QLatin1String("movement")) {
        // A stock movement has no parent document, so this single row is the whole history of the
        // product.
        db.insert(QStringLiteral("inventory"),
            { { QStringLiteral("id_produk"), produk }, { QStringLiteral("nama_produk"), QStringLiteral("Teh") },
                { QStringLiteral("jenis"), QStringLiteral("IN") }, { QStringLiteral("qty"), 3.0 },
                { QStringLiteral("harga_modal"), 1000.0 }, { QStringLiteral("no_faktur"), QStringLiteral("KN/1") },
                { QStringLiteral("referensi"), QStringLiteral("Terima Konsinyasi") },
                { QStringLiteral("timestamp"), now } });
    } else if (kind == QLatin1String("return")) {
        // As with a purchase, the product id sits in the detail row, so the check for history has
        // to look there and not in the header.
        const qint64 retur = db.insert(QStringLiteral("retur"),
            { { QStringLiteral("jenis"), QStringLiteral("BELI") },
                { QStringLiteral("no_retur"), QStringLiteral("RB/1") }, { QStringLiteral("tanggal"), now } });
        db.insert(QStringLiteral("retur_detail"),
            { { QStringLiteral("id_retur"), retur }, { QStringLiteral("id_produk"), produk },
                { QStringLiteral("qty"), 1.0 } });
    }
}

} // namespace

// The product master keeps what the records point at: a product with history
// is archived, and category and unit names stay unique with words a shop
// owner reads, the same on both engines.
class TstCatalogIntegrity : public zt::TestCase {
    Q_OBJECT

private slots:
    // Five kinds of history on two engines make ten rows, labelled for example "none sqlite" or
    // "sale mysql".
    void productWithHistoryIsArchivedNotDeleted_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("history"); // empty: none
        for (const char *kind : { "", "sale", "purchase", "movement", "return" }) {
            // *kind reads the first character, which is zero for the empty text, so that case gets
            // the label "none".
            for (const char *engine : { "sqlite", "mysql" })
                QTest::newRow(QByteArray(QByteArray(*kind ? kind : "none") + ' ' + engine).constData())
                    << QString::fromLatin1(engine) << QString::fromLatin1(kind);
        }
    }
    // The expected results all follow from whether history is empty: without history the delete
    // succeeds and the row is gone, with history it is refused and the product can still be
    // archived.
    void productWithHistoryIsArchivedNotDeleted()
    {
        QFETCH(QString, engine);
        QFETCH(QString, history);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = ct::repository<BaseProdukRepository, SqliteProdukRepository, MysqlProdukRepository>(engine, *db);
        const qint64 teh = ct::addProduk(*db, { { QStringLiteral("nama"), QStringLiteral("Teh") } });
        // The serial number is added in every case. It shows that a serial number alone does not
        // count as history, and it gives the later count something to find or miss.
        db->insert(QStringLiteral("produk_imei"),
            { { QStringLiteral("id_produk"), teh }, { QStringLiteral("imei"), QStringLiteral("SN1") },
                { QStringLiteral("created_at"), IsoDate::now() } });
        addHistory(*db, history, teh);

        QCOMPARE(repo->produkHasTransactions(teh), !history.isEmpty());
        // The delete itself refuses too, whoever calls it.
        QCOMPARE(repo->deleteProduk(teh), history.isEmpty());
        // Reading the table directly checks the stored result and not just the value that
        // deleteProduk returned.
        const bool kept = db->queryOne(QStringLiteral("SELECT id FROM produk WHERE id = ?"), { teh }).has_value();
        QCOMPARE(kept, !history.isEmpty());
        // A deleted product leaves no serial numbers behind on either engine.
        QCOMPARE(ct::number(*db, QStringLiteral("SELECT COUNT(*) FROM produk_imei")), kept ? 1.0 : 0.0);
        // Archiving is tried only where the product survived; it must clear is_active and leave
        // the row in place.
        if (kept) {
            QVERIFY(repo->archiveProduk(teh));
            QCOMPARE(ct::number(*db, QStringLiteral("SELECT is_active FROM produk WHERE id = ?"), { teh }), 0.0);
        }
    }

    void takenNamesAreRefusedInWords_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("nama");
        QTest::addColumn<QString>("message"); // empty: saved
        // list picks the repository and table, action picks the call, nama is the name to save,
        // and message is the exact error text expected.
        struct Case {
            const char *name, *list, *action, *nama, *message;
        };
        // "Minuman" and "DUS" are the names already taken when the action runs. The MINUMAN case
        // requires names differing only in letter case to collide on both engines, with the
        // message quoting the name as it was typed. The "keep" cases make sure the uniqueness
        // check does not trip over the row being saved.
        const Case cases[] = {
            { "new category, same name", "kategori", "insert", "Minuman", "Kategori \"Minuman\" sudah ada." },
            { "new category, other case", "kategori", "insert", "MINUMAN", "Kategori \"MINUMAN\" sudah ada." },
            { "category renamed onto another", "kategori", "rename", "Minuman", "Kategori \"Minuman\" sudah ada." },
            { "category saved under its own name", "kategori", "keep", "Makanan", "" },
            { "new unit, same name", "satuan", "insert", "DUS", "Satuan \"DUS\" sudah ada." },
            { "unit renamed onto another", "satuan", "rename", "DUS", "Satuan \"DUS\" sudah ada." },
            { "new unit named like a deleted one", "satuan", "insert", "LUSIN",
                "Satuan \"LUSIN\" sudah pernah dibuat lalu dihapus; gunakan nama lain." },
            { "unit saved under its own name", "satuan", "keep", "KARTON", "" },
        };
        for (const Case &c : cases) {
            for (const char *engine : { "sqlite", "mysql" })
                QTest::newRow(QByteArray(QByteArray(c.name) + ' ' + engine).constData())
                    << QString::fromLatin1(engine) << QString::fromLatin1(c.list) << QString::fromLatin1(c.action)
                    << QString::fromLatin1(c.nama) << QString::fromLatin1(c.message);
        }
    }
    void takenNamesAreRefusedInWords()
    {
        QFETCH(QString, engine);
        QFETCH(QString, list);
        QFETCH(QString, action);
        QFETCH(QString, nama);
        QFETCH(QString, message);
        auto db = ZT_OPEN_ENGINE(engine);
        ct::ensureDefaultUnits(*db);
        auto kategori
            = ct::repository<BaseKategoriRepository, SqliteKategoriRepository, MysqlKategoriRepository>(engine, *db);
        auto satuan = ct::repository<BaseSatuanRepository, SqliteSatuanRepository, MysqlSatuanRepository>(engine, *db);
        const bool isKategori = list == QLatin1String("kategori");
        const QString table = isKategori ? QStringLiteral("kategori_produk") : QStringLiteral("satuan_produk");
        // The row is taken by value, so the lambda can set the name and is_active without touching
        // the caller's copy. It returns the new id from whichever repository the case uses.
        const auto add = [&](const char *name, Row row = {}) {
            row.insert(QStringLiteral("nama"), QString::fromLatin1(name));
            row.insert(QStringLiteral("is_active"), 1);
            return isKategori ? kategori->insertKategori(row) : satuan->insertSatuan(row);
        };
        // The first row holds the taken name; the second, own, is the one that rename and keep
        // update.
        add(isKategori ? "Minuman" : "DUS");
        const qint64 own = add(isKategori ? "Makanan" : "KARTON");
        // LUSIN is created and deleted at once, so that its name has been used before but belongs
        // to no active unit.
        if (!isKategori)
            QVERIFY(satuan->deleteSatuan(add("LUSIN")));
        // Counted after the set-up, so a later difference can only come from the action under
        // test.
        const qint64 rows = qint64(ct::number(*db, QStringLiteral("SELECT COUNT(*) FROM ") + table));

        // Stays empty when nothing is thrown, which equals the empty message of the cases that
        // expect a save.
        QString refused;
        try {
            // The description "x" is a marker: own was seeded without one, so finding it there
            // later proves that the update was written.
            const Row row { { QStringLiteral("nama"), nama }, { QStringLiteral("deskripsi"), QStringLiteral("x") },
                { QStringLiteral("is_active"), 1 } };
            // "rename" and "keep" share the update calls and differ only in nama, which is either
            // the taken name or the row's own.
            if (action == QLatin1String("insert"))
                add(nama.toLatin1().constData(), row);
            else if (isKategori)
                kategori->updateKategori(own, row);
            else
                satuan->updateSatuan(own, row);
        } catch (const DbError &e) {
            refused = e.message();
        }
        QCOMPARE(refused, message);
        // A saved insert would add one row; the cases listed above are refused inserts and
        // updates, so each expects the count unchanged.
        QCOMPARE(qint64(ct::number(*db, QStringLiteral("SELECT COUNT(*) FROM ") + table)),
            rows + (message.isEmpty() && action == QLatin1String("insert") ? 1 : 0));
        // A refused rename leaves the row as it was.
        QCOMPARE(db->scalar(QStringLiteral("SELECT deskripsi FROM ") + table + QStringLiteral(" WHERE id = ?"), { own })
                     .toString(),
            message.isEmpty() ? QStringLiteral("x") : QString());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated moc code has to be included
// after it.
ZORVO_TEST(TstCatalogIntegrity)
#include "tst_catalog_integrity.moc"
