/*
 * Runs the same checks on expenses, the activity log and branches against SQLite and MySQL. Each
 * test has a _data slot that Qt Test calls first to list the engines; the test body then runs once
 * per engine, opens that database and asks repoFor for the matching repository behind its base
 * class. From there on the expectations are identical, so a difference between the two
 * implementations shows up as a failure on one row.
 */
#include "engines.h"
#include "report_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "repositories/mysql/mysql_audit_repository.h"
#include "repositories/mysql/mysql_biaya_repository.h"
#include "repositories/mysql/mysql_cabang_repository.h"
#include "repositories/sqlite/sqlite_audit_repository.h"
#include "repositories/sqlite/sqlite_biaya_repository.h"
#include "repositories/sqlite/sqlite_cabang_repository.h"

#include <QTest>

namespace {

// Base appears in no argument, so callers must spell out all three types, in the order SQLite,
// MySQL, base.
template<typename SqliteRepo, typename MysqlRepo, typename Base> std::unique_ptr<Base> repoFor(Database &db)
{
    // Captures the caller's database by reference: the repository stays usable after this function
    // returns, but only as long as that database lives.
    DatabaseSource source = [&db]() -> Database & { return db; };
    if (db.engine() == QLatin1String("mysql"))
        return std::make_unique<MysqlRepo>(source);
    return std::make_unique<SqliteRepo>(source);
}

QVariantMap expense(const char *tanggal, const char *kategori, int nominal)
{
    return { { S("tanggal"), S(tanggal) }, { S("kategori"), S(kategori) }, { S("deskripsi"), S("uji") },
        { S("nominal"), nominal }, { S("jenis_kas"), S("Kas") } };
}

QVariantMap branch(const char *nama)
{
    return { { S("nama_cabang"), S(nama) }, { S("keterangan"), S("Toko") }, { S("sync_mode"), S("cloud") },
        { S("cloud_branch_id"), S("cb-1") }, { S("pairing_code"), S("123456") },
        { S("created_at"), S("2026-03-01T10:00:00.000") } };
}

} // namespace

class TstShopRecordsRepositories : public zt::TestCase {
    Q_OBJECT

private slots:
    void expenses_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void expenses()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor<SqliteBiayaRepository, MysqlBiayaRepository, BaseBiayaRepository>(*db);
        const qint64 a = repo->insertBiaya(expense("2026-03-01", "Listrik", 100000));
        const qint64 b = repo->insertBiaya(expense("2026-03-02", "Air", 20000));
        const qint64 c = repo->insertBiaya(expense("2026-03-01", "Gaji", 500000));
        // Same day as two other rows but with a time in the text. The filter for 2026-03-01 must
        // not return it, as it compares the whole value and not a prefix.
        repo->insertBiaya(expense("2026-03-01T10:00:00", "Lain", 1)); // not the bare day text
        QVERIFY(a > 0 && b > a && c > b);
        // Newest insert first: Gaji was stored after Listrik, so it leads.
        QCOMPARE(zt::render(repo->getBiaya(S("2026-03-01")), { S("kategori"), S("nominal") }),
            (QStringList { S("Gaji|500000"), S("Listrik|100000") }));
        // An empty date means no filter, so all four rows come back.
        QCOMPARE(repo->getBiaya(QString()).size(), 4);
        // Lain was inserted last and leads even though Air has the later date, 2026-03-02. The
        // unfiltered list therefore goes by insertion and not by tanggal.
        QCOMPARE(repo->getBiaya(QString()).first().value(S("kategori")).toString(), S("Lain"));
        repo->deleteBiaya(c);
        // Deleting an id that has no row must pass silently; the listing below shows that nothing
        // else went with it.
        repo->deleteBiaya(999);
        QCOMPARE(zt::render(repo->getBiaya(S("2026-03-01")), { S("kategori") }), (QStringList { S("Listrik") }));
        QVERIFY_THROWS_EXCEPTION(DbError, repo->insertBiaya({ { S("tanggal; DROP TABLE biaya"), S("x") } }));
    }

    void activityLog_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void activityLog()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        // The activities below carry user_id 1, so that user is stored first.
        zt::put(*db, S("users"),
            { { S("id"), 1 }, { S("username"), S("owner") }, { S("full_name"), S("Pemilik") }, { S("pin"), S("x") },
                { S("role"), S("owner") }, { S("created_at"), S("2026-01-01") } });
        auto repo = repoFor<SqliteAuditRepository, MysqlAuditRepository, BaseAuditRepository>(*db);
        const QVariantMap base { { S("user_id"), 1 }, { S("session_id"), QVariant() },
            { S("action_type"), S("UPDATE") }, { S("module"), S("produk") }, { S("description"), S("Ubah harga") },
            { S("old_value"), S("1000") }, { S("new_value"), S("1200") } };
        // Cut to whole seconds so that the text comparison below holds. A stamp of 10:00:05.123
        // taken in the same second sorts after 10:00:05, because the shorter text is its prefix.
        const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        repo->logActivity(base);
        QVariantMap nullStamp = base;
        // Here the key is present with a null value, while base lacks the key altogether. Both
        // must end up with the current time.
        nullStamp.insert(S("created_at"), QVariant());
        repo->logActivity(nullStamp);
        QVariantMap stamped = base;
        stamped.insert(S("created_at"), S("2026-01-02T03:04:05.000"));
        repo->logActivity(stamped);
        const Rows rows = db->query(S("SELECT * FROM user_activities ORDER BY id"));
        QCOMPARE(rows.size(), 3);
        // The first two rows had no usable stamp and got one at insert; the third must keep the
        // January date it was given.
        for (int i : { 0, 1 })
            QVERIFY(rows.at(i).value(S("created_at")).toString() >= before);
        QCOMPARE(rows.at(2).value(S("created_at")).toString(), S("2026-01-02T03:04:05.000"));
        QCOMPARE(rows.at(0).value(S("new_value")).toString(), S("1200"));
    }

    void branches_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void branches()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor<SqliteCabangRepository, MysqlCabangRepository, BaseCabangRepository>(*db);
        // Stored in the order Zamrud, Anggrek, Melati, so the sorted listing below cannot come
        // from insertion order.
        const qint64 z = repo->insertCabang(branch("Zamrud"));
        const qint64 a = repo->insertCabang(branch("Anggrek"));
        const qint64 m = repo->insertCabang(branch("Melati"));
        QCOMPARE(zt::render(repo->getAllCabang(), { S("nama_cabang") }),
            (QStringList { S("Anggrek"), S("Melati"), S("Zamrud") }));
        // A missing id gives an empty result, which has to be tested before it is dereferenced.
        // The lookup of a further down skips the test because that row was just inserted.
        QVERIFY(!repo->getCabangById(999));
        repo->updateCabang(a, { { S("db_filepath"), S("/data/anggrek.db") } });
        const Row changed = *repo->getCabangById(a);
        QCOMPARE(changed.value(S("db_filepath")).toString(), S("/data/anggrek.db"));
        QCOMPARE(changed.value(S("nama_cabang")).toString(), S("Anggrek"));
        QCOMPARE(changed.value(S("pairing_code")).toString(), S("123456"));
        // Neither the insert nor the update named this column, so it must still read as null.
        QVERIFY(changed.value(S("terakhir_import")).isNull());
        // An update of a missing id neither throws nor creates a row; the final listing with just
        // two ids proves the latter.
        repo->updateCabang(999, { { S("pairing_code"), S("x") } });
        repo->deleteCabang(z);
        repo->deleteCabang(999);
        QCOMPARE(
            zt::render(repo->getAllCabang(), { S("id") }), (QStringList { QString::number(a), QString::number(m) }));
    }
};

ZORVO_TEST(TstShopRecordsRepositories)
#include "tst_shop_records_repositories.moc"
