#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "formats/iso_date.h"
#include "repositories/mysql/mysql_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"

#include <QTest>

using namespace sales;
using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<BaseKasSesiRepository> shiftsFor(const QString &engine, Database &db)
{
    DatabaseSource source = [&db]() -> Database & { return db; };
    if (engine == QLatin1String("mysql"))
        return std::make_unique<MysqlKasSesiRepository>(source);
    return std::make_unique<SqliteKasSesiRepository>(KasSesiDao(source));
}

KasSesiPembayaran figure(const QString &kas, double awal = 0)
{
    KasSesiPembayaran p;
    p.jenisKas = kas;
    p.saldoAwal = awal;
    return p;
}

qint64 openShift(BaseKasSesiRepository &shifts, qint64 user, const QString &waktuBuka)
{
    KasSesi s;
    s.userId = user;
    s.waktuBuka = waktuBuka;
    s.createdAt = waktuBuka;
    return shifts.openSession(s, { figure(u"Kas"_s, 100000), figure(u"QRIS"_s) });
}

void sale(Database &db, const QVariant &session, const QString &tanggal, const QVariant &kas, double bayar,
    const QString &status = u"completed"_s)
{
    Row h = saleHeader(u"A/b/"_s + tanggal, bayar, bayar, kas.toString());
    h.insert(u"jenis_kas"_s, kas);
    h.insert(u"session_id"_s, session);
    h.insert(u"tanggal"_s, tanggal);
    h.insert(u"status"_s, status);
    db.insert(u"penjualan"_s, h);
}

} // namespace

class TstKasSesi : public zt::TestCase {
    Q_OBJECT

private slots:
    void recordsRefuseWrongTypes()
    {
        QVERIFY_THROWS_EXCEPTION(DbError,
            KasSesi::fromMap({ { u"user_id"_s, u"1"_s }, { u"waktu_buka"_s, u"x"_s }, { u"created_at"_s, u"x"_s } }));
        const KasSesi s = KasSesi::fromMap({ { u"id"_s, 4 }, { u"user_id"_s, 1 }, { u"waktu_buka"_s, u"a"_s },
            { u"created_at"_s, u"b"_s }, { u"status"_s, QVariant() } });
        QCOMPARE(s.status, u"OPEN"_s);
        QCOMPARE(s.toMap().value(u"id"_s).toLongLong(), 4);
        QVERIFY(!s.toMap().contains(u"pembayaran"_s));
        QVERIFY_THROWS_EXCEPTION(DbError, KasSesiPembayaran::fromMap({ { u"saldo_awal"_s, u"banyak"_s } }));
        const KasSesiPembayaran p
            = KasSesiPembayaran::fromMap({ { u"jenis_kas"_s, QVariant() }, { u"selisih"_s, QVariant() } });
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
        const qint64 older = openShift(*shifts, user, u"2026-03-01T08:00:00.000"_s);
        const qint64 newer = openShift(*shifts, user, u"2026-03-01T20:00:00.000"_s);
        openShift(*shifts, user, u"2026-03-02T00:00:00.000"_s);
        const auto active = shifts->getActiveSession(user);
        QVERIFY(active);
        QCOMPARE(*active->id, shifts->getAllSessions(u"2026-03-02"_s, u"2026-03-02"_s).first().id.value());
        QCOMPARE(active->pembayaran->size(), 2);
        QCOMPARE(active->pembayaran->first().saldoAwal, 100000.0);
        QVERIFY(!shifts->getActiveSession(user + 7));
        QVERIFY(!shifts->getSessionById(9999));

        const QList<KasSesi> day = shifts->getAllSessions(u"2026-03-01"_s, u"2026-03-01"_s);
        QCOMPARE(day.size(), 2);
        QCOMPARE(*day.first().id, newer);

        KasSesiPembayaran kas = figure(u"Kas"_s);
        kas.saldoAkhirSistem = 150000;
        kas.saldoAkhirAktual = 149000;
        kas.selisih = -1000;
        shifts->closeSession(older, { kas }, u"selesai"_s, u"2026-03-01T16:00:00.000"_s);
        const KasSesi closed = *shifts->getSessionById(older);
        QCOMPARE(closed.status, u"CLOSED"_s);
        QCOMPARE(closed.waktuTutup.value_or(QString()), u"2026-03-01T16:00:00.000"_s);
        QCOMPARE(closed.keterangan.value_or(QString()), u"selesai"_s);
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
        const qint64 shift = openShift(*shifts, addUser(*db), u"2026-03-01T08:00:00.000"_s);
        KasSesiPembayaran kas = figure(u"Kas"_s, 100000);
        kas.idKasSesi = shift;
        kas.saldoAkhirAktual = 120000;
        dao.updateSessionPayment(kas);
        KasSesiPembayaran bank = figure(u"Bank"_s, 0);
        bank.idKasSesi = shift;
        bank.saldoAkhirAktual = 5000;
        dao.updateSessionPayment(bank);
        const QList<KasSesiPembayaran> figures = dao.getSessionPayments(shift);
        QCOMPARE(figures.size(), 3);
        QCOMPARE(figures.at(0).jenisKas, u"Kas"_s);
        QCOMPARE(figures.at(0).saldoAkhirAktual, 120000.0);
        QCOMPARE(figures.at(2).jenisKas, u"Bank"_s);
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
        const QDateTime now = QDateTime::currentDateTime();
        const QString buka = IsoDate::toText(now.addSecs(-3600));
        const QString inside = IsoDate::toText(now.addSecs(-1800));
        const QString before = IsoDate::toText(now.addDays(-2));
        const qint64 shift = openShift(*shifts, user, buka);
        QVERIFY(shifts->calculateExpectedBalances(shift, buka).isEmpty());

        sale(*db, shift, inside, u"Kas"_s, 10000);
        sale(*db, shift, before, u"Kas"_s, 5000); // its shift, outside the window: counts
        sale(*db, shift + 1, inside, u"Kas"_s, 7000); // another shift inside the window: not this one's
        sale(*db, QVariant(), inside, u"QRIS"_s, 3000); // no shift, inside the window: counts
        sale(*db, QVariant(), before, u"QRIS"_s, 9000); // no shift, outside: no
        sale(*db, shift, inside, u"Kas"_s, 8000, u"pending"_s); // a held bill never counts
        sale(*db, shift, inside, QVariant(), 4000); // no cash type: not counted
        sale(*db, shift, inside, u"Split"_s, 80000);
        const qint64 split = db->scalar(u"SELECT id FROM penjualan WHERE jenis_kas = 'Split'"_s).toLongLong();
        db->insert(u"penjualan_pembayaran"_s,
            { { u"id_penjualan"_s, split }, { u"jenis_kas"_s, u"Kas"_s }, { u"nominal"_s, 50000.0 } });
        db->insert(u"penjualan_pembayaran"_s,
            { { u"id_penjualan"_s, split }, { u"jenis_kas"_s, u"QRIS"_s }, { u"nominal"_s, 30000.0 } });
        db->insert(u"pembayaran_hutang"_s,
            { { u"tanggal"_s, inside }, { u"jumlah"_s, 2000.0 }, { u"jenis_kas"_s, QVariant() } });
        db->insert(u"biaya"_s,
            { { u"tanggal"_s, inside.left(10) }, { u"nominal"_s, 1500 }, { u"jenis_kas"_s, u"Kas"_s },
                { u"deskripsi"_s, u"Es batu"_s }, { u"kategori"_s, u"Operasional"_s } });
        db->insert(
            u"biaya"_s, { { u"tanggal"_s, before.left(10) }, { u"nominal"_s, 999 }, { u"jenis_kas"_s, u"Kas"_s } });
        db->insert(u"retur"_s,
            { { u"jenis"_s, u"JUAL"_s }, { u"no_retur"_s, u"R1"_s }, { u"tanggal"_s, inside },
                { u"total_nominal"_s, 20000.0 }, { u"jenis_kas"_s, u"Kas"_s } });
        db->insert(u"retur"_s,
            { { u"jenis"_s, u"BELI"_s }, { u"no_retur"_s, u"R2"_s }, { u"tanggal"_s, inside },
                { u"total_nominal"_s, 20000.0 }, { u"jenis_kas"_s, u"QRIS"_s } });
        db->insert(u"retur"_s,
            { { u"jenis"_s, u"LAIN"_s }, { u"no_retur"_s, u"R3"_s }, { u"tanggal"_s, inside },
                { u"total_nominal"_s, 777.0 }, { u"jenis_kas"_s, u"QRIS"_s } });

        const QVariantMap expected = shifts->calculateExpectedBalances(shift, buka);
        // Kas: 10,000 + 5,000 + 50,000 (split part) + 2,000 (debt, no cash type) - 1,500 - 20,000
        QCOMPARE(expected.value(u"Kas"_s).toDouble(), 45500.0);
        // QRIS: 3,000 + 30,000 + 20,000 (purchase return)
        QCOMPARE(expected.value(u"QRIS"_s).toDouble(), 53000.0);
        QCOMPARE(expected.size(), 2);

        const QList<QVariantMap> moves = shifts->getSessionTransactions(shift);
        QStringList kinds;
        for (const QVariantMap &m : moves)
            kinds << m.value(u"tipe"_s).toString();
        QCOMPARE(kinds.count(u"Penjualan"_s), 5); // 10,000, 5,000, 3,000 and two split parts
        QCOMPARE(kinds.count(u"Biaya"_s), 1);
        QCOMPARE(kinds.count(u"Bayar Hutang"_s), 1);
        QCOMPARE(kinds.count(u"Retur Jual"_s), 1);
        QCOMPARE(kinds.count(u"Retur Beli"_s), 2);
        for (int i = 1; i < moves.size(); ++i)
            QVERIFY(moves[i - 1].value(u"tanggal"_s).toString() <= moves[i].value(u"tanggal"_s).toString());
        for (const QVariantMap &m : moves) {
            if (m.value(u"tipe"_s) == u"Bayar Hutang"_s)
                QVERIFY(m.value(u"jenis_kas"_s).isNull());
            if (m.value(u"tipe"_s) == u"Biaya"_s) {
                QCOMPARE(m.value(u"keluar"_s).toDouble(), 1500.0);
                QCOMPARE(m.value(u"referensi"_s).toString(), u"Es batu"_s);
            }
        }
        QVERIFY(shifts->getSessionTransactions(shift + 100).isEmpty());
    }
};

ZORVO_TEST(TstKasSesi)
#include "tst_kas_sesi.moc"
