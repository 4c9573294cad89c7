/*
 * Builds database files of older versions from SQL scripts, upgrades them and compares the result
 * with the current schema and with the rows read beforehand. Most tests go through
 * DBHelper::openFile, which brings a file to the full schema; one runs UpgradeChain by itself on a
 * plain connection to see what the numbered steps do alone. Each test first makes its file in the
 * test home with ut::loadFixture, whose error text must be empty before anything else counts.
 * Connections that read the old state are closed before the upgrade opens the file.
 */
#include "database/db_helper.h"
#include "database/schema.h"
#include "database/upgrade_chain.h"
#include "test_case.h"
#include "test_registry.h"
#include "upgrade_fixture.h"

#include <QTest>

namespace {

// Takes the list by value, so the caller's list keeps its order. Used where two column lists must
// hold the same names in whatever order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Checks a "table", "table.column" or "#index" entry against the file.
bool exists(Database &db, const QString &entry)
{
    // mid(1) cuts off the '#', so "#idx_biaya_sesi" asks for the index idx_biaya_sesi.
    if (entry.startsWith(u'#'))
        return ut::hasIndex(db, entry.mid(1));
    const qsizetype dot = entry.indexOf(u'.');
    if (dot < 0)
        return db.tableExists(entry);
    // In "produk.is_sewa" the dot is at 6: left(6) gives the table produk and mid(7) the column
    // is_sewa.
    return db.columnsOf(entry.left(dot)).contains(entry.mid(dot + 1));
}

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out << QString::fromLatin1(n);
    return out;
}

// A NULL or a text that is no number would read as 0 here, so pass queries that yield a number, as
// the COUNT(*) ones below do.
qint64 count(Database &db, const QString &sql, const QVariantList &args = {})
{
    return db.scalar(sql, args).toLongLong();
}

} // namespace

class TstUpgradeChain : public zt::TestCase {
    Q_OBJECT

private:
    QString tempFile(const QString &name) const { return home().path() + u'/' + name; }

private slots:
    void oldFilesReachFullSchemaWithRowsIntact_data()
    {
        // The flag marks files whose penjualan table has no subtotal column yet. The test checks
        // it against the file itself, so a new row with the wrong flag fails instead of skipping
        // the subtotal checks.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("salesGetZeroSubtotal");
        QTest::newRow("v1") << "schema_v1.sql" << 1 << true;
        QTest::newRow("v12") << "schema_v12.sql" << 12 << true;
        QTest::newRow("v18") << "schema_v18.sql" << 18 << true;
        QTest::newRow("v24") << "schema_v24.sql" << 24 << false;
        QTest::newRow("v40") << "schema_v40.sql" << 40 << false;
        QTest::newRow("v42") << "schema_v42.sql" << 42 << false;
        QTest::newRow("v43") << "schema_v43.sql" << 43 << false;
    }

    // Reads all rows before the upgrade, upgrades through DBHelper, then compares in turn the
    // schema, the old rows, the seeded defaults and a second open. The order matters: `before` has
    // to be taken while the file is still old.
    void oldFilesReachFullSchemaWithRowsIntact()
    {
        QFETCH(QString, fixture);
        QFETCH(int, version);
        QFETCH(bool, salesGetZeroSubtotal);
        const QString path = tempFile(QStringLiteral("old.db"));
        const QString error = ut::loadFixture(fixture, path);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The scripts set user_version themselves. If it were wrong, the upgrade would start at
        // another step than the row is meant to cover.
        QCOMPARE(ut::fileVersion(path), version);
        QMap<QString, Rows> before;
        {
            // The block closes this connection before DBHelper opens the same file.
            auto raw = SqliteDatabase::open(path);
            before = ut::rowsByTable(*raw);
        }

        auto db = DBHelper::openFile(path);
        QCOMPARE(db->userVersion(), schema::kVersion);

        // Every table and column of the current schema, files below 19 included.
        for (const schema::Table &t : schema::tables()) {
            QStringList expected;
            for (const QString &c : t.columnNames()) {
                // A column that is defined for certain dialects is expected only if this
                // database's dialect includes it; a name for which t.column() gives nothing is
                // expected regardless.
                if (!t.column(c) || db->dialect().includes(*t.column(c)))
                    expected << c;
            }
            // Sorted, because a column added by ALTER TABLE lands at the end of the table while a
            // fresh one has it in its declared place. The lists must be equal, so a column too
            // many fails as well as a missing one.
            QCOMPARE(sorted(db->columnsOf(t.name)), sorted(expected));
            for (const schema::Index &i : t.indexes)
                QVERIFY2(ut::hasIndex(*db, i.name), qPrintable(i.name));
        }

        // Old rows keep every value they had.
        for (auto t = before.cbegin(); t != before.cend(); ++t) {
            // More rows than before are allowed here, since the upgrade may seed some; fewer mean
            // that data was lost.
            const Rows after = db->query(QStringLiteral("SELECT * FROM ") + t.key() + QStringLiteral(" ORDER BY id"));
            QVERIFY2(after.size() >= t.value().size(), qPrintable(t.key()));
            for (const Row &old : t.value()) {
                // Rows are matched by id and not by position, so seeded rows in between do no
                // harm. Every table of a fixture therefore needs an id column.
                const auto now
                    = db->queryOne(QStringLiteral("SELECT * FROM ") + t.key() + QStringLiteral(" WHERE id = ?"),
                        { old.value(QStringLiteral("id")) });
                QVERIFY2(now.has_value(), qPrintable(t.key()));
                // Walks the old row's columns, so columns the upgrade added are ignored and those
                // that were there must hold the same value.
                for (auto c = old.cbegin(); c != old.cend(); ++c)
                    QCOMPARE(now->value(c.key()), c.value());
            }
        }
        // Tables that held data only gained the seeded rows.
        for (const char *table : { "produk", "konsumen", "penjualan", "penjualan_detail", "users" }) {
            const QString name = QString::fromLatin1(table);
            // For a table the old file lacked, before.value() gives an empty list, so that table
            // must have been created empty.
            QCOMPARE(db->select(name).size(), before.value(name).size());
        }

        // Defaults the chain and the repair put in where they were missing.
        QCOMPARE(db->scalar(QStringLiteral("SELECT nama FROM kategori_produk WHERE id = 1")).toString(),
            QStringLiteral("Non Kategori"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT deskripsi FROM satuan_produk WHERE id = 3")).toString(),
            QStringLiteral("Bungkus / Pack"));
        // Exactly one: a default inserted again beside an existing row would make it 2.
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM jenis_kas WHERE nama = 'Kas'")), 1);
        for (const char *code : { "2-1004", "4-1004", "1-1001" })
            QVERIFY2(
                db->queryOne(QStringLiteral("SELECT id FROM coa WHERE kode_akun = ?"), { QString::fromLatin1(code) }),
                code);
        // The total can be known only if the upgrade made the table. A file that brought its own
        // coa may hold other accounts, so for it just the three codes above are checked.
        if (!before.contains(QStringLiteral("coa")))
            QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM coa")), 24);
        if (!before.contains(QStringLiteral("poin_rules"))) {
            QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM poin_rules")), 5);
            QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM poin_rules WHERE is_active = 1")), 1);
        }

        // Sales made before invoice totals existed: subtotal stays 0, not the total.
        QCOMPARE(before.value(QStringLiteral("penjualan")).first().contains(QStringLiteral("subtotal")),
            !salesGetZeroSubtotal);
        if (salesGetZeroSubtotal) {
            QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE subtotal <> 0")), 0);
            // Every old sale must count as completed: the number of completed sales after the
            // upgrade equals the number of all sales before it.
            QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE status = 'completed'")),
                before.value(QStringLiteral("penjualan")).size());
        }

        // A second open finds nothing left to do.
        const QString once = ut::dump(*db);
        // Closes the first connection, so the second open starts from what is in the file. The
        // dump holds user_version, the declarations and the rows, so a repeated seed or a rebuilt
        // index with other SQL would show.
        db.reset();
        db = DBHelper::openFile(path);
        QCOMPARE(ut::dump(*db), once);
    }

    void chainRunsOnlyTheStepsAboveTheFileVersion_data()
    {
        // `version` is the number handed to the chain and need not be the file's own. `present`
        // and `absent` use the notation of exists().
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("extraSql");
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // The three groups follow the steps: rental arrives with 42, savings with 43, shifts with
        // 44. Starting at 42 must thus give savings and shifts but leave rental absent.
        const QStringList rental = names({ "produk.is_sewa", "penjualan.status_sewa", "penjualan_detail.durasi_sewa" });
        const QStringList savings = names({ "konsumen.saldo_tabungan", "penjualan.bayar_tabungan", "tabungan_mutasi" });
        const QStringList shifts
            = names({ "biaya.session_id", "pembayaran_hutang.session_id", "retur.session_id", "#idx_penjualan_sesi",
                "#idx_biaya_sesi", "#idx_pembayaran_hutang_sesi", "#idx_retur_sesi", "#idx_tabungan_mutasi_sesi" });
        QTest::newRow("v40 runs 41 to 44")
            << "schema_v40.sql" << QStringList {} << 40
            << names({ "cabang.sync_mode", "cabang.last_cloud_sync" }) + rental + savings + shifts
            << names({ "penjualan.is_synced", "retur.jenis_kas" });
        // The v40 file again, but the chain is told 41. Step 41 is skipped, which shows in
        // cabang.sync_mode staying absent although the file lacks it.
        QTest::newRow("v41 runs 42 to 44") << "schema_v40.sql" << QStringList {} << 41 << rental + savings + shifts
                                           << names({ "cabang.sync_mode", "cabang.pairing_code" });
        QTest::newRow("v42 runs 43, 44") << "schema_v40.sql" << QStringList {} << 42 << savings + shifts
                                         << names({ "cabang.sync_mode" }) + rental;
        // The repair, not a step, adds what later releases put in unversioned.
        QTest::newRow("v43 runs 44 only")
            << "schema_v43.sql" << QStringList {} << 43 << shifts << names({ "pembayaran_hutang.id_penjualan_bayar" });
        // Step 41 and the first step 40 meet tables that come later in the
        // chain; step 36 stops at `pembelian`.
        QTest::newRow("v1 leaves gaps for the repair")
            << "schema_v1.sql" << QStringList {} << 1
            << names({ "cabang.sync_mode", "produk.satuan_id", "penjualan_detail.satuan", "produk.is_konsinyasi",
                   "produk.id_pemasok", "pembayaran_hutang.jenis_kas", "biaya.jenis_kas", "users.email",
                   "users.master_pin", "penjualan.subtotal", "penjualan.biaya_layanan", "penjualan.session_id",
                   "produk.kategori_id", "produk_imei", "pemasok", "coa", "satuan_produk", "#idx_konsumen_hp",
                   "#idx_produk_kategori", "#idx_poin_in_tanggal", "#idx_poin_rules_priority",
                   "#idx_inventory_timestamp" })
                + rental + savings
            << names(
                   { "pembelian_detail.satuan", "pembelian.jenis_transaksi", "penjualan_detail.status_setor_konsinyasi",
                       "konsinyasi_setoran", "retur.jenis_kas", "retur_detail.imei_list", "#idx_produk_satuan" });
        QTest::newRow("v12 gets the point indexes")
            << "schema_v12.sql" << QStringList {} << 12
            << names({ "#idx_poin_in_jenis", "#idx_poin_out_tanggal", "#idx_poin_rules_active", "users.email",
                   "pekerja", "penjualan_detail.id_pekerja", "penjualan.status" })
            << names({ "pembelian_detail.satuan" });
        // The v18 file already has these indexes, so they are dropped through extraSql first.
        // Their absence afterwards then proves that no step above 18 creates them; without the
        // drop the check could not tell old from new.
        QStringList dropPointIndexes;
        for (const char *index : { "idx_poin_in_tanggal", "idx_poin_in_jenis", "idx_poin_out_tanggal",
                 "idx_poin_out_jenis", "idx_poin_rules_active", "idx_poin_rules_priority" })
            dropPointIndexes << QStringLiteral("DROP INDEX ") + QString::fromLatin1(index);
        QTest::newRow("v18 gets no point indexes")
            << "schema_v18.sql" << dropPointIndexes << 18
            << names({ "users.master_pin", "pembelian_detail", "retur", "#idx_poin_in_konsumen" })
            << names({ "#idx_poin_in_tanggal", "#idx_poin_rules_active", "pembelian_detail.satuan" });
    }

    // Uses SqliteDatabase::open and not DBHelper, which would also run the repair and fill the
    // very gaps that `absent` lists.
    void chainRunsOnlyTheStepsAboveTheFileVersion()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, extraSql);
        QFETCH(int, version);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QString path = tempFile(QStringLiteral("chain.db"));
        const QString error = ut::loadFixture(fixture, path, extraSql);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        auto db = SqliteDatabase::open(path);
        UpgradeChain::AfterCommit afterCommit;
        {
            // The whole run sits in one transaction, committed before the block ends; the checks
            // below read the committed state.
            Transaction t(*db, true);
            // The start comes from the data row and not from user_version, which lets one v40 file
            // stand for versions 40, 41 and 42.
            UpgradeChain(*db, afterCommit).run(version, schema::kVersion);
            t.commit();
        }
        for (const QString &entry : present)
            QVERIFY2(exists(*db, entry), qPrintable(entry + QStringLiteral(" missing")));
        for (const QString &entry : absent)
            QVERIFY2(!exists(*db, entry), qPrintable(entry + QStringLiteral(" present")));
    }

    void supervisorRoleIsFoldedIntoCashier_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("folded");
        QTest::newRow("below 13") << "schema_v12.sql" << true;
        QTest::newRow("from 13 on") << "schema_v18.sql" << false;
    }

    // Adds a supervisor and an owner with permissions to the old file, then upgrades it. The owner
    // is the control: that role must come through unchanged in both rows.
    void supervisorRoleIsFoldedIntoCashier()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, folded);
        const QString path = tempFile(QStringLiteral("roles.db"));
        const QString error = ut::loadFixture(fixture, path,
            { QStringLiteral("INSERT INTO users (username, full_name, pin, role, created_at) VALUES "
                             "('sup', 'Supervisor Lama', '2222', 'supervisor', '2022-01-01T08:00:00.000'), "
                             "('own', 'Pemilik', '3333', 'owner', '2022-01-01T08:00:00.000')"),
                QStringLiteral("INSERT INTO role_permissions (role, permission_id, is_granted) VALUES "
                               "('supervisor', 1, 1), ('supervisor', 2, 1), ('owner', 2, 1)") });
        QVERIFY2(error.isEmpty(), qPrintable(error));

        auto db = DBHelper::openFile(path);
        const QString supRole = db->scalar(QStringLiteral("SELECT role FROM users WHERE username = 'sup'")).toString();
        QCOMPARE(supRole, folded ? QStringLiteral("zorvo") : QStringLiteral("supervisor"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT role FROM users WHERE username = 'own'")).toString(),
            QStringLiteral("owner"));
        // Two permission rows were inserted for supervisor. The fold removes both; from 13 on they
        // stay.
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM role_permissions WHERE role = 'supervisor'")),
            folded ? 0 : 2);
        // The same total in both rows: folding must not leave additional permission rows under the
        // two remaining roles. One of the three is the ('owner', 2) inserted above.
        QCOMPARE(
            count(*db, QStringLiteral("SELECT COUNT(*) FROM role_permissions WHERE role IN ('owner', 'zorvo')")), 3);
    }

    void consignmentLinesAreMarkedWhenTheColumnArrives()
    {
        // A v36 file: products know consignment, sale lines do not yet.
        const QString path = tempFile(QStringLiteral("v36.db"));
        // Both statements are needed: the first takes the column away, the second lowers the
        // version so that the upgrade runs the steps above 36 again.
        const QString error = ut::loadFixture(QStringLiteral("schema_v40.sql"), path,
            { QStringLiteral("ALTER TABLE penjualan_detail DROP COLUMN is_konsinyasi"),
                QStringLiteral("PRAGMA user_version = 36") });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        auto db = DBHelper::openFile(path);
        QCOMPARE(
            db->scalar(QStringLiteral(
                           "SELECT is_konsinyasi FROM penjualan_detail WHERE nama_produk = 'Keripik Titipan Bu Ani'"))
                .toInt(),
            1);
        // Together with the check above this shows that the consigned product's line is marked and
        // no other.
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM penjualan_detail WHERE is_konsinyasi = 1")), 1);
    }

    // Makes the upgrade fail halfway, checks that the file is as it was, then upgrades it again
    // without the limit.
    void diskFullDuringUpgradeLeavesTheOldFile()
    {
        // Every step a v24 file runs is guarded: only the kind of error decides.
        const QString path = tempFile(QStringLiteral("full.db"));
        const QString error = ut::loadFixture(QStringLiteral("schema_v24.sql"), path);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Includes user_version, so the comparison after the failure also notices a version raised
        // without its changes.
        const QString before = ut::fileDump(path);

        // The file may not grow on this connection: the first new table fails
        // with "database or disk is full", which no guard may swallow.
        try {
            DBHelper::openFile(path, [](SqliteDatabase &db) {
                // Setting the limit to the present page count leaves no room for a new page. It
                // has to be set in this callback, since the limit belongs to the connection that
                // does the upgrade.
                const qint64 pages = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
                db.exec(QStringLiteral("PRAGMA max_page_count = ") + QString::number(pages));
            });
            QFAIL("the upgrade went on with a full disk");
        } catch (const DbError &e) {
            // SQLite's extended codes keep the primary code in the low byte; 13 is SQLITE_FULL.
            // Any other error would mean the upgrade failed for a different reason.
            QCOMPARE(e.nativeCode().toInt() & 0xff, 13);
        }
        QCOMPARE(ut::fileDump(path), before);

        // Opened without the callback, so the page limit is gone and the same file must now
        // upgrade completely.
        auto db = DBHelper::openFile(path);
        QCOMPARE(db->userVersion(), schema::kVersion);
        QVERIFY(db->tableExists(QStringLiteral("satuan_produk")));
    }
};

// The class has Q_OBJECT in a .cpp file, so the generated .moc has to be included after it.
ZORVO_TEST(TstUpgradeChain)
#include "tst_upgrade_chain.moc"
