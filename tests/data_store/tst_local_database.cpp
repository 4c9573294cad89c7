/*
 * Checks how the local database file is created, reopened, repaired or refused.
 * DBHelper::database() serves the shop's own file as one shared handle, while DBHelper::openFile()
 * brings a file at a given path up to the current schema. The tests compare the result with the
 * descriptions in schema::tables(), so a schema change is followed without listing each table
 * here. The repair tests first write a file in an inner block, so that its handle is released
 * before the file is opened again.
 */
#include "database/database_provider.h"
#include "database/db_helper.h"
#include "database/schema.h"
#include "test_case.h"
#include "test_registry.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

namespace {

// The whole schema and every row, as text: two equal dumps mean nothing changed.
QString dump(Database &db)
{
    QStringList out;
    // Names starting with sqlite_ belong to SQLite itself and are left out. Sorting by type and
    // name keeps two dumps comparable.
    for (const Row &r : db.query(QStringLiteral(
             "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name")))
        out << r.value(QStringLiteral("sql")).toString();
    for (const schema::Table &t : schema::tables()) {
        // A described table may be absent from the file, and selecting from it would throw.
        if (!db.tableExists(t.name))
            continue;
        // Without the sorting SQLite may return rows in any order, and equal contents could give
        // different dumps.
        for (const Row &r : db.query(QStringLiteral("SELECT * FROM ") + t.name + QStringLiteral(" ORDER BY id"))) {
            QStringList cells;
            // NULL gets a word of its own, because toString() would turn it into the same text as
            // an empty string.
            for (auto it = r.cbegin(); it != r.cend(); ++it)
                cells << it.key() + u'=' + (it.value().isNull() ? QStringLiteral("NULL") : it.value().toString());
            out << t.name + u':' + cells.join(u',');
        }
    }
    return out.join(u'\n');
}

// Counts rows, optionally limited by a condition. Table and condition are pasted into the SQL as
// they stand, so pass only fixed text.
qint64 count(Database &db, const QString &table, const QString &where = {})
{
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table
            + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
        .toLongLong();
}

// Hashes the whole content to show that a file was not touched. A file that cannot be read gives
// an empty result.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TstLocalDatabase : public zt::TestCase {
    Q_OBJECT

private:
    // Gives a path inside the test's home folder, apart from the database that
    // DBHelper::database() opens.
    QString tempFile(const QString &name) const { return home().path() + u'/' + name; }

private slots:
    void freshOpenCreatesSchemaAndSeeds()
    {
        // The file must not exist yet, otherwise the test would check an upgrade and not a first
        // start.
        QVERIFY(!QFile::exists(DBHelper::databasePath()));
        SqliteDatabase &db = DBHelper::database();
        QVERIFY(QFile::exists(DBHelper::databasePath()));
        QCOMPARE(db.userVersion(), schema::kVersion);

        // The 41 tables of the shop's schema (with the money an edited sale
        // moved and the cash types a return left), the bill-payment orders,
        // the LAN sync keys, the write keys and the shop's settings.
        QCOMPARE(
            count(db, QStringLiteral("sqlite_master"), QStringLiteral("type='table' AND name <> 'sqlite_sequence'")),
            qint64(45));
        for (const schema::Table &t : schema::tables()) {
            // Columns marked serverOnly do not belong in the local file and are skipped. A name
            // for which column() finds no description is still expected. Both lists are sorted
            // because only the set of columns matters, not their order.
            QStringList expected;
            for (const QString &c : t.columnNames()) {
                if (!t.column(c) || !t.column(c)->serverOnly)
                    expected << c;
            }
            QStringList actual = db.columnsOf(t.name);
            expected.sort();
            actual.sort();
            QCOMPARE(actual, expected);
        }
        const Rows indexes = db.query(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'idx_%' ORDER BY name"));
        // Every index the schema describes: the eight of schema 43 and those the look-ups need.
        qsizetype described = 0;
        // The expected number is added up from the descriptions, so a new index needs no change
        // here. The lower bound guards against descriptions that list too few indexes.
        for (const schema::Table &t : schema::tables())
            described += t.indexes.size();
        QVERIFY(described >= 8);
        QCOMPARE(indexes.size(), described);

        QCOMPARE(db.scalar(QStringLiteral("SELECT nama FROM kategori_produk WHERE id = 1")).toString(),
            QStringLiteral("Non Kategori"));
        // The inner query fixes the order by id before group_concat joins the names; the joined
        // text then proves both the names and their ids' sequence.
        QCOMPARE(db.scalar(QStringLiteral(
                               "SELECT group_concat(nama, ',') FROM (SELECT nama FROM satuan_produk ORDER BY id)"))
                     .toString(),
            QStringLiteral("PCS,KG,BUNGKUS"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT deskripsi FROM satuan_produk WHERE id = 3")).toString(),
            QStringLiteral("Bungkus / Pack"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT nama FROM jenis_kas WHERE is_default = 1")).toString(),
            QStringLiteral("Kas"));
        QCOMPARE(count(db, QStringLiteral("poin_rules")), qint64(5));
        QCOMPARE(count(db, QStringLiteral("poin_rules"), QStringLiteral("is_active = 1")), qint64(1));
        // Compared as raw text, so spacing and key order of the stored JSON count as well.
        QCOMPARE(db.scalar(QStringLiteral("SELECT trigger_config FROM poin_rules WHERE id = 2")).toString(),
            QStringLiteral(R"({"days":["saturday","sunday"],"min_amount":100000})"));
        QCOMPARE(count(db, QStringLiteral("coa")), qint64(24));
        // The first and the last account are checked with their ids: together with the count of 24
        // this shows that the chart was inserted in its fixed order.
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT kode_akun FROM coa WHERE id = 1")).toString(), QStringLiteral("1-1001"));
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT kode_akun FROM coa WHERE id = 24")).toString(), QStringLiteral("6-1009"));
        // Both ways of access must lead to the same object. Two handles on one file would not
        // share an open transaction.
        QCOMPARE(&DatabaseProvider::instance().database(), &db);
    }

    // Opening runs creation, seeding and repair again, and on a complete file none of them may add
    // or alter anything.
    void secondOpenChangesNothing()
    {
        const QString before = dump(DBHelper::database());
        // Without closing, the next call would return the handle that is already open and the test
        // would prove nothing.
        DBHelper::closeForTests();
        const QString after = dump(DBHelper::database());
        QCOMPARE(after, before);
    }

    // Every look-up by a foreign key has an index that starts with it, so a
    // question about one sale, shift or purchase never reads a whole table
    // of years (and deleting a row never scans its children).
    void everyForeignKeyHasItsIndex()
    {
        SqliteDatabase &db = DBHelper::database();
        QStringList missing;
        for (const schema::Table &t : schema::tables()) {
            // Collects the first column of each index. Only that position counts: an index on (a,
            // b) serves a look-up by a, but not one by b alone.
            QSet<QString> leading;
            for (const Row &i : db.query(QStringLiteral("PRAGMA index_list(") + t.name + u')')) {
                const Rows cols = db.query(QStringLiteral("PRAGMA index_info(\"")
                    + i.value(QStringLiteral("name")).toString() + QStringLiteral("\")"));
                for (const Row &c : cols) {
                    if (c.value(QStringLiteral("seqno")).toInt() == 0)
                        leading.insert(c.value(QStringLiteral("name")).toString());
                }
            }
            for (const Row &fk : db.query(QStringLiteral("PRAGMA foreign_key_list(") + t.name + u')')) {
                const QString column = fk.value(QStringLiteral("from")).toString();
                if (!leading.contains(column))
                    missing << t.name + u'.' + column;
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
        // The look-ups by a reference the schema does not declare as a key.
        for (const char *index :
            { "idx_pembelian_detail_pembelian", "idx_pembayaran_hutang_penjualan", "idx_tabungan_mutasi_konsumen",
                "idx_tabungan_mutasi_penjualan", "idx_retur_faktur_asal", "idx_penjualan_detail_produk" })
            QVERIFY2(db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?"),
                           { QString::fromLatin1(index) })
                         .toLongLong()
                    == 1,
                index);
    }

    // Inserts rows with almost no values to see which defaults the schema fills in, then violates
    // the unique columns one after the other.
    void schemaDefaultsAndUniqueKeys()
    {
        SqliteDatabase &db = DBHelper::database();
        const qint64 produk
            = db.insert(QStringLiteral("produk"), { { QStringLiteral("nama"), QStringLiteral("Kopi") } });
        const Row p = *db.queryOne(QStringLiteral("SELECT * FROM produk WHERE id = ?"), { produk });
        // The defaults of 1 point to the seeded category "Non Kategori" and the seeded unit "PCS",
        // so those two rows have to keep their ids.
        QCOMPARE(p.value(QStringLiteral("kategori_id")).toLongLong(), 1);
        QCOMPARE(p.value(QStringLiteral("satuan_id")).toLongLong(), 1);
        QCOMPARE(p.value(QStringLiteral("satuan_durasi_sewa")).toString(), QStringLiteral("Hari"));
        QVERIFY(p.value(QStringLiteral("barcode")).isNull());

        const qint64 sale = db.insert(QStringLiteral("penjualan"), { { QStringLiteral("total"), 1000.0 } });
        const Row s = *db.queryOne(
            QStringLiteral("SELECT status, jenis_kas, status_sewa FROM penjualan WHERE id = ?"), { sale });
        QCOMPARE(s.value(QStringLiteral("status")).toString(), QStringLiteral("completed"));
        QCOMPARE(s.value(QStringLiteral("jenis_kas")).toString(), QStringLiteral("Kas"));
        QCOMPARE(s.value(QStringLiteral("status_sewa")).toString(), QStringLiteral("none"));

        // The names differ but the phone number is the same, so the refusal can only come from
        // no_hp.
        db.insert(QStringLiteral("konsumen"),
            { { QStringLiteral("nama"), QStringLiteral("A") }, { QStringLiteral("no_hp"), QStringLiteral("0812") } });
        QVERIFY_THROWS_EXCEPTION(DbError,
            db.insert(QStringLiteral("konsumen"),
                { { QStringLiteral("nama"), QStringLiteral("B") },
                    { QStringLiteral("no_hp"), QStringLiteral("0812") } }));
        // "PCS" and the account code "1-1001" are already there from seeding, so a single insert
        // is enough to collide.
        QVERIFY_THROWS_EXCEPTION(
            DbError, db.insert(QStringLiteral("satuan_produk"), { { QStringLiteral("nama"), QStringLiteral("PCS") } }));
        QVERIFY_THROWS_EXCEPTION(DbError,
            db.insert(QStringLiteral("coa"),
                { { QStringLiteral("kode_akun"), QStringLiteral("1-1001") },
                    { QStringLiteral("nama_akun"), QStringLiteral("x") },
                    { QStringLiteral("tipe"), QStringLiteral("ASET") },
                    { QStringLiteral("saldo_normal"), QStringLiteral("DEBIT") } }));
    }

    // Damages a complete file in several ways and opens it again. The repair must restore tables,
    // columns, an index and seed rows, and must fill restored columns from data that is still
    // there.
    void repairCompletesDamagedFile()
    {
        const QString path = tempFile(QStringLiteral("damaged.db"));
        {
            auto db = DBHelper::openFile(path);
            // These are the first rows of a new file, so sale, product and detail each get id 1.
            // The detail and the checks further down rely on that.
            db->insert(QStringLiteral("penjualan"),
                { { QStringLiteral("no_faktur"), QStringLiteral("INV/1") }, { QStringLiteral("total"), 5000.0 } });
            db->insert(QStringLiteral("produk"),
                { { QStringLiteral("nama"), QStringLiteral("Titip") }, { QStringLiteral("is_konsinyasi"), 1 } });
            db->insert(QStringLiteral("penjualan_detail"),
                { { QStringLiteral("id_penjualan"), 1 }, { QStringLiteral("id_produk"), 1 },
                    { QStringLiteral("jumlah"), 1.0 } });
            db->exec(QStringLiteral("DROP TABLE tabungan_mutasi"));
            db->exec(QStringLiteral("DROP TABLE kas_sesi"));
            db->exec(QStringLiteral("DROP INDEX idx_produk_satuan"));
            // Dropping the column also loses its values. What appears in subtotal after the repair
            // must have been worked out anew.
            db->exec(QStringLiteral("ALTER TABLE penjualan DROP COLUMN subtotal"));
            db->exec(QStringLiteral("ALTER TABLE penjualan DROP COLUMN status_sewa"));
            db->exec(QStringLiteral("ALTER TABLE penjualan_detail DROP COLUMN is_konsinyasi"));
            db->exec(QStringLiteral("ALTER TABLE users DROP COLUMN master_pin"));
            db->exec(QStringLiteral("DELETE FROM kategori_produk"));
            db->exec(QStringLiteral("DELETE FROM coa WHERE kode_akun IN ('2-1004', '4-1004')"));
        }
        // The handle above was released at the end of its block, so this is a real second opening,
        // and it does the repair.
        auto db = DBHelper::openFile(path);
        QVERIFY(db->tableExists(QStringLiteral("tabungan_mutasi")));
        QVERIFY(db->tableExists(QStringLiteral("kas_sesi")));
        QVERIFY(db->columnsOf(QStringLiteral("users")).contains(QStringLiteral("master_pin")));
        QVERIFY(db->queryOne(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'idx_produk_satuan'")));
        const Row sale
            = *db->queryOne(QStringLiteral("SELECT no_faktur, subtotal, status_sewa FROM penjualan WHERE id = 1"));
        QCOMPARE(sale.value(QStringLiteral("no_faktur")).toString(), QStringLiteral("INV/1"));
        // Subtotal comes back as 5000, the total of the sale, and not as an empty or zero default.
        QCOMPARE(sale.value(QStringLiteral("subtotal")).toDouble(), 5000.0);
        QCOMPARE(sale.value(QStringLiteral("status_sewa")).toString(), QStringLiteral("none"));
        // The flag is recovered from the product of the detail line, which was stored with
        // is_konsinyasi 1. A plain default would not tell consignment goods apart.
        QCOMPARE(db->scalar(QStringLiteral("SELECT is_konsinyasi FROM penjualan_detail WHERE id = 1")).toInt(), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT nama FROM kategori_produk WHERE id = 1")).toString(),
            QStringLiteral("Non Kategori"));
        // The two deleted accounts are back, and none of the 22 others was doubled.
        QCOMPARE(count(*db, QStringLiteral("coa")), qint64(24));
        QCOMPARE(db->userVersion(), schema::kVersion);
    }

    // A chart of accounts that the shop has cut down must stay that way; only an empty one is
    // filled completely. With one account left, the repair adds its own two and gives 3. With none
    // left, the full 24 return.
    void emptyCoaIsSeededButPartialCoaIsNot()
    {
        const QString path = tempFile(QStringLiteral("coa.db"));
        {
            auto db = DBHelper::openFile(path);
            db->exec(QStringLiteral("DELETE FROM coa WHERE kode_akun NOT IN ('1-1001')"));
        }
        {
            auto db = DBHelper::openFile(path);
            // Only the two accounts the repair owns come back.
            QCOMPARE(count(*db, QStringLiteral("coa")), qint64(3));
            QVERIFY(db->queryOne(QStringLiteral("SELECT id FROM coa WHERE kode_akun = '2-1004'")));
            db->exec(QStringLiteral("DELETE FROM coa"));
        }
        auto db = DBHelper::openFile(path);
        QCOMPARE(count(*db, QStringLiteral("coa")), qint64(24));
    }

    // A file written without DBHelper has version 0 but may already hold tables. Opening must add
    // what is lacking and keep the rows, where a plain creation would stumble over the existing
    // tables.
    void versionZeroFileWithSomeTablesOpens()
    {
        const QString path = tempFile(QStringLiteral("partial.db"));
        {
            auto raw = SqliteDatabase::open(path);
            raw->exec(QStringLiteral("CREATE TABLE produk (id INTEGER PRIMARY KEY AUTOINCREMENT, nama TEXT)"));
            raw->exec(QStringLiteral("INSERT INTO produk (nama) VALUES ('Lama')"));
            // Jenis_kas already contains the default "Kas", so seeding must notice it. The count
            // of 1 checked below shows that no second entry was made.
            raw->exec(QStringLiteral("CREATE TABLE jenis_kas (id INTEGER PRIMARY KEY AUTOINCREMENT, nama TEXT UNIQUE, "
                                     "is_default INTEGER DEFAULT 0, is_active INTEGER DEFAULT 1)"));
            raw->exec(QStringLiteral("INSERT INTO jenis_kas (nama, is_default) VALUES ('Kas', 1)"));
        }
        auto db = DBHelper::openFile(path);
        QCOMPARE(db->userVersion(), schema::kVersion);
        QCOMPARE(db->scalar(QStringLiteral("SELECT nama FROM produk WHERE id = 1")).toString(), QStringLiteral("Lama"));
        // The existing table had only id and nama. The other columns have to be added to it in
        // place, since its row "Lama" is still there.
        QVERIFY(db->columnsOf(QStringLiteral("produk")).contains(QStringLiteral("satuan_id")));
        QCOMPARE(count(*db, QStringLiteral("jenis_kas")), qint64(1));
        QCOMPARE(count(*db, QStringLiteral("coa")), qint64(24));
    }

    void unopenableFilesAreRefusedAndLeftAlone_data()
    {
        // A version above 0 asks for a valid SQLite file with that version number, and content is
        // then not used. Version 0 means that the bytes in content become the file.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("version");
        QTest::newRow("newer version") << QByteArray() << schema::kVersion + 1;
        QByteArray noise(8192, '\0');
        // The fixed seed makes the same bytes at each run, so a failure can be repeated.
        QRandomGenerator gen(42);
        for (char &c : noise)
            c = char(gen.bounded(256));
        QTest::newRow("random bytes") << noise << 0;
        QTest::newRow("text file") << QByteArray("bukan database\n").repeated(100) << 0;
    }

    // Refusing is only half of the rule: a file that cannot be used may still matter to its owner,
    // so it has to stay the same byte for byte.
    void unopenableFilesAreRefusedAndLeftAlone()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, version);
        const QString path = tempFile(QStringLiteral("bad.db"));
        if (version > 0) {
            auto raw = SqliteDatabase::open(path);
            // The file needs real content, so that the version number is the only reason to refuse
            // it.
            raw->exec(QStringLiteral("CREATE TABLE x (id INTEGER)"));
            raw->setUserVersion(version);
        } else {
            // The file object is destroyed at the end of this block, which writes out buffered
            // bytes before the hash is taken.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QByteArray before = fileHash(path);
        try {
            DBHelper::openFile(path);
            QFAIL("the file was opened");
        } catch (const DbError &e) {
            // Each refusal needs a text for the user. For a file from a newer version it must say
            // so ("lebih baru"), because the remedy differs from that for a broken file.
            QVERIFY(!e.message().isEmpty());
            if (version > 0)
                QVERIFY(e.message().contains(QStringLiteral("lebih baru")));
        }
        QCOMPARE(fileHash(path), before);
    }
};

ZORVO_TEST(TstLocalDatabase)
#include "tst_local_database.moc"
