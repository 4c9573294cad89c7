/*
 * Follows a cash shift from opening through its sales, expenses and returns to closing, at the
 * level of the records, the dao and the repository. The local helpers build a repository for the
 * engine under test, open a shift with two figures and store sales with a chosen shift, time and
 * cash type. Most cases open a shift through the repository, add movements with plain inserts and
 * then read the result back through the repository. The dao is used directly where a state is
 * needed that openSession refuses, or where its own update rule is being checked.
 */
#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "formats/iso_date.h"
#include "repositories/mysql/mysql_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"

#include <QTest>

using namespace sales;

namespace {

// Any name other than mysql gives the SQLite repository, which is built around a KasSesiDao while
// the MySQL one takes the source itself. The source captures the database by reference, so the
// database must outlive the returned repository.
std::unique_ptr<BaseKasSesiRepository> shiftsFor(const QString &engine, Database &db)
{
    DatabaseSource source = [&db]() -> Database & { return db; };
    if (engine == QLatin1String("mysql"))
        return std::make_unique<MysqlKasSesiRepository>(source);
    return std::make_unique<SqliteKasSesiRepository>(KasSesiDao(source));
}

// Sets only the cash type and the opening float. The shift id and the closing amounts keep the
// record's defaults until a test fills them in.
KasSesiPembayaran figure(const QString &kas, double awal = 0)
{
    KasSesiPembayaran p;
    p.jenisKas = kas;
    p.saldoAwal = awal;
    return p;
}

// Opens with a float of 100,000 in Kas and nothing in QRIS, so a shift opened here starts with two
// figure rows. It returns the id of the new shift.
qint64 openShift(BaseKasSesiRepository &shifts, qint64 user, const QString &waktuBuka)
{
    KasSesi s;
    s.userId = user;
    s.waktuBuka = waktuBuka;
    s.createdAt = waktuBuka;
    return shifts.openSession(s, { figure(QStringLiteral("Kas"), 100000), figure(QStringLiteral("QRIS")) });
}

// Session and cash type are variants so that a test can store a real null for either. The invoice
// number is made from the time, so sales at the same time share one.
void sale(Database &db, const QVariant &session, const QString &tanggal, const QVariant &kas, double bayar,
    const QString &status = QStringLiteral("completed"))
{
    Row h = saleHeader(QStringLiteral("A/b/") + tanggal, bayar, bayar, kas.toString());
    // saleHeader takes text, which would turn a null cash type into an empty string. Writing the
    // variant over it puts the null back.
    h.insert(QStringLiteral("jenis_kas"), kas);
    h.insert(QStringLiteral("session_id"), session);
    h.insert(QStringLiteral("tanggal"), tanggal);
    h.insert(QStringLiteral("status"), status);
    db.insert(QStringLiteral("penjualan"), h);
}

} // namespace

class TstKasSesi : public zt::TestCase {
    Q_OBJECT

private slots:
    // Needs no database: it checks only how maps turn into records. Text where a number belongs is
    // an error and is not converted, even for a readable "1".
    void recordsRefuseWrongTypes()
    {
        QVERIFY_THROWS_EXCEPTION(DbError,
            KasSesi::fromMap({ { QStringLiteral("user_id"), QStringLiteral("1") },
                { QStringLiteral("waktu_buka"), QStringLiteral("x") },
                { QStringLiteral("created_at"), QStringLiteral("x") } }));
        // A null status is not an error but reads as OPEN.
        const KasSesi s = KasSesi::fromMap({ { QStringLiteral("id"), 4 }, { QStringLiteral("user_id"), 1 },
            { QStringLiteral("waktu_buka"), QStringLiteral("a") },
            { QStringLiteral("created_at"), QStringLiteral("b") }, { QStringLiteral("status"), QVariant() } });
        QCOMPARE(s.status, QStringLiteral("OPEN"));
        QCOMPARE(s.toMap().value(QStringLiteral("id")).toLongLong(), 4);
        // The figures are rows of their own table, so the map of a shift must not offer them as a
        // column.
        QVERIFY(!s.toMap().contains(QStringLiteral("pembayaran")));
        QVERIFY_THROWS_EXCEPTION(
            DbError, KasSesiPembayaran::fromMap({ { QStringLiteral("saldo_awal"), QStringLiteral("banyak") } }));
        // Nulls in a figure read as an empty cash type and zero, so later sums need no null
        // checks.
        const KasSesiPembayaran p = KasSesiPembayaran::fromMap(
            { { QStringLiteral("jenis_kas"), QVariant() }, { QStringLiteral("selisih"), QVariant() } });
        QCOMPARE(p.jenisKas, QString());
        QCOMPARE(p.selisih, 0.0);
    }

    void openCloseAndRead_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void openCloseAndRead()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto shifts = shiftsFor(engine, *db);
        const qint64 user = addUser(*db);
        const qint64 older = openShift(*shifts, user, QStringLiteral("2026-03-01T08:00:00.000"));
        // A second open shift of the same user is refused and leaves nothing.
        try {
            openShift(*shifts, user, QStringLiteral("2026-03-01T09:00:00.000"));
            QFAIL("a second open shift was stored");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("Masih ada sesi kas yang terbuka. Tutup sesi itu terlebih dahulu."));
        }
        // One shift and its two figures are what the first call stored. A larger count would mean
        // that the refused call had left rows behind.
        QCOMPARE(count(*db, QStringLiteral("kas_sesi")), 1);
        QCOMPARE(count(*db, QStringLiteral("kas_sesi_pembayaran")), 2);
        // Files of older copies may still hold several open shifts of one
        // user: the one opened last is the active one.
        KasSesiDao dao([&]() -> Database & { return *db; });
        // Goes through the dao because openSession would refuse a second open shift, which is
        // exactly the state wanted here.
        auto stray = [&](const QString &buka) {
            KasSesi s;
            s.userId = user;
            s.waktuBuka = buka;
            s.createdAt = buka;
            s.status = QStringLiteral("OPEN");
            return dao.insertSession(s);
        };
        const qint64 newer = stray(QStringLiteral("2026-03-01T20:00:00.000"));
        // Midnight is the first moment of 2 March, so this shift must be missing when only 1 March
        // is asked for below.
        const qint64 newest = stray(QStringLiteral("2026-03-02T00:00:00.000"));
        // The stray shift was stored without figures, so they are added by hand and tied to it
        // through idKasSesi.
        for (const KasSesiPembayaran &f : { figure(QStringLiteral("Kas"), 100000), figure(QStringLiteral("QRIS")) }) {
            KasSesiPembayaran p = f;
            p.idKasSesi = newest;
            dao.insertSessionPayment(p);
        }
        const auto active = shifts->getActiveSession(user);
        QVERIFY(active);
        // Three shifts of this user are open now. The one opened on 2 March has to win over the
        // two of 1 March.
        QCOMPARE(*active->id,
            shifts->getAllSessions(QStringLiteral("2026-03-02"), QStringLiteral("2026-03-02")).first().id.value());
        QCOMPARE(active->pembayaran->size(), 2);
        QCOMPARE(active->pembayaran->first().saldoAwal, 100000.0);
        // An unknown user or shift gives an empty result, not an error.
        QVERIFY(!shifts->getActiveSession(user + 7));
        QVERIFY(!shifts->getSessionById(9999));

        // Both bounds are whole days and inclusive. The shifts opened at 08:00 and 20:00 are
        // found, and the one at midnight is not, which makes two.
        const QList<KasSesi> day = shifts->getAllSessions(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-01"));
        QCOMPARE(day.size(), 2);
        // The list runs from the latest opening to the earliest, so 20:00 comes before 08:00.
        QCOMPARE(*day.first().id, newer);

        // The system figure is the store's: the float and a 50.000 sale.
        sale(*db, older, QStringLiteral("2026-03-01T10:00:00.000"), QStringLiteral("Kas"), 50000);
        // The float of this closing record is left at 0 on purpose, since closing must not
        // overwrite the stored 100,000. The system figure is 100,000 + 50,000 = 150,000, and
        // 149,000 counted leaves a difference of -1,000.
        KasSesiPembayaran kas = figure(QStringLiteral("Kas"));
        kas.saldoAkhirSistem = 150000;
        kas.saldoAkhirAktual = 149000;
        kas.selisih = -1000;
        // Only Kas is handed in although the shift also has a QRIS figure, so closing has to
        // accept a partial list.
        shifts->closeSession(older, { kas }, QStringLiteral("selesai"), QStringLiteral("2026-03-01T16:00:00.000"));
        const KasSesi closed = *shifts->getSessionById(older);
        QCOMPARE(closed.status, QStringLiteral("CLOSED"));
        QCOMPARE(closed.waktuTutup.value_or(QString()), QStringLiteral("2026-03-01T16:00:00.000"));
        QCOMPARE(closed.keterangan.value_or(QString()), QStringLiteral("selesai"));
        QCOMPARE(closed.pembayaran->first().saldoAwal, 100000.0); // the float stays
        QCOMPARE(closed.pembayaran->first().saldoAkhirAktual, 149000.0);
        QCOMPARE(closed.pembayaran->first().selisih, -1000.0);
    }

    void daoWritesFiguresInPlaceOrAddsThem_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void daoWritesFiguresInPlaceOrAddsThem()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        KasSesiDao dao([&]() -> Database & { return *db; });
        auto shifts = shiftsFor(engine, *db);
        const qint64 shift = openShift(*shifts, addUser(*db), QStringLiteral("2026-03-01T08:00:00.000"));
        KasSesiPembayaran kas = figure(QStringLiteral("Kas"), 100000);
        kas.idKasSesi = shift;
        kas.saldoAkhirAktual = 120000;
        // The record has no id of its own. The row is found by shift and cash type, so the
        // existing Kas figure is changed in place.
        dao.updateSessionPayment(kas);
        KasSesiPembayaran bank = figure(QStringLiteral("Bank"), 0);
        bank.idKasSesi = shift;
        bank.saldoAkhirAktual = 5000;
        // The shift has no Bank figure yet, so the same call adds one instead of updating nothing.
        dao.updateSessionPayment(bank);
        const QList<KasSesiPembayaran> figures = dao.getSessionPayments(shift);
        // Two figures come from opening and one from the added Bank. The changed Kas row keeps its
        // place, and the new row comes last.
        QCOMPARE(figures.size(), 3);
        QCOMPARE(figures.at(0).jenisKas, QStringLiteral("Kas"));
        QCOMPARE(figures.at(0).saldoAkhirAktual, 120000.0);
        QCOMPARE(figures.at(2).jenisKas, QStringLiteral("Bank"));
        QCOMPARE(figures.at(2).saldoAkhirAktual, 5000.0);
    }

    void expectedBalances_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void expectedBalances()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto shifts = shiftsFor(engine, *db);
        const qint64 user = addUser(*db);
        // The times are taken from the clock because the window starts at the opening and runs up
        // to the moment of the call. Fixed dates would drift out of it.
        const QDateTime now = QDateTime::currentDateTime();
        const QString buka = IsoDate::toText(now.addSecs(-3600));
        const QString inside = IsoDate::toText(now.addSecs(-1800));
        const QString before = IsoDate::toText(now.addDays(-2));
        const qint64 shift = openShift(*shifts, user, buka);
        // Without movements there are no entries at all. The opening float of 100,000 is not part
        // of this result.
        QVERIFY(shifts->calculateExpectedBalances(shift, buka).isEmpty());

        sale(*db, shift, inside, QStringLiteral("Kas"), 10000);
        sale(*db, shift, before, QStringLiteral("Kas"), 5000); // its shift, outside the window: counts
        sale(*db, shift + 1, inside, QStringLiteral("Kas"), 7000); // another shift inside the window: not this one's
        sale(*db, QVariant(), inside, QStringLiteral("QRIS"), 3000); // no shift, inside the window: counts
        sale(*db, QVariant(), before, QStringLiteral("QRIS"), 9000); // no shift, outside: no
        sale(*db, shift, inside, QStringLiteral("Kas"), 8000, QStringLiteral("pending")); // a held bill never counts
        sale(*db, shift, inside, QVariant(), 4000); // no cash type: the drawer's
        // The header of a split sale names no real cash type. Its 80,000 counts only through the
        // two parts stored below, 50,000 and 30,000.
        sale(*db, shift, inside, QStringLiteral("Split"), 80000);
        // The sale helper returns no id, so it is looked up here. That works because there is just
        // one split sale.
        const qint64 split
            = db->scalar(QStringLiteral("SELECT id FROM penjualan WHERE jenis_kas = 'Split'")).toLongLong();
        db->insert(QStringLiteral("penjualan_pembayaran"),
            { { QStringLiteral("id_penjualan"), split }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
                { QStringLiteral("nominal"), 50000.0 } });
        db->insert(QStringLiteral("penjualan_pembayaran"),
            { { QStringLiteral("id_penjualan"), split }, { QStringLiteral("jenis_kas"), QStringLiteral("QRIS") },
                { QStringLiteral("nominal"), 30000.0 } });
        db->insert(QStringLiteral("pembayaran_hutang"),
            { { QStringLiteral("tanggal"), inside }, { QStringLiteral("jumlah"), 2000.0 },
                { QStringLiteral("jenis_kas"), QVariant() } });
        // An expense is dated with the day alone, so the first ten characters of the timestamp are
        // used.
        db->insert(QStringLiteral("biaya"),
            { { QStringLiteral("tanggal"), inside.left(10) }, { QStringLiteral("nominal"), 1500 },
                { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
                { QStringLiteral("deskripsi"), QStringLiteral("Es batu") },
                { QStringLiteral("kategori"), QStringLiteral("Operasional") } });
        db->insert(QStringLiteral("biaya"),
            { { QStringLiteral("tanggal"), before.left(10) }, { QStringLiteral("nominal"), 999 },
                { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } });
        // Money given back to a customer leaves the drawer, so this return lowers Kas.
        db->insert(QStringLiteral("retur"),
            { { QStringLiteral("jenis"), QStringLiteral("JUAL") }, { QStringLiteral("no_retur"), QStringLiteral("R1") },
                { QStringLiteral("tanggal"), inside }, { QStringLiteral("total_nominal"), 20000.0 },
                { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } });
        // Goods sent back to a supplier bring money in, so this return raises QRIS by 20,000.
        db->insert(QStringLiteral("retur"),
            { { QStringLiteral("jenis"), QStringLiteral("BELI") }, { QStringLiteral("no_retur"), QStringLiteral("R2") },
                { QStringLiteral("tanggal"), inside }, { QStringLiteral("total_nominal"), 20000.0 },
                { QStringLiteral("jenis_kas"), QStringLiteral("QRIS") } });
        // A return of neither kind must not move a balance. Its odd amount of 777 would show up in
        // the QRIS total at once.
        db->insert(QStringLiteral("retur"),
            { { QStringLiteral("jenis"), QStringLiteral("LAIN") }, { QStringLiteral("no_retur"), QStringLiteral("R3") },
                { QStringLiteral("tanggal"), inside }, { QStringLiteral("total_nominal"), 777.0 },
                { QStringLiteral("jenis_kas"), QStringLiteral("QRIS") } });

        const QVariantMap expected = shifts->calculateExpectedBalances(shift, buka);
        // Kas: 10,000 + 5,000 + 4,000 (no cash type) + 50,000 (split part) + 2,000 (debt, no cash type)
        // - 1,500 - 20,000
        QCOMPARE(expected.value(QStringLiteral("Kas")).toDouble(), 49500.0);
        // QRIS: 3,000 + 30,000 + 20,000 (purchase return)
        QCOMPARE(expected.value(QStringLiteral("QRIS")).toDouble(), 53000.0);
        // Exactly two keys also means that there is no Split entry and none for the missing cash
        // type.
        QCOMPARE(expected.size(), 2);

        // Only the shift id is passed here, without the opening time that the balance call takes.
        const QList<QVariantMap> moves = shifts->getSessionTransactions(shift);
        QStringList kinds;
        for (const QVariantMap &m : moves)
            kinds << m.value(QStringLiteral("tipe")).toString();
        QCOMPARE(kinds.count(QStringLiteral("Penjualan")), 6); // 10,000, 5,000, 3,000, 4,000 and two split parts
        QCOMPARE(kinds.count(QStringLiteral("Biaya")), 1);
        QCOMPARE(kinds.count(QStringLiteral("Bayar Hutang")), 1);
        QCOMPARE(kinds.count(QStringLiteral("Retur Jual")), 1);
        // R2 and the return of the third kind are both listed under this label, although only R2
        // counts in the balance.
        QCOMPARE(kinds.count(QStringLiteral("Retur Beli")), 2);
        // ISO dates sort as text in time order. A date without a time is the beginning of any
        // timestamp of that day, so it sorts before them.
        for (int i = 1; i < moves.size(); ++i)
            QVERIFY(moves[i - 1].value(QStringLiteral("tanggal")).toString()
                <= moves[i].value(QStringLiteral("tanggal")).toString());
        for (const QVariantMap &m : moves) {
            if (m.value(QStringLiteral("tipe")) == QStringLiteral("Bayar Hutang"))
                QCOMPARE(m.value(QStringLiteral("jenis_kas")).toString(), QStringLiteral("Kas"));
            // An expense shows its amount as money going out and its description as the reference.
            if (m.value(QStringLiteral("tipe")) == QStringLiteral("Biaya")) {
                QCOMPARE(m.value(QStringLiteral("keluar")).toDouble(), 1500.0);
                QCOMPARE(m.value(QStringLiteral("referensi")).toString(), QStringLiteral("Es batu"));
            }
        }
        // An unknown shift gives an empty list, not an error.
        QVERIFY(shifts->getSessionTransactions(shift + 100).isEmpty());
    }
};

ZORVO_TEST(TstKasSesi)
#include "tst_kas_sesi.moc"
