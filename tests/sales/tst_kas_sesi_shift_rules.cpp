/*
 * Pins down the rules a cash shift must keep on both engines when something is missing, fails or
 * carries a wrong key. Opening stores the shift and its figures together or not at all, and
 * closing finds figures by shift and cash type while working out the difference itself. Day-dated
 * expenses lower the expected cash of the shift whose days they fall in. Helpers build the
 * repositories and bare records, and most cases write through a repository or the dao and then
 * read back. Two cases also keep a second user's shift open as a witness that nothing spills over.
 */
#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/db_error.h"
#include "formats/iso_date.h"
#include "repositories/mysql/mysql_biaya_repository.h"
#include "repositories/mysql/mysql_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_biaya_repository.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"

#include <QTest>

using namespace sales;

namespace {

// The returned function refers to the database and does not own it, so the database must outlive
// every repository or dao built from it.
DatabaseSource sourceOf(Database &db)
{
    return [&db]() -> Database & { return db; };
}

// The SQLite repository works through a KasSesiDao, while the MySQL one takes the source directly.
// Any engine name other than mysql ends up with SQLite.
std::unique_ptr<BaseKasSesiRepository> shiftsOn(const QString &engine, Database &db)
{
    if (engine == QLatin1String("mysql"))
        return std::make_unique<MysqlKasSesiRepository>(sourceOf(db));
    return std::make_unique<SqliteKasSesiRepository>(KasSesiDao(sourceOf(db)));
}

// Unlike the shift repositories, both expense repositories take the source as it is.
std::unique_ptr<BaseBiayaRepository> expensesOn(const QString &engine, Database &db)
{
    if (engine == QLatin1String("mysql"))
        return std::make_unique<MysqlBiayaRepository>(sourceOf(db));
    return std::make_unique<SqliteBiayaRepository>(sourceOf(db));
}

// Leaves the id and the status at the record's defaults and uses one time for both opening and
// creation.
KasSesi newShift(qint64 user, const QString &buka)
{
    KasSesi s;
    s.userId = user;
    s.waktuBuka = buka;
    s.createdAt = buka;
    return s;
}

// Carries no id and no shift, since openSession has to supply both. The closing amounts stay at
// their defaults.
KasSesiPembayaran floatOf(const QString &kas, double awal)
{
    KasSesiPembayaran p;
    p.jenisKas = kas;
    p.saldoAwal = awal;
    return p;
}

// Makes every insert of a "QRIS" figure row fail, as a full disk or a lost
// connection would half-way through opening a shift.
void failQrisFigures(const QString &engine, Database &db)
{
    // MySQL triggers have no WHEN clause, so the condition sits in the body and SIGNAL raises the
    // error. SQLite filters in WHEN and aborts. Either way only the failing statement is undone,
    // so removing the rows written before it is left to the transaction around them.
    if (engine == QLatin1String("mysql"))
        db.exec(QStringLiteral("CREATE TRIGGER uji_gagal_qris BEFORE INSERT ON kas_sesi_pembayaran FOR EACH ROW "
                               "BEGIN IF NEW.jenis_kas = 'QRIS' THEN "
                               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'uji gagal'; END IF; END"));
    else
        db.exec(QStringLiteral("CREATE TRIGGER uji_gagal_qris BEFORE INSERT ON kas_sesi_pembayaran "
                               "WHEN NEW.jenis_kas = 'QRIS' BEGIN SELECT RAISE(ABORT, 'uji gagal'); END"));
}

} // namespace

class TstKasSesiShiftRules : public zt::TestCase {
    Q_OBJECT

private slots:
    void storedNullsReadAsDefaults_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void storedNullsReadAsDefaults()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto shifts = shiftsOn(engine, *db);
        const qint64 user = addUser(*db);
        // Written straight to the table, with an explicit null so that a column default cannot
        // step in for the status.
        const qint64 id = db->insert(QStringLiteral("kas_sesi"),
            { { QStringLiteral("user_id"), user },
                { QStringLiteral("waktu_buka"), QStringLiteral("2026-03-01T08:00:00") },
                { QStringLiteral("status"), QVariant() },
                { QStringLiteral("created_at"), QStringLiteral("2026-03-01T08:00:00") } });
        // The four amounts are null as well, as a row might be that was never filled in.
        db->insert(QStringLiteral("kas_sesi_pembayaran"),
            { { QStringLiteral("id_kas_sesi"), id }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
                { QStringLiteral("saldo_awal"), QVariant() }, { QStringLiteral("saldo_akhir_sistem"), QVariant() },
                { QStringLiteral("saldo_akhir_aktual"), QVariant() }, { QStringLiteral("selisih"), QVariant() } });
        const auto s = shifts->getSessionById(id);
        QVERIFY(s);
        QCOMPARE(s->status, QStringLiteral("OPEN"));
        // The closing time and the note have no default to fall back on, so they stay empty for a
        // shift that was not closed.
        QVERIFY(!s->waktuTutup && !s->keterangan);
        QCOMPARE(s->pembayaran->size(), 1);
        const KasSesiPembayaran p = s->pembayaran->first();
        // Amounts read as zero, so a screen or a sum can use them without asking for null first.
        QCOMPARE(p.saldoAwal, 0.0);
        QCOMPARE(p.saldoAkhirSistem, 0.0);
        QCOMPARE(p.saldoAkhirAktual, 0.0);
        QCOMPARE(p.selisih, 0.0);
    }

    void openStoresShiftAndFiguresTogether_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void openStoresShiftAndFiguresTogether()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto shifts = shiftsOn(engine, *db);
        const qint64 user = addUser(*db);
        const QString buka = QStringLiteral("2026-03-01T08:00:00.000");
        // The two figures are given in the order Kas, QRIS, and the reads below expect them back
        // in that order.
        const qint64 id = shifts->openSession(
            newShift(user, buka), { floatOf(QStringLiteral("Kas"), 2500000), floatOf(QStringLiteral("QRIS"), 0) });
        QCOMPARE(count(*db, QStringLiteral("kas_sesi")), 1);
        const KasSesi s = shifts->getActiveSession(user).value();
        QCOMPARE(*s.id, id);
        QCOMPARE(s.waktuBuka, buka);
        QCOMPARE(s.createdAt, buka);
        QCOMPARE(s.pembayaran->size(), 2);
        QCOMPARE(s.pembayaran->at(0).jenisKas, QStringLiteral("Kas"));
        QCOMPARE(s.pembayaran->at(0).saldoAwal, 2500000.0);
        QCOMPARE(s.pembayaran->at(1).jenisKas, QStringLiteral("QRIS"));
        QCOMPARE(s.pembayaran->at(1).saldoAwal, 0.0);
        // The records passed in had no shift id, so this value shows that opening filled in the id
        // of the new shift.
        QCOMPARE(s.pembayaran->at(1).idKasSesi.value(), id);

        // Reading through the repository could hide rows that belong to no shift, so the whole
        // table is counted too.
        QCOMPARE(count(*db, QStringLiteral("kas_sesi_pembayaran")), 2);
    }

    void failedFigureLeavesNothing_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void failedFigureLeavesNothing()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto shifts = shiftsOn(engine, *db);
        const qint64 user = addUser(*db);
        // The trigger lets Kas through and stops at QRIS. The failure therefore comes when a
        // figure has already been written, which is the case that needs undoing.
        failQrisFigures(engine, *db);
        QVERIFY_THROWS_EXCEPTION(DbError,
            shifts->openSession(newShift(user, QStringLiteral("2026-03-01T08:00:00.000")),
                { floatOf(QStringLiteral("Kas"), 2500000), floatOf(QStringLiteral("QRIS"), 0) }));
        // Both counts are zero only if the shift row and the Kas figure were rolled back along
        // with the failed one.
        QCOMPARE(count(*db, QStringLiteral("kas_sesi")), 0);
        QCOMPARE(count(*db, QStringLiteral("kas_sesi_pembayaran")), 0);
        // A half-opened shift would count as the user's open one and block the next attempt to
        // open.
        QVERIFY(!shifts->getActiveSession(user));
    }

    void closeWritesFiguresBySessionAndCashType_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void closeWritesFiguresBySessionAndCashType()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto shifts = shiftsOn(engine, *db);
        // Belongs to a different user, because one user may not have two open shifts. It stays
        // open as the witness.
        const qint64 other = shifts->openSession(
            newShift(addUser(*db, QStringLiteral("lain")), QStringLiteral("2026-03-01T07:00:00.000")),
            { floatOf(QStringLiteral("Kas"), 700) });
        // This row id is used below as the wrong key in the closing figures.
        const qint64 otherRow = shifts->getSessionById(other)->pembayaran->first().id.value();
        const qint64 user = addUser(*db);
        const qint64 id = shifts->openSession(newShift(user, QStringLiteral("2026-03-01T08:00:00.000")),
            { floatOf(QStringLiteral("Kas"), 100000), floatOf(QStringLiteral("QRIS"), 0) });

        // What the shift took, from which the store works out its figures.
        for (const auto &[kas, amount] : { std::pair { "Kas", 50000.0 }, std::pair { "QRIS", 20000.0 } }) {
            Row h = saleHeader(
                QStringLiteral("A/b/") + QString::fromLatin1(kas), amount, amount, QString::fromLatin1(kas));
            // The shift id is what ties the sale to this shift, so the fixed date does not matter
            // for counting it.
            h.insert(QStringLiteral("session_id"), id);
            h.insert(QStringLiteral("tanggal"), QStringLiteral("2026-03-01T10:00:00.000"));
            db->insert(QStringLiteral("penjualan"), h);
        }
        // Starts from the stored figures, as a closing page would, so each one arrives with its
        // own id and float.
        QList<KasSesiPembayaran> closing = *shifts->getSessionById(id)->pembayaran;
        // The store should arrive at the same figure: a float of 100,000 plus 50,000 in sales is
        // 150,000, and 145,000 counted is 5,000 short.
        closing[0].saldoAkhirSistem = 150000;
        closing[0].saldoAkhirAktual = 145000;
        closing[0].selisih = -5000;
        // No float and 20,000 in sales give 20,000. One more was counted, so the true difference
        // is 1 and not the 0.5 sent below.
        closing[1].saldoAkhirSistem = 20000;
        closing[1].saldoAkhirAktual = 20001;
        closing[1].selisih = 0.5; // the page's own difference is never stored
        // A stale id pointing at another shift's row must not redirect the write.
        closing[1].id = otherRow;
        // Bank was not among the opening figures, so closing has to add a row for it. Its borrowed
        // id must not be used for that row.
        KasSesiPembayaran added = floatOf(QStringLiteral("Bank"), 0);
        added.id = otherRow;
        added.saldoAkhirAktual = 3000;
        added.selisih = 3000;
        closing << added;
        shifts->closeSession(id, closing, QStringLiteral("Laci pas"), QStringLiteral("2026-03-01T16:00:00.000"));

        const KasSesi closed = shifts->getSessionById(id).value();
        QCOMPARE(closed.status, QStringLiteral("CLOSED"));
        QCOMPARE(closed.keterangan.value_or(QString()), QStringLiteral("Laci pas"));
        QCOMPARE(closed.waktuTutup.value_or(QString()), QStringLiteral("2026-03-01T16:00:00.000"));
        // The two opening figures were updated and Bank was added. Had the QRIS write followed the
        // borrowed id, its own row would have kept the old amounts.
        QCOMPARE(closed.pembayaran->size(), 3);
        const KasSesiPembayaran kas = closed.pembayaran->at(0);
        QCOMPARE(kas.saldoAwal, 100000.0);
        QCOMPARE(kas.saldoAkhirSistem, 150000.0);
        QCOMPARE(kas.saldoAkhirAktual, 145000.0);
        QCOMPARE(kas.selisih, -5000.0);
        const KasSesiPembayaran qris = closed.pembayaran->at(1);
        QCOMPARE(qris.jenisKas, QStringLiteral("QRIS"));
        QCOMPARE(qris.saldoAkhirSistem, 20000.0);
        QCOMPARE(qris.saldoAkhirAktual, 20001.0);
        // Worked out again as 20,001 - 20,000, which is how the 0.5 from the page gets lost.
        QCOMPARE(qris.selisih, 1.0);
        QVERIFY(qris.id.value() != otherRow);
        QCOMPARE(closed.pembayaran->at(2).jenisKas, QStringLiteral("Bank"));
        QCOMPARE(closed.pembayaran->at(2).saldoAkhirAktual, 3000.0);

        // The other shift must still be open with its one row. Had a borrowed id been followed,
        // its counted amount would now be 20,001 or 3,000 instead of 0.
        const KasSesi untouched = shifts->getSessionById(other).value();
        QCOMPARE(untouched.status, QStringLiteral("OPEN"));
        QCOMPARE(untouched.pembayaran->size(), 1);
        QCOMPARE(untouched.pembayaran->first().id.value(), otherRow);
        QCOMPARE(untouched.pembayaran->first().jenisKas, QStringLiteral("Kas"));
        QCOMPARE(untouched.pembayaran->first().saldoAwal, 700.0);
        QCOMPARE(untouched.pembayaran->first().saldoAkhirAktual, 0.0);
    }

    void daoNeverWritesTheRecordsKey_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void daoNeverWritesTheRecordsKey()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto shifts = shiftsOn(engine, *db);
        // Works on the dao alone, so the key rule is shown to hold there and not only inside
        // closeSession.
        KasSesiDao dao(sourceOf(*db));
        const qint64 other = shifts->openSession(
            newShift(addUser(*db, QStringLiteral("lain")), QStringLiteral("2026-03-01T07:00:00.000")),
            { floatOf(QStringLiteral("Kas"), 700) });
        const qint64 otherRow = dao.getSessionPayments(other).first().id.value();
        const qint64 id = shifts->openSession(newShift(addUser(*db), QStringLiteral("2026-03-01T08:00:00.000")),
            { floatOf(QStringLiteral("Kas"), 100000) });

        // Both an existing cash type and a new one carry another shift's key.
        KasSesiPembayaran kas = floatOf(QStringLiteral("Kas"), 100000);
        // If the row were looked up by this id, the 99,000 would land in the other user's figure.
        // The shift and the cash type have to decide.
        kas.id = otherRow;
        kas.idKasSesi = id;
        kas.saldoAkhirAktual = 99000;
        dao.updateSessionPayment(kas);
        // No Bank figure exists in this shift, so this call inserts. The new row needs a fresh
        // key, since the one it carries is already taken.
        KasSesiPembayaran bank = floatOf(QStringLiteral("Bank"), 0);
        bank.id = otherRow;
        bank.idKasSesi = id;
        bank.saldoAkhirAktual = 5000;
        dao.updateSessionPayment(bank);

        // One row was updated and one added, and neither has taken over the key that the records
        // carried.
        const QList<KasSesiPembayaran> mine = dao.getSessionPayments(id);
        QCOMPARE(mine.size(), 2);
        QCOMPARE(mine.at(0).saldoAkhirAktual, 99000.0);
        QVERIFY(mine.at(0).id.value() != otherRow);
        QCOMPARE(mine.at(1).jenisKas, QStringLiteral("Bank"));
        QVERIFY(mine.at(1).id.value() != otherRow);
        // The other shift keeps its single row, its key and its float of 700, and still has
        // nothing counted.
        const QList<KasSesiPembayaran> theirs = dao.getSessionPayments(other);
        QCOMPARE(theirs.size(), 1);
        QCOMPARE(theirs.first().id.value(), otherRow);
        QCOMPARE(theirs.first().saldoAwal, 700.0);
        QCOMPARE(theirs.first().saldoAkhirAktual, 0.0);
    }

    void expensesOfTheShiftDaysLowerExpectedCash_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void expensesOfTheShiftDaysLowerExpectedCash()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto shifts = shiftsOn(engine, *db);
        auto expenses = expensesOn(engine, *db);
        // Opened yesterday late in the day: the opening day's expenses, dated
        // without a time, still belong to it.
        const QDate today = QDate::currentDate();
        // Late opening makes the rule visible. As text, a bare date sorts before the same date
        // with T23:00 behind it, so comparing with the full opening time would drop that day's
        // expenses.
        const QString buka = today.addDays(-1).toString(Qt::ISODate) + QStringLiteral("T23:00:00.000");
        const qint64 id = shifts->openSession(newShift(addUser(*db), buka), { floatOf(QStringLiteral("Kas"), 100000) });
        // Goes through the expense repository instead of a plain insert, so the date as it is
        // really stored meets the filter of the balance.
        const auto spend = [&](const QDate &day, int nominal, const QString &kas) {
            expenses->insertBiaya({ { QStringLiteral("tanggal"), day.toString(Qt::ISODate) },
                { QStringLiteral("kategori"), QStringLiteral("Operasional") },
                { QStringLiteral("deskripsi"), QString() }, { QStringLiteral("nominal"), nominal },
                { QStringLiteral("jenis_kas"), kas } });
        };
        spend(today.addDays(-1), 1000, QStringLiteral("Kas")); // opening day
        spend(today, 2500, QStringLiteral("Kas")); // today
        spend(today, 400, QStringLiteral("QRIS"));
        // The two amounts that must stay out, 9,999 and 8,888, are larger than the expected
        // totals, so either one slipping in would be plain to see.
        spend(today.addDays(-2), 9999, QStringLiteral("Kas")); // before the shift
        // The window ends today, so an expense entered ahead for tomorrow does not count yet.
        spend(today.addDays(1), 8888, QStringLiteral("Kas")); // not yet
        // There are no sales, so the result goes below zero: -1,000 - 2,500 = -3,500 for Kas. The
        // float of 100,000 is not added in.
        const QVariantMap expected = shifts->calculateExpectedBalances(id, buka);
        QCOMPARE(expected.value(QStringLiteral("Kas")).toDouble(), -3500.0);
        // The shift was opened without a QRIS figure, yet the expense still gets an entry of its
        // own. Entries follow the movements, not the opening figures.
        QCOMPARE(expected.value(QStringLiteral("QRIS")).toDouble(), -400.0);
        QCOMPARE(expected.size(), 2);
    }
};

ZORVO_TEST(TstKasSesiShiftRules)
#include "tst_kas_sesi_shift_rules.moc"
