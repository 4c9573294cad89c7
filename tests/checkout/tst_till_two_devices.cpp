#include "checkout_fixture.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "accounting/accounting_service.h"
#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "formats/text_key.h"
#include "repositories/base/base_kas_sesi_repository.h"
#include "repositories/base/shift_stamp.h"
#include "repositories/mysql/mysql_akuntansi_repository.h"
#include "repositories/mysql/mysql_biaya_repository.h"
#include "repositories/mysql/mysql_laporan_repository.h"
#include "repositories/mysql/mysql_pembelian_repository.h"
#include "repositories/sqlite/sqlite_akuntansi_repository.h"
#include "repositories/sqlite/sqlite_biaya_repository.h"
#include "repositories/sqlite/sqlite_laporan_repository.h"
#include "repositories/sqlite/sqlite_pembelian_repository.h"
#include "services/auth_service.h"
#include "settings/app_settings.h"
#include "settings/device_settings_service.h"

#include <QTest>

using namespace till;

namespace {

// "Kas 10000, QRIS 5000" in name order, zero types left out.
QString tdPerType(const QVariantMap &map)
{
    QStringList out;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const double v = rowval::textform::real(it.value());
        if (std::abs(v) > 0.001)
            out << it.key() + u' ' + QString::number(v, 'f', 0);
    }
    return out.join(QStringLiteral(", "));
}

// The PC the next writes are made on: its device code and whether it works
// with cash shifts (both per-device preferences).
void tdOn(const char *kup, bool shifts)
{
    DeviceSettingsService::instance().setKup(key(kup));
    setPref(AppSettings::kFiturZorvoSesi, shifts);
    ShiftStamp::setShiftsOn([shifts] { return shifts; });
}

// The same user's shift opened on the current PC a minute back, no float.
qint64 tdOpen(Till &t)
{
    KasSesi s;
    s.userId = AuthService::currentUser().value().id;
    s.waktuBuka = IsoDate::toText(QDateTime::currentDateTime().addSecs(-60));
    s.createdAt = s.waktuBuka;
    return t.kasSesi->openSession(s, {});
}

QString tdExpected(Till &t, qint64 shift)
{
    return tdPerType(t.kasSesi->calculateExpectedBalances(shift, t.kasSesi->getSessionById(shift)->waktuBuka));
}

QString tdListed(Till &t, qint64 shift)
{
    QVariantMap sum;
    for (const QVariantMap &m : t.kasSesi->getSessionTransactions(shift)) {
        const QString kas = m.value(key("jenis_kas")).toString();
        sum[kas]
            = sum.value(kas, 0.0).toDouble() + m.value(key("masuk")).toDouble() - m.value(key("keluar")).toDouble();
    }
    return tdPerType(sum);
}

// The readers beside the shift: the day's dashboard, the books, expenses.
struct TdReaders {
    TdReaders(Database &d, const QString &engine)
        : source([&d]() -> Database & { return d; })
    {
        if (engine == QLatin1String("mysql")) {
            akuntansi = std::make_unique<MysqlAkuntansiRepository>(source);
            laporan = std::make_unique<MysqlLaporanRepository>(source);
            biaya = std::make_unique<MysqlBiayaRepository>(source);
            pembelian = std::make_unique<MysqlPembelianRepository>(source);
        } else {
            akuntansi = std::make_unique<SqliteAkuntansiRepository>(source);
            laporan = std::make_unique<SqliteLaporanRepository>(source);
            biaya = std::make_unique<SqliteBiayaRepository>(source);
            pembelian = std::make_unique<SqlitePembelianRepository>(source);
        }
    }
    void expense(double nominal)
    {
        biaya->insertBiaya({ { key("tanggal"), IsoDate::now() }, { key("kategori"), key("Operasional") },
            { key("deskripsi"), key("Es batu") }, { key("nominal"), nominal }, { key("jenis_kas"), key("Kas") } });
    }
    // One unit of a product bought and paid in cash.
    void purchase(qint64 idProduk, double total)
    {
        const Row header { { key("no_faktur"), key("PB-2") }, { key("tanggal"), IsoDate::now() },
            { key("created_at"), IsoDate::now() }, { key("total"), total }, { key("jenis_transaksi"), key("tunai") },
            { key("supplier"), key("Toko Gula") } };
        StokMasukLine line;
        line.idProduk = idProduk;
        line.qty = 1;
        line.hargaModal = total;
        line.detail = { { key("id_produk"), idProduk }, { key("nama_produk"), key("Kopi") }, { key("qty"), 1.0 },
            { key("harga_modal_per_unit"), total }, { key("subtotal"), total } };
        line.movement = { { key("id_produk"), idProduk }, { key("nama_produk"), key("Kopi") },
            { key("jenis"), key("IN") }, { key("qty"), 1.0 }, { key("harga_modal"), total },
            { key("referensi"), key("Pembelian") }, { key("no_faktur"), key("PB-2") },
            { key("no_referensi"), key("PB-2") }, { key("timestamp"), IsoDate::now() } };
        pembelian->simpanPembelian(header, { line });
    }
    QString dashboard() { return tdPerType(laporan->getRingkasanDashboard().value(key("kasHariIni")).toMap()); }
    // The drawer's account in the books.
    double drawerInBooks(Database &d)
    {
        AccountingService(*akuntansi, source).syncTransactionsToJournal();
        return rowval::textform::real(d.scalar(
            key("SELECT COALESCE(SUM(debit), 0) - COALESCE(SUM(kredit), 0) FROM jurnal_detail WHERE kode_akun = ?"),
            { key("1-1001") }));
    }

    DatabaseSource source;
    std::unique_ptr<BaseAkuntansiRepository> akuntansi;
    std::unique_ptr<BaseLaporanRepository> laporan;
    std::unique_ptr<BaseBiayaRepository> biaya;
    std::unique_ptr<BasePembelianRepository> pembelian;
};

// One cup of 10,000 paid in cash on that till.
bool tdSell(PenjualanController &c, const Row &kopi)
{
    PenjualanController::TambahArgs a;
    if (!c.tambahAtauEditProduk(kopi, a))
        return false;
    c.setBayarText(key("10.000"));
    return c.simpanTransaksi(false);
}

} // namespace

// One user, two PCs on one database: each shift counts the drawer of the
// device that opened it, not every till its user signed in to.
class TstTillTwoDevices : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        ShiftStamp::setShiftsOn({});
        zt::TestCase::cleanup();
    }

    // Ani's shift is open on PC 1, which sells 10,000. On PC 2 she sells
    // 10,000, pays a 5,000 expense and buys stock for 2,000 in cash, with
    // shifts off there or in a shift of its own. PC 1's shift expects only its own drawer, the PC 2 rows carry
    // no PC 1 stamp, and the close figures add up to the drawer in the books.
    void eachDeviceCountsItsOwnDrawer_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("secondHasShift");
        for (const QString &engine : { key("sqlite"), key("mysql") }) {
            QTest::addRow("%s: PC 2 without shifts", qPrintable(engine)) << engine << false;
            QTest::addRow("%s: PC 2 in a shift of its own", qPrintable(engine)) << engine << true;
        }
    }
    void eachDeviceCountsItsOwnDrawer()
    {
        QFETCH(QString, engine);
        QFETCH(bool, secondHasShift);
        auto handle = ZT_OPEN_ENGINE(engine);
        Till t(std::move(handle), engine);
        Database &d = *t.db;
        TdReaders r(d, engine);
        const qint64 ani = AuthService::currentUser().value().id;
        const qint64 kopi = t.addProduct(key("Kopi"), 100, 10000);

        tdOn("PC-1", true);
        const qint64 first = tdOpen(t);
        t.start();
        QVERIFY2(tdSell(*t.c, t.product(kopi)), qPrintable(t.noticeTexts().join(u'|')));

        tdOn("PC-2", secondHasShift);
        qint64 second = 0;
        if (secondHasShift) {
            // Her shift on PC 1 does not keep PC 2 from opening its own.
            second = tdOpen(t);
            QCOMPARE(t.kasSesi->getActiveSession(ani)->id.value_or(0), second);
        } else {
            QVERIFY(!t.kasSesi->getActiveSession(ani));
        }
        auto two = t.anotherTill();
        QVERIFY2(tdSell(*two->c, t.product(kopi)), qPrintable(two->notices.join(u'|')));
        r.expense(5000);
        r.purchase(kopi, 2000);
        const qint64 pc2Sale = d.scalar(key("SELECT MAX(id) FROM penjualan")).toLongLong();
        const QStringList stamps { key("SELECT session_id FROM biaya"), key("SELECT session_id FROM pembelian"),
            key("SELECT session_id FROM penjualan WHERE id = ") + QString::number(pc2Sale) };
        for (const QString &sql : stamps) {
            const QVariant stamp = d.scalar(sql);
            QVERIFY2(stamp.toLongLong() != first, qPrintable(sql));
            QVERIFY2(!stamp.isNull(), qPrintable(sql));
            if (secondHasShift)
                QCOMPARE(stamp.toLongLong(), second);
        }

        tdOn("PC-1", true);
        QCOMPARE(t.kasSesi->getActiveSession(ani)->id.value_or(0), first);
        QCOMPARE(tdExpected(t, first), key("Kas 10000"));
        QCOMPARE(tdListed(t, first), key("Kas 10000"));
        if (secondHasShift) {
            QCOMPARE(tdExpected(t, second), key("Kas 3000"));
            QCOMPARE(tdListed(t, second), key("Kas 3000"));
        }
        // The day counts both drawers.
        QCOMPARE(r.dashboard(), key("Kas 13000"));
        QCOMPARE(r.drawerInBooks(d), 13000.0);

        // Each shift closes on what it expects; where both PCs ran a shift,
        // the two closes hold the day's drawer money, as the books do.
        double closed = 0;
        for (const qint64 shift : { first, second }) {
            if (!shift)
                continue;
            const double expected = rowval::textform::real(
                t.kasSesi->calculateExpectedBalances(shift, t.kasSesi->getSessionById(shift)->waktuBuka)
                    .value(key("Kas")));
            KasSesiPembayaran figure;
            figure.jenisKas = key("Kas");
            figure.saldoAkhirSistem = expected;
            figure.saldoAkhirAktual = expected;
            t.kasSesi->closeSession(shift, { figure }, QString(), IsoDate::now());
            closed += rowval::textform::real(
                d.scalar(key("SELECT saldo_akhir_sistem FROM kas_sesi_pembayaran WHERE id_kas_sesi = ?"), { shift }));
        }
        QCOMPARE(closed, secondHasShift ? r.drawerInBooks(d) : 10000.0);
    }

    // PC 2 works with shifts but has none of its own open while PC 1's
    // shift runs: an expense and a sale there are refused as with no shift
    // at all, and nothing is stored. A second shift on PC 1 stays refused.
    void aDeviceWithShiftsNeedsItsOwn_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void aDeviceWithShiftsNeedsItsOwn()
    {
        QFETCH(QString, engine);
        auto handle = ZT_OPEN_ENGINE(engine);
        Till t(std::move(handle), engine);
        Database &d = *t.db;
        TdReaders r(d, engine);
        const qint64 kopi = t.addProduct(key("Kopi"), 100, 10000);
        tdOn("PC-1", true);
        const qint64 first = tdOpen(t);
        t.start();

        tdOn("PC-2", true);
        auto two = t.anotherTill();
        const QByteArray before = t.digest();
        try {
            r.expense(5000);
            QFAIL("expense stored without a shift of this device");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), ShiftStamp::noShiftText());
        }
        QVERIFY(!tdSell(*two->c, t.product(kopi)));
        QCOMPARE(t.digest(), before);
        QCOMPARE(d.scalar(key("SELECT COUNT(*) FROM biaya")).toLongLong(), 0);

        tdOn("PC-1", true);
        try {
            tdOpen(t);
            QFAIL("a second shift opened on the same device");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), key("Masih ada sesi kas yang terbuka. Tutup sesi itu terlebih dahulu."));
        }
        QCOMPARE(d.scalar(key("SELECT COUNT(*) FROM kas_sesi")).toLongLong(), 1);
        QCOMPARE(d.scalar(key("SELECT kup FROM kas_sesi WHERE id = ?"), { first }).toString(), key("PC-1"));
    }

    // Rows of older versions keep their reading: a shift an older version
    // opened names no device and takes its user's money on every device (and
    // holds every device from opening another), and a row without a shift
    // stamp still counts by its user and time.
    void olderRowsKeepTheirReading_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void olderRowsKeepTheirReading()
    {
        QFETCH(QString, engine);
        auto handle = ZT_OPEN_ENGINE(engine);
        Till t(std::move(handle), engine);
        Database &d = *t.db;
        TdReaders r(d, engine);
        const qint64 ani = AuthService::currentUser().value().id;
        const QString opened = IsoDate::toText(QDateTime::currentDateTime().addSecs(-60));
        const qint64 old = d.insert(key("kas_sesi"),
            { { key("user_id"), ani }, { key("waktu_buka"), opened }, { key("status"), key("OPEN") },
                { key("created_at"), opened } });
        d.insert(key("penjualan"),
            { { key("no_faktur"), key("OLD/1") }, { key("tanggal"), IsoDate::now() }, { key("total"), 3000.0 },
                { key("bayar"), 3000.0 }, { key("status"), key("completed") }, { key("jenis_kas"), key("Kas") },
                { key("created_by"), ani } });

        tdOn("PC-2", false);
        QCOMPARE(t.kasSesi->getActiveSession(ani)->id.value_or(0), old);
        r.expense(1000);
        QCOMPARE(d.scalar(key("SELECT session_id FROM biaya")).toLongLong(), old);
        try {
            tdOpen(t);
            QFAIL("a shift opened beside an older open one");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), key("Masih ada sesi kas yang terbuka. Tutup sesi itu terlebih dahulu."));
        }
        tdOn("PC-1", true);
        QCOMPARE(t.kasSesi->getActiveSession(ani)->id.value_or(0), old);
        QCOMPARE(tdExpected(t, old), key("Kas 2000"));
        QCOMPARE(tdListed(t, old), key("Kas 2000"));
    }
};

ZORVO_TEST(TstTillTwoDevices)
#include "tst_till_two_devices.moc"
