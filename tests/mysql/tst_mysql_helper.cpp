#include "engines.h"
#include "mysql_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/db_helper.h"
#include "database/mysql_helper.h"
#include "database/schema.h"
#include "database/secret_store.h"

#include <QDir>
#include <QSettings>
#include <QTest>

namespace {

QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

template<typename F> std::optional<DbError> errorOf(F &&work)
{
    try {
        work();
    } catch (const DbError &e) {
        return e;
    }
    return std::nullopt;
}

// One line per row, the columns in name order; created_at and the like
// differ by the moment of seeding and are left out.
QStringList rowsAsText(Database &db, const QString &table)
{
    QStringList out;
    for (const Row &r : db.query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY id"))) {
        QStringList cells;
        for (auto it = r.cbegin(); it != r.cend(); ++it) {
            if (it.key() == QLatin1String("created_at") || it.key() == QLatin1String("updated_at"))
                continue;
            cells.append(it.key() + u'=' + (it.value().isNull() ? QStringLiteral("NULL") : it.value().toString()));
        }
        out.append(cells.join(u'|'));
    }
    return out;
}

// Everything a start could change: tables, column definitions, row counts
// and the default rows themselves.
QStringList snapshot(Database &db)
{
    QStringList out;
    for (const Row &r :
        db.query(QStringLiteral(
            "SELECT TABLE_NAME AS t, COLUMN_NAME AS c, COLUMN_TYPE AS ty, IS_NULLABLE AS n, COLUMN_DEFAULT AS d "
            "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME, ORDINAL_POSITION"))) {
        QStringList cells;
        for (auto it = r.cbegin(); it != r.cend(); ++it)
            cells.append(it.value().toString());
        out.append(cells.join(u'|'));
    }
    for (const QString &t : zt::mysql::tablesOf(db))
        out.append(t + QStringLiteral(" rows ") + db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + t).toString());
    for (const char *t : { "kategori_produk", "satuan_produk", "jenis_kas", "poin_rules", "coa" })
        out.append(rowsAsText(db, QString::fromLatin1(t)));
    return out;
}

// A store whose every read fails, as on a computer without a keychain.
class UnavailableSecretStore final : public SecretStore {
public:
    std::optional<QString> read(const QString &) override { throw DbError(QStringLiteral("keychain tidak tersedia")); }
    void write(const QString &, const QString &) override { throw DbError(QStringLiteral("keychain tidak tersedia")); }
    void remove(const QString &) override { throw DbError(QStringLiteral("keychain tidak tersedia")); }
};

// A store that, while MySQLHelper waits for it, lets other work ask for the
// server (as an event handled during a keychain wait could).
class ReentrantSecretStore final : public SecretStore {
public:
    explicit ReentrantSecretStore(QString password)
        : m_password(std::move(password))
    {
    }
    std::optional<QString> read(const QString &) override
    {
        MySQLHelper::initPool(); // returns at once: one is running
        innerHadPool = MySQLHelper::hasPool();
        innerError = errorOf([] { MySQLHelper::pool(); });
        return m_password;
    }
    void write(const QString &, const QString &value) override { m_password = value; }
    void remove(const QString &) override { m_password.clear(); }

    bool innerHadPool = true;
    std::optional<DbError> innerError;

private:
    QString m_password;
};

} // namespace

class TstMySQLHelper : public zt::TestCase {
    Q_OBJECT

private:
    MysqlConnectionSettings m_server;
    QStringList m_databases;
    QStringList m_users;

    // Points the helper at a new database name on the test server.
    MysqlConnectionSettings useNewDatabase(const QString &name = {})
    {
        MysqlConnectionSettings s = m_server;
        s.database = name.isEmpty() ? zt::mysql::uniqueName(QStringLiteral("zt_helper")) : name;
        m_databases.append(s.database);
        zt::mysql::useSettings(s);
        return s;
    }

private slots:
    void init()
    {
        zt::TestCase::init();
        if (auto s = zt::testMysqlSettings())
            m_server = *s;
    }

    void cleanup()
    {
        MySQLHelper::closePool();
        for (const QString &db : std::as_const(m_databases))
            zt::mysql::dropDatabase(m_server, db);
        for (const QString &user : std::as_const(m_users)) {
            try {
                zt::mysql::connect(m_server)->exec(
                    QStringLiteral("DROP USER IF EXISTS '") + user + QStringLiteral("'@'127.0.0.1'"));
            } catch (const DbError &) {
            }
        }
        m_databases.clear();
        m_users.clear();
        zt::TestCase::cleanup();
    }

    void emptyDatabaseGetsTablesAndSeeds()
    {
        ZT_REQUIRE_MYSQL();
        const MysqlConnectionSettings s = useNewDatabase();
        QVERIFY(!MySQLHelper::hasPool());
        MySQLHelper::pool();
        QVERIFY(MySQLHelper::hasPool());

        auto db = zt::mysql::connect(m_server, s.database);
        QCOMPARE(zt::mysql::tablesOf(*db), zt::mysql::expectedServerTables());
        // The promotion rules price a sale on every PC: the server's; what
        // a PC's LAN copy sent stays in its own file.
        QVERIFY(db->tableExists(QStringLiteral("promo_beli_tebus")));
        QVERIFY(!db->tableExists(QStringLiteral("lan_sinkron")));
        for (const schema::Table &t : schema::tables()) {
            if (!t.localOnly)
                QCOMPARE(db->columnsOf(t.name), t.columnNames());
        }
        // The server keeps the columns that only it has, and the serial
        // numbers of a return line like the local file.
        QVERIFY(db->columnsOf(QStringLiteral("penjualan")).contains(QStringLiteral("bayar_hutang_lama")));
        QVERIFY(db->columnsOf(QStringLiteral("retur_detail")).contains(QStringLiteral("imei_list")));
        QCOMPARE(db->scalar(QStringLiteral("SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                                           "WHERE SCHEMA_NAME = ?"),
                       { s.database })
                     .toString(),
            QStringLiteral("utf8mb4_unicode_ci"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT TABLE_COLLATION FROM information_schema.TABLES "
                                           "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'produk'"))
                     .toString(),
            QStringLiteral("utf8mb4_unicode_ci"));

        // The same default rows as a new local file.
        auto local = DBHelper::openFile(QDir(home().path()).filePath(QStringLiteral("baru.db")));
        for (const char *t : { "kategori_produk", "satuan_produk", "jenis_kas", "poin_rules", "coa" }) {
            const QString table = QString::fromLatin1(t);
            const QStringList serverRows = rowsAsText(*db, table);
            QVERIFY2(!serverRows.isEmpty(), t);
            QCOMPARE(serverRows, rowsAsText(*local, table));
        }
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM coa")).toLongLong(), 24);
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT COUNT(*) FROM coa WHERE kode_akun IN ('4-1004', '2-1004')")).toLongLong(),
            2);
    }

    void serverDifferencesTakeEffect()
    {
        ZT_REQUIRE_MYSQL();
        useNewDatabase();
        // A supplier row from another device may come without its creation time.
        const qint64 supplier
            = MySQLHelper::insert(QStringLiteral("INSERT INTO pemasok (nama, created_at) VALUES (:nama, :created)"),
                { { QStringLiteral("nama"), QStringLiteral("CV Maju") }, { QStringLiteral("created"), QVariant() } });
        QVERIFY(supplier > 0);

        // Foreign keys hold on the server: a sale's split payments go with it,
        // a product with stock movements stays.
        const qint64 sale
            = MySQLHelper::insert(QStringLiteral("INSERT INTO penjualan (no_faktur, total) VALUES (:f, :t)"),
                { { QStringLiteral("f"), QStringLiteral("INV-1") }, { QStringLiteral("t"), 5000 } });
        MySQLHelper::execute(QStringLiteral("INSERT INTO penjualan_pembayaran (id_penjualan, jenis_kas, nominal) "
                                            "VALUES (:id, 'Kas', 5000)"),
            { { QStringLiteral("id"), sale } });
        QCOMPARE(MySQLHelper::execute(
                     QStringLiteral("DELETE FROM penjualan WHERE id = :id"), { { QStringLiteral("id"), sale } })
                     .rowsAffected,
            1);
        QCOMPARE(MySQLHelper::query(QStringLiteral("SELECT COUNT(*) AS n FROM penjualan_pembayaran"))
                     .first()
                     .value(QStringLiteral("n"))
                     .toLongLong(),
            0);

        const qint64 product = MySQLHelper::insert(QStringLiteral("INSERT INTO produk (nama) VALUES (:n)"),
            { { QStringLiteral("n"), QStringLiteral("Gula") } });
        MySQLHelper::execute(
            QStringLiteral(
                "INSERT INTO inventory (id_produk, nama_produk, jenis, qty, harga_modal, no_faktur, timestamp) "
                "VALUES (:id, 'Gula', 'IN', 1, 0, 'PB-1', '2026-12-15T10:00:00')"),
            { { QStringLiteral("id"), product } });
        QVERIFY(errorOf([&] {
            MySQLHelper::execute(
                QStringLiteral("DELETE FROM produk WHERE id = :id"), { { QStringLiteral("id"), product } });
        }));
        QCOMPARE(MySQLHelper::query(
                     QStringLiteral("SELECT id FROM produk WHERE id = :id"), { { QStringLiteral("id"), product } })
                     .size(),
            1);
    }

    void secondStartChangesNothing()
    {
        ZT_REQUIRE_MYSQL();
        const MysqlConnectionSettings s = useNewDatabase();
        MySQLHelper::pool();
        auto db = zt::mysql::connect(m_server, s.database);
        // A shop that removed the point programmes keeps them removed.
        db->exec(QStringLiteral("DELETE FROM poin_rules"));
        const QStringList before = snapshot(*db);

        MySQLHelper::closePool();
        QVERIFY(!MySQLHelper::hasPool());
        MySQLHelper::pool();
        QCOMPARE(snapshot(*db), before);
    }

    void oldShapedDatabaseGainsMissingColumns_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<bool>("dropSavingsHistory");
        QTest::addColumn<QStringList>("removedAccounts");

        QTest::newRow("salesman") << words("penjualan.id_salesman penjualan.komisi_salesman_nominal") << false
                                  << QStringList();
        QTest::newRow("rental") << words(
            "produk.is_sewa produk.satuan_durasi_sewa produk.denda_per_satuan penjualan.is_transaksi_sewa "
            "penjualan.waktu_ambil_sewa penjualan.waktu_kembali_rencana penjualan.waktu_kembali_aktual "
            "penjualan.jenis_jaminan penjualan.detail_jaminan penjualan.foto_jaminan_path penjualan.status_sewa "
            "penjualan.denda_sewa penjualan_detail.is_sewa penjualan_detail.durasi_sewa penjualan_detail.satuan_durasi")
                                << false << words("4-1004");
        QTest::newRow("savings") << words(
            "konsumen.saldo_tabungan penjualan.bayar_tabungan penjualan.kembalian_ke_tabungan")
                                 << true << words("2-1004");
        QTest::newRow("return cash type") << words("retur.jenis_kas") << false << QStringList();
        QTest::newRow("master pin") << words("users.master_pin") << false << QStringList();
        QTest::newRow("cash shift of each payment")
            << words("biaya.session_id pembayaran_hutang.session_id retur.session_id") << false << QStringList();
        QTest::newRow("device of a shift, shift of a purchase")
            << words("kas_sesi.kup pembelian.session_id") << false << QStringList();
        QTest::newRow("chart without the later accounts") << QStringList() << false << words("4-1004 2-1004");
    }
    void oldShapedDatabaseGainsMissingColumns()
    {
        ZT_REQUIRE_MYSQL();
        QFETCH(QStringList, dropped);
        QFETCH(bool, dropSavingsHistory);
        QFETCH(QStringList, removedAccounts);

        const QString name = zt::mysql::uniqueName(QStringLiteral("zt_old"));
        m_databases.append(name);
        zt::mysql::connect(m_server)->exec(QStringLiteral("CREATE DATABASE ") + name);
        {
            auto old = zt::mysql::connect(m_server, name);
            createServerSchema(*old);
            DBHelper::seedDefaultCoa(*old);
            for (const QString &c : dropped) {
                const QStringList parts = c.split(u'.');
                old->exec(QStringLiteral("ALTER TABLE ") + parts[0] + QStringLiteral(" DROP COLUMN ") + parts[1]);
            }
            if (dropSavingsHistory)
                old->exec(QStringLiteral("DROP TABLE tabungan_mutasi"));
            for (const QString &code : removedAccounts)
                old->exec(QStringLiteral("DELETE FROM coa WHERE kode_akun = ?"), { code });
            old->exec(QStringLiteral("INSERT INTO penjualan (no_faktur, total) VALUES ('INV-LAMA', 12000)"));
        }
        MysqlConnectionSettings s = m_server;
        s.database = name;
        zt::mysql::useSettings(s);
        MySQLHelper::pool();

        auto db = zt::mysql::connect(m_server, name);
        QCOMPARE(zt::mysql::tablesOf(*db), zt::mysql::expectedServerTables());
        for (const schema::Table &t : schema::tables()) {
            if (t.localOnly)
                continue;
            QStringList actual = db->columnsOf(t.name);
            QStringList expected = t.columnNames();
            actual.sort();
            expected.sort();
            QCOMPARE(actual, expected);
        }
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT total FROM penjualan WHERE no_faktur = 'INV-LAMA'")).toDouble(), 12000.0);
        if (dropped.contains(QStringLiteral("penjualan.status_sewa")))
            QCOMPARE(
                db->scalar(QStringLiteral("SELECT status_sewa FROM penjualan")).toString(), QStringLiteral("none"));
        // The chart is topped up, not seeded again.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM coa")).toLongLong(), 24);
        for (const char *code : { "4-1004", "2-1004" })
            QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM coa WHERE kode_akun = ?"),
                           { QString::fromLatin1(code) })
                         .toLongLong(),
                1);
    }

    void refusedConnections_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::newRow("wrong password") << QStringLiteral("wrong password") << QStringLiteral("1045");
        QTest::newRow("empty password, no right to create the database")
            << QStringLiteral("no rights") << QStringLiteral("1044");
        QTest::newRow("nothing listens on the port") << QStringLiteral("closed port") << QStringLiteral("2002");
    }
    void refusedConnections()
    {
        ZT_REQUIRE_MYSQL();
        QFETCH(QString, kind);
        QFETCH(QString, code);
        MysqlConnectionSettings s = useNewDatabase();
        const MysqlConnectionSettings good = s;
        if (kind == QLatin1String("wrong password")) {
            s.password = QStringLiteral("salah-") + s.password;
        } else if (kind == QLatin1String("no rights")) {
            // A user without a password who may sign in but not create a
            // database: its login only works when the empty password is sent.
            s.user = zt::mysql::uniqueName(QStringLiteral("zt_nopw"));
            m_users.append(s.user);
            zt::mysql::connect(m_server)->exec(
                QStringLiteral("CREATE USER '") + s.user + QStringLiteral("'@'127.0.0.1'"));
            s.password.clear();
        } else {
            s.port = 1; // nothing listens there
        }
        zt::mysql::useSettings(s);
        if (kind == QLatin1String("no rights"))
            SecretStore::instance().remove(MySQLHelper::kPasswordKey);

        const std::optional<DbError> e = errorOf([] { MySQLHelper::pool(); });
        QVERIFY(e);
        if (code == QLatin1String("2002"))
            QVERIFY2(e->nativeCode() == QLatin1String("2002") || e->nativeCode() == QLatin1String("2003"),
                qPrintable(e->message()));
        else
            QCOMPARE(e->nativeCode(), code);
        QVERIFY2(e->message().contains(e->nativeCode()), qPrintable(e->message()));
        QVERIFY2(e->message().contains(QStringLiteral("MySQL")), qPrintable(e->message()));
        QVERIFY(!MySQLHelper::hasPool());

        // The next call tries again, with the settings stored by then.
        zt::mysql::useSettings(good);
        MySQLHelper::pool();
        QVERIFY(MySQLHelper::hasPool());
    }

    void failedBootstrapLeavesNoPool()
    {
        ZT_REQUIRE_MYSQL();
        const MysqlConnectionSettings s = useNewDatabase();
        zt::mysql::connect(m_server)->exec(QStringLiteral("CREATE DATABASE ") + s.database);
        // A product table of the wrong shape: the first table that refers to it is refused.
        zt::mysql::connect(m_server, s.database)
            ->exec(QStringLiteral("CREATE TABLE produk (id VARCHAR(20) PRIMARY KEY) ENGINE=InnoDB"));

        const std::optional<DbError> e = errorOf([] { MySQLHelper::pool(); });
        QVERIFY(e);
        QVERIFY(!MySQLHelper::hasPool());
        {
            auto db = zt::mysql::connect(m_server, s.database);
            QVERIFY(db->tableExists(QStringLiteral("konsumen")));
            db->exec(QStringLiteral("DROP TABLE produk"));
        }

        MySQLHelper::pool();
        auto db = zt::mysql::connect(m_server, s.database);
        QCOMPARE(zt::mysql::tablesOf(*db), zt::mysql::expectedServerTables());
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM coa")).toLongLong(), 24);
    }

    void databaseNameWithBacktick()
    {
        ZT_REQUIRE_MYSQL();
        QCOMPARE(MySQLHelper::quoteIdentifier(QStringLiteral("toko`a")), QStringLiteral("`toko``a`"));
        const QString name = zt::mysql::uniqueName(QStringLiteral("zt`tick"));
        useNewDatabase(name);
        QCOMPARE(MySQLHelper::query(QStringLiteral("SELECT DATABASE() AS db"))
                     .first()
                     .value(QStringLiteral("db"))
                     .toString(),
            name);
        QCOMPARE(MySQLHelper::query(QStringLiteral("SELECT COUNT(*) AS n FROM coa"))
                     .first()
                     .value(QStringLiteral("n"))
                     .toLongLong(),
            24);
    }

    void statementsBindNamedParameters()
    {
        ZT_REQUIRE_MYSQL();
        useNewDatabase();
        const QString hostile = QStringLiteral("Kue'); DROP TABLE produk; -- \\ `x`");
        const qint64 id = MySQLHelper::insert(
            QStringLiteral(
                "INSERT INTO produk (nama, harga_jual, barcode, use_stock) VALUES (:nama, :harga, :barcode, :stok)"),
            { { QStringLiteral("nama"), hostile }, { QStringLiteral("harga"), 12500.5 },
                { QStringLiteral("barcode"), QVariant() }, { QStringLiteral("stok"), 1 } });
        QVERIFY(id > 0);
        const Rows rows = MySQLHelper::query(
            QStringLiteral("SELECT nama, harga_jual, barcode, use_stock FROM produk WHERE id = :id"),
            { { QStringLiteral("id"), id } });
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(QStringLiteral("nama")).toString(), hostile);
        QCOMPARE(rows[0].value(QStringLiteral("harga_jual")).toDouble(), 12500.5);
        QVERIFY(rows[0].value(QStringLiteral("barcode")).isNull());
        QCOMPARE(rows[0].value(QStringLiteral("use_stock")).toString(), QStringLiteral("1"));

        const Database::ExecResult r
            = MySQLHelper::execute(QStringLiteral("UPDATE produk SET is_active = :a WHERE id >= :id"),
                { { QStringLiteral("a"), 0 }, { QStringLiteral("id"), id } });
        QCOMPARE(r.rowsAffected, 1);
        QVERIFY(errorOf([] { MySQLHelper::query(QStringLiteral("SELECT no_such_column FROM produk")); }));
        // A refused statement leaves the handle usable.
        QCOMPARE(MySQLHelper::query(QStringLiteral("SELECT COUNT(*) AS n FROM produk"))
                     .first()
                     .value(QStringLiteral("n"))
                     .toLongLong(),
            1);
    }

    void transactionalIsAllOrNothing_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("none") << QString();
        QTest::newRow("statement refused") << QStringLiteral("statement");
        QTest::newRow("action throws") << QStringLiteral("throw");
    }
    void transactionalIsAllOrNothing()
    {
        ZT_REQUIRE_MYSQL();
        QFETCH(QString, failure);
        useNewDatabase();
        bool thrown = false;
        try {
            MySQLHelper::transactional([&](Database &db) {
                db.exec(QStringLiteral("INSERT INTO penjualan (no_faktur, total) VALUES (:f, 1000)"),
                    QVariantMap { { QStringLiteral("f"), QStringLiteral("INV-T") } });
                db.exec(QStringLiteral("INSERT INTO kategori_produk (nama) VALUES ('Minuman')"));
                if (failure == QLatin1String("statement"))
                    db.exec(QStringLiteral("INSERT INTO kategori_produk (nama) VALUES ('Minuman')"));
                if (failure == QLatin1String("throw"))
                    throw std::runtime_error("batal");
            });
        } catch (const DbError &) {
            thrown = failure == QLatin1String("statement");
        } catch (const std::runtime_error &) {
            thrown = failure == QLatin1String("throw");
        }
        QCOMPARE(thrown, !failure.isEmpty());
        const qint64 expected = failure.isEmpty() ? 1 : 0;
        QCOMPARE(MySQLHelper::query(QStringLiteral("SELECT COUNT(*) AS n FROM penjualan"))
                     .first()
                     .value(QStringLiteral("n"))
                     .toLongLong(),
            expected);
        QCOMPARE(MySQLHelper::query(QStringLiteral("SELECT COUNT(*) AS n FROM kategori_produk WHERE nama = 'Minuman'"))
                     .first()
                     .value(QStringLiteral("n"))
                     .toLongLong(),
            expected);
        QCOMPARE(MySQLHelper::pool().transactionDepth(), 0);
    }

    void passwordNeverComesFromPreferences()
    {
        ZT_REQUIRE_MYSQL();
        const MysqlConnectionSettings s = useNewDatabase();
        QVERIFY(!QSettings().contains(MySQLHelper::kPasswordKey));
        QCOMPARE(SecretStore::instance().read(MySQLHelper::kPasswordKey), std::optional<QString>(s.password));

        // Without a protected store the helper says so, even when an old
        // preference holds the right password.
        QSettings().setValue(MySQLHelper::kPasswordKey, s.password);
        SecretStore::install(std::make_unique<UnavailableSecretStore>());
        const std::optional<DbError> e = errorOf([] { MySQLHelper::pool(); });
        QVERIFY(e);
        QVERIFY2(
            e->message().startsWith(QStringLiteral("Koneksi MySQL tidak dapat disiapkan. ")), qPrintable(e->message()));
        QVERIFY(e->message().contains(QStringLiteral("keychain tidak tersedia")));
        QVERIFY(!MySQLHelper::hasPool());
    }

    void callsDuringInitialisation()
    {
        ZT_REQUIRE_MYSQL();
        const MysqlConnectionSettings s = useNewDatabase();
        auto store = std::make_unique<ReentrantSecretStore>(s.password);
        ReentrantSecretStore *seen = store.get();
        SecretStore::install(std::move(store));

        MySQLHelper::pool();
        QVERIFY(MySQLHelper::hasPool());
        QVERIFY(!seen->innerHadPool);
        QVERIFY(seen->innerError);
        QCOMPARE(seen->innerError->message(),
            QStringLiteral("Koneksi ke server MySQL sedang disiapkan. Coba lagi sebentar."));
    }

    void closePoolDuringUnitOfWorkIsRefused()
    {
        ZT_REQUIRE_MYSQL();
        useNewDatabase();
        MySQLHelper::transactional([](Database &db) {
            QVERIFY(errorOf([] { MySQLHelper::closePool(); }));
            db.exec(QStringLiteral("INSERT INTO kategori_produk (nama) VALUES ('Roti')"));
        });
        QCOMPARE(MySQLHelper::query(QStringLiteral("SELECT COUNT(*) AS n FROM kategori_produk WHERE nama = 'Roti'"))
                     .first()
                     .value(QStringLiteral("n"))
                     .toLongLong(),
            1);
    }
};

ZORVO_TEST(TstMySQLHelper)
#include "tst_mysql_helper.moc"
