#include "database/db_helper.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"
#include "test_case.h"
#include "test_registry.h"
#include "upgrade_fixture.h"

#include <QTest>

// Money rows written before shifts were stamped on them keep counting by
// their time once the file is upgraded; stamped rows go to their own shift.
class TstUnstampedMoneyRows : public zt::TestCase {
    Q_OBJECT

private slots:
    void rowsOfOlderVersionsCountByTheirTime()
    {
        const QString path = home().path() + QStringLiteral("/v43.db");
        const QString error = ut::loadFixture(QStringLiteral("schema_v43.sql"), path);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        auto db = DBHelper::openFile(path);
        for (const char *table : { "biaya", "pembayaran_hutang", "retur", "tabungan_mutasi" })
            QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE session_id IS NOT NULL")
                                    .arg(QString::fromLatin1(table)))
                         .toInt(),
                0);

        SqliteKasSesiRepository shifts(KasSesiDao([&]() -> Database & { return *db; }));
        const qint64 user
            = db->scalar(QStringLiteral("SELECT MIN(id) FROM users WHERE id NOT IN (SELECT user_id FROM kas_sesi)"))
                  .toLongLong();
        KasSesi s;
        s.userId = user;
        s.waktuBuka = QStringLiteral("2024-07-01T08:00:00.000");
        s.createdAt = s.waktuBuka;
        KasSesiPembayaran kas;
        kas.jenisKas = QStringLiteral("Kas");
        const qint64 shift = shifts.openSession(s, { kas });
        // Another till's instalment inside the window belongs to that till.
        db->insert(QStringLiteral("pembayaran_hutang"),
            { { QStringLiteral("id_penjualan"), 3 },
                { QStringLiteral("tanggal"), QStringLiteral("2024-07-01T13:00:00.000") },
                { QStringLiteral("jumlah"), 7000.0 }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
                { QStringLiteral("session_id"), shift + 1 } });

        // The old rows of that day: expense 12,000, instalment 25,000, sales
        // return 5,000, savings deposit 30,000 in cash.
        QCOMPARE(shifts.calculateExpectedBalances(shift, s.waktuBuka).value(QStringLiteral("Kas")).toDouble(), 38000.0);
        QStringList kinds;
        for (const QVariantMap &m : shifts.getSessionTransactions(shift))
            kinds << m.value(QStringLiteral("tipe")).toString();
        kinds.sort();
        QCOMPARE(kinds,
            QStringList({ QStringLiteral("Bayar Hutang"), QStringLiteral("Biaya"), QStringLiteral("Retur Jual"),
                QStringLiteral("Setor Tabungan") }));
    }
};

ZORVO_TEST(TstUnstampedMoneyRows)
#include "tst_unstamped_money_rows.moc"
