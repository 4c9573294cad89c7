/*
 * Runs the accounting repositories for SQLite and MySQL through the same tests and expects equal
 * results. Each test opens the engine named in its data row, calls resetChart and works through
 * the repository that akuntansiFor picks. resetChart has to come before any voucher, since line
 * and postSale point at accounts by the numbers it hands out. The tests cover the list of
 * accounts, adding and deleting them, vouchers with balances and ledger, and a voucher that fails
 * halfway.
 */
#include "engines.h"
#include "report_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "repositories/mysql/mysql_akuntansi_repository.h"
#include "repositories/sqlite/sqlite_akuntansi_repository.h"

#include <QTest>

namespace {

// The repository gets a callback that returns the caller's database by reference, so the database
// must outlive it. The tests ensure this by declaring db before repo. Any engine name other than
// mysql gets the SQLite repository.
std::unique_ptr<BaseAkuntansiRepository> akuntansiFor(Database &db)
{
    DatabaseSource source = [&db]() -> Database & { return db; };
    if (db.engine() == QLatin1String("mysql"))
        return std::make_unique<MysqlAkuntansiRepository>(source);
    return std::make_unique<SqliteAkuntansiRepository>(source);
}

CoaModel account(const char *kode, const char *nama, const char *tipe, const char *normal, int system = 0)
{
    CoaModel m;
    m.kodeAkun = S(kode);
    m.namaAkun = S(nama);
    m.tipe = S(tipe);
    m.saldoNormal = S(normal);
    m.isSystem = system;
    return m;
}

// The same small chart on both engines (the local file comes seeded).
void resetChart(Database &db)
{
    // Lines go first, then vouchers, then accounts, so no row is left pointing at one already
    // deleted.
    db.exec(S("DELETE FROM jurnal_detail"));
    db.exec(S("DELETE FROM jurnal"));
    db.exec(S("DELETE FROM coa"));
    int id = 0;
    for (const CoaModel &m : { account("1-1001", "Kas Toko", "ASET", "DEBIT", 1),
             account("4-1001", "Pendapatan Penjualan Toko", "PENDAPATAN", "KREDIT", 1),
             account("6-2001", "Beban Iklan", "BEBAN", "DEBIT", 0),
             account("6-2002", "Beban Parkir_100%", "BEBAN", "DEBIT", 0) }) {
        QVariantMap row = m.toMap();
        // A new CoaModel has no id, so its map has none either. Setting it here gives the accounts
        // 1 to 4 in the order above on both engines, and the tests rely on this: 1 is the cash
        // account, 2 the income account, 3 Beban Iklan.
        row.insert(S("id"), ++id);
        row.insert(S("created_at"), S("2026-01-01T00:00:00.000"));
        db.insert(S("coa"), row);
    }
}

// The account code doubles as the name, and idJurnal is left unset because the voucher has no id
// until it is inserted.
JurnalDetailModel line(qint64 coa, const char *kode, double debit, double kredit)
{
    JurnalDetailModel l;
    l.idCoa = coa;
    l.kodeAkun = S(kode);
    l.namaAkun = S(kode);
    l.debit = debit;
    l.kredit = kredit;
    return l;
}

// Posts a balanced voucher with two lines, the amount as debit on account 1 and as credit on
// account 2, and returns its id. The journal number is built from type and saleId, such as
// JRN-PENJUALAN-10, so calling it twice with the same pair produces a duplicate number. createdAt
// is the same for all vouchers and cannot decide their order.
qint64 postSale(
    BaseAkuntansiRepository &repo, qint64 saleId, const char *tanggal, double amount, const char *tipe = "PENJUALAN")
{
    JurnalModel v;
    v.noJurnal = QStringLiteral("JRN-%1-%2").arg(QLatin1String(tipe)).arg(saleId);
    v.tanggal = S(tanggal);
    v.tipeReferensi = S(tipe);
    v.idReferensi = saleId;
    v.totalDebit = amount;
    v.totalKredit = amount;
    v.createdAt = S("2026-03-01T10:00:00.000");
    return repo.insertJurnal(v, { line(1, "1-1001", amount, 0), line(2, "4-1001", 0, amount) });
}

} // namespace

class TstAkuntansiRepository : public zt::TestCase {
    Q_OBJECT

private slots:
    void listAccounts_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("tipe");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("codes");
        for (const char *engine : { "sqlite", "mysql" }) {
            const QString e = QString::fromLatin1(engine);
            const QStringList all { S("1-1001"), S("4-1001"), S("6-2001"), S("6-2002") };
            // SEMUA and an empty type both mean every type, and a search made only of blanks
            // counts as no search.
            QTest::newRow(qPrintable(e + S(" all"))) << e << S("SEMUA") << S("  ") << all;
            QTest::newRow(qPrintable(e + S(" no filter"))) << e << QString() << QString() << all;
            QTest::newRow(qPrintable(e + S(" type")))
                << e << S("BEBAN") << QString() << QStringList { S("6-2001"), S("6-2002") };
            // The blanks around the word must be trimmed and the case ignored for this to find
            // "Beban Iklan".
            QTest::newRow(qPrintable(e + S(" by name")))
                << e << QString() << S(" iklan ") << QStringList { S("6-2001") };
            // "-100" occurs in 1-1001 and 4-1001 but not in 6-2001, and in no account name.
            QTest::newRow(qPrintable(e + S(" by code")))
                << e << S("SEMUA") << S("-100") << QStringList { S("1-1001"), S("4-1001") };
            QTest::newRow(qPrintable(e + S(" type and text"))) << e << S("ASET") << S("iklan") << QStringList {};
            // Wildcards typed by the user are plain characters.
            QTest::newRow(qPrintable(e + S(" percent"))) << e << QString() << S("_100%") << QStringList { S("6-2002") };
        }
    }
    void listAccounts()
    {
        QFETCH(QString, engine);
        QFETCH(QString, tipe);
        QFETCH(QString, search);
        QFETCH(QStringList, codes);
        auto db = ZT_OPEN_ENGINE(engine);
        resetChart(*db);
        QStringList actual;
        for (const CoaModel &m : akuntansiFor(*db)->getAllCoa(tipe, search))
            actual.append(m.kodeAkun);
        // Lists are compared in order, so the accounts must come back sorted by code.
        QCOMPARE(actual, codes);
    }

    void addAndDeleteAccounts_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void addAndDeleteAccounts()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        resetChart(*db);
        auto repo = akuntansiFor(*db);
        const qint64 id = repo->insertCoa(account("6-3001", "Beban Sumbangan", "BEBAN", "DEBIT"));
        // Numbers 1 to 4 are taken by the chart.
        QVERIFY(id > 4);
        const std::optional<CoaModel> added = repo->getCoaById(id);
        QVERIFY(added);
        QCOMPARE(added->namaAkun, S("Beban Sumbangan"));
        QCOMPARE(added->isSystem, 0);
        QVERIFY(added->createdAt && !added->createdAt->isEmpty());
        QVERIFY(!repo->getCoaById(999));

        // A code already on file is refused and the account on file stays as it was.
        postSale(*repo, 1, "2026-03-01", 1000);
        // This gives accounts 1 and 2 a history before the refused insert and the deletions below.
        try {
            repo->insertCoa(account("1-1001", "Kas Baru", "BEBAN", "KREDIT"));
            QFAIL("a code already on file was accepted");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), S("Kode akun sudah dipakai"));
        }
        const CoaModel kas = *repo->getCoaById(1);
        QCOMPARE(kas.namaAkun, S("Kas Toko"));
        QCOMPARE(kas.tipe, S("ASET"));
        QCOMPARE(kas.isSystem, 1);

        // True only if the deletion throws a DbError with exactly this message; a deletion that
        // goes through gives false. It returns a bool because QVERIFY leaves the function with a
        // plain return and so cannot be used in here.
        const auto deleteFails = [&](qint64 accountId, const QString &message) {
            try {
                repo->deleteCoa(accountId);
            } catch (const DbError &e) {
                return e.message() == message;
            }
            return false;
        };
        // Accounts 1 and 2 are system accounts that also have journal lines, so this also fixes
        // which of the two reasons is reported.
        QVERIFY(deleteFails(1, S("Akun sistem default tidak boleh dihapus.")));
        QVERIFY(deleteFails(2, S("Akun sistem default tidak boleh dihapus.")));
        JurnalModel v;
        v.noJurnal = S("JRN-MNL-1");
        v.tanggal = S("2026-03-02");
        v.createdAt = S("2026-03-02T10:00:00.000");
        // Account 3 is not a system account, so its journal line is the only thing that can stop
        // the deletion.
        repo->insertJurnal(v, { line(3, "6-2001", 500, 0), line(1, "1-1001", 0, 500) });
        QVERIFY(deleteFails(3, S("Akun tidak dapat dihapus karena sudah memiliki riwayat mutasi transaksi.")));
        // The result is the number of accounts removed: 1 for the unused account, and 0 without an
        // exception for an unknown id.
        QCOMPARE(repo->deleteCoa(id), 1);
        QCOMPARE(repo->deleteCoa(999), 0);
        QVERIFY(!repo->getCoaById(id));
    }

    void vouchers_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void vouchers()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        resetChart(*db);
        auto repo = akuntansiFor(*db);
        const qint64 a = postSale(*repo, 10, "2026-03-01", 1000);
        const qint64 b = postSale(*repo, 11, "2026-03-15", 2000);
        const qint64 c = postSale(*repo, 12, "2026-03-15", 3000);
        // The number 7 is used only with type BIAYA, which lets the checks below show that a
        // reference is looked up by type and number together.
        const qint64 d = postSale(*repo, 7, "2026-03-31", 400, "BIAYA");
        postSale(*repo, 13, "2026-04-01", 5000);

        QVERIFY(repo->isReferensiJurnalExists(S("PENJUALAN"), 10));
        QVERIFY(!repo->isReferensiJurnalExists(S("PENJUALAN"), 7));
        QVERIFY(repo->isReferensiJurnalExists(S("BIAYA"), 7));

        const QList<JurnalModel> march = repo->getJurnalList(S("2026-03-01"), S("2026-03-31"), S("SEMUA"), 150);
        QStringList ids;
        for (const JurnalModel &v : march)
            ids.append(QString::number(v.id.value_or(-1)));
        // Latest date first, and within one day the later voucher first: c comes before b, both
        // dated 15 March. Vouchers on the first and last day of the range are included.
        QCOMPARE(ids, (QStringList { QString::number(d), QString::number(c), QString::number(b), QString::number(a) }));
        QCOMPARE(march.at(1).details.size(), 2);
        QCOMPARE(march.at(1).details.at(0).debit, 3000.0);
        QCOMPARE(march.at(1).details.at(1).kredit, 3000.0);
        QCOMPARE(march.at(1).details.at(0).idJurnal, c);
        QCOMPARE(repo->getJurnalList(S("2026-03-01"), S("2026-03-31"), S("BIAYA"), 150).size(), 1);
        // Empty dates and an empty type switch the filters off, so the April voucher is counted as
        // well.
        QCOMPARE(repo->getJurnalList(QString(), QString(), QString(), 150).size(), 5);
        // The limit applies after sorting, so the April voucher leads the two that are kept.
        QCOMPARE(repo->getJurnalList(QString(), QString(), QString(), 2).first().noJurnal, S("JRN-PENJUALAN-13"));

        // Before the date, strictly.
        const auto saldo = repo->getSaldoAwalCoa(1, S("2026-03-15"));
        QCOMPARE(saldo.debit, 1000.0);
        QCOMPARE(saldo.kredit, 0.0);
        // One day later the two vouchers of 15 March count as well: 1000 + 2000 + 3000 = 6000.
        QCOMPARE(repo->getSaldoAwalCoa(2, S("2026-03-16")).kredit, 6000.0);
        // An account without any lines gives zero.
        QCOMPARE(repo->getSaldoAwalCoa(3, S("2026-12-31")).debit, 0.0);

        // The end date comes before the start date in this call. Both days are included, and the
        // ledger runs from old to new, the reverse of the voucher list.
        const Rows ledger = repo->getBukuBesarMutasi(1, S("2026-03-31"), S("2026-03-15"));
        QCOMPARE(zt::render(ledger, { S("id_jurnal"), S("tanggal"), S("debit"), S("tipe_referensi") }),
            (QStringList { QStringLiteral("%1|2026-03-15|2000.00|PENJUALAN").arg(b),
                QStringLiteral("%1|2026-03-15|3000.00|PENJUALAN").arg(c),
                QStringLiteral("%1|2026-03-31|400.00|BIAYA").arg(d) }));
        // An empty end date and no start date give all five movements of the account.
        QCOMPARE(repo->getBukuBesarMutasi(1, QString()).size(), 5);
    }

    void failedVoucherLeavesNothing_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void failedVoucherLeavesNothing()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        resetChart(*db);
        auto repo = akuntansiFor(*db);
        postSale(*repo, 10, "2026-03-01", 1000);
        // The same journal number again: refused by its unique key, lines and all.
        QVERIFY_THROWS_EXCEPTION(DbError, postSale(*repo, 10, "2026-03-02", 9999));
        // A failing second line takes the voucher and the first line with it.
        db->failStatementForTests(4); // begin, voucher, first line, second line
        QVERIFY_THROWS_EXCEPTION(DbError, postSale(*repo, 20, "2026-03-02", 50));
        // Switched off again before the checks, which run statements of their own.
        db->failStatementForTests(0);
        // What remains is the first voucher and its two lines, so neither failed attempt left a
        // row behind.
        QCOMPARE(db->scalar(S("SELECT COUNT(*) FROM jurnal")).toLongLong(), 1);
        QCOMPARE(db->scalar(S("SELECT COUNT(*) FROM jurnal_detail")).toLongLong(), 2);
        QVERIFY(!repo->isReferensiJurnalExists(S("PENJUALAN"), 20));
    }
};

ZORVO_TEST(TstAkuntansiRepository)
#include "tst_akuntansi_repository.moc"
