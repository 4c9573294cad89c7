#include "checkout_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "formats/iso_date.h"
#include "formats/text_key.h"
#include "repositories/mysql/mysql_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"
#include "services/auth_service.h"

#include <QTest>

using namespace till;

namespace {

// What each cash type took, as "Kas 25000, QRIS 15000" in name order.
QString perType(const QVariantMap &map)
{
    QStringList out;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().toDouble() != 0)
            out << it.key() + u' ' + QString::number(it.value().toDouble(), 'f', 0);
    }
    return out.join(QStringLiteral(", "));
}

// A sale row as an older version (or another device) stored it.
qint64 storedSale(Database &db, const QString &faktur, const QVariantMap &columns)
{
    QVariantMap row { { key("no_faktur"), faktur }, { key("tanggal"), IsoDate::now() },
        { key("status"), key("completed") }, { key("nama"), key("Pelanggan") }, { key("no_hp"), key("0812000") },
        { key("is_hutang"), 0 } };
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        row.insert(it.key(), it.value());
    return db.insert(key("penjualan"), row);
}

} // namespace

// One shift at the till: a plain cash sale and one more way of paying. The
// shift's expected money per cash type is what the drawer and each account
// really took, and its movement list adds up to the same per cash type.
class TstTillShiftMoney : public zt::TestCase {
    Q_OBJECT

private slots:
    void expectedCashIsWhatEachCashTypeTook_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("took");
        const struct {
            const char *kind;
            const char *took; // besides the plain sale's Kas 10000
        } cases[] = {
            // 30,000 paid Transfer 10,000 + Kas 25,000: 5,000 back from the drawer.
            { "split, change from its cash part", "Kas 30000, Transfer 10000" },
            // 30,000 paid Kas 20,000 + QRIS 15,000: the change leaves the Kas part.
            { "split, cash part first", "Kas 25000, QRIS 15000" },
            // 30,000 paid Kas 10,000 + Tunai 25,000: the change leaves the shop's
            // drawer (Kas), whatever the last part.
            { "split, two cash parts", "Kas 15000, Tunai 25000" },
            // 30,000 paid Transfer 35,000: the drawer hands the change out.
            { "split, no cash part", "Kas 5000, Transfer 35000" },
            // 10,000 and an old debt of 20,000 paid Kas 20,000 + QRIS 10,000.
            { "split with old debt", "Kas 30000, QRIS 10000" },
            // Old debt paid along with a plain cash sale stays a debt payment.
            { "cash with old debt", "Kas 40000" },
            { "sale without a cash type", "Kas 15000" },
            { "sale with a null cash type", "Kas 15000" },
            // An extension of 50,000 paid with 60,000 in cash.
            { "rental extension overpaid", "Kas 60000" },
            { "rental extension stored uncapped", "Kas 60000" },
        };
        for (const char *engine : { "sqlite", "mysql" }) {
            for (const auto &c : cases)
                QTest::newRow(QByteArray(QByteArray(engine) + ' ' + c.kind).constData())
                    << key(engine) << key(c.kind) << key(c.took);
        }
    }
    void expectedCashIsWhatEachCashTypeTook()
    {
        QFETCH(QString, engine);
        QFETCH(QString, kind);
        QFETCH(QString, took);
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        Database &d = *t.db;
        for (const char *nama : { "Transfer", "Tunai" })
            d.insert(
                key("jenis_kas"), { { key("nama"), key(nama) }, { key("is_default"), 0 }, { key("is_active"), 1 } });
        const qint64 kopi = t.addProduct(key("Kopi"), 100, 10000);
        t.addCustomer(key("Bu Rina"), key("0812777"));
        // A credit sale of 20,000 from before the shift.
        storedSale(d, key("LAMA/1"),
            { { key("tanggal"), key("2026-01-01T10:00:00.000") }, { key("total"), 20000.0 }, { key("bayar"), 0.0 },
                { key("is_hutang"), 1 }, { key("no_hp"), key("0812777") }, { key("nama"), key("Bu Rina") },
                { key("jenis_kas"), key("Kas") } });
        // A rental contract from before the shift, paid in full.
        const qint64 contract = storedSale(d, key("SEWA/1"),
            { { key("tanggal"), key("2026-01-01T10:00:00.000") }, { key("total"), 50000.0 }, { key("bayar"), 50000.0 },
                { key("jenis_kas"), key("Kas") }, { key("is_transaksi_sewa"), 1 }, { key("status_sewa"), key("aktif") },
                { key("waktu_kembali_rencana"), key("2026-01-02T10:00:00.000") } });

        const DatabaseSource source = [&d]() -> Database & { return d; };
        std::unique_ptr<BaseKasSesiRepository> shifts;
        if (engine == QLatin1String("mysql"))
            shifts = std::make_unique<MysqlKasSesiRepository>(source);
        else
            shifts = std::make_unique<SqliteKasSesiRepository>(KasSesiDao(source));
        KasSesi s;
        s.userId = AuthService::currentUser().value().id;
        s.waktuBuka = IsoDate::toText(QDateTime::currentDateTime().addSecs(-60));
        s.createdAt = s.waktuBuka;
        QList<KasSesiPembayaran> floats;
        for (const char *nama : { "Kas", "QRIS", "Transfer", "Tunai" }) {
            KasSesiPembayaran p;
            p.jenisKas = key(nama);
            p.saldoAwal = 100000;
            floats << p;
        }
        const qint64 shift = shifts->openSession(s, floats);
        t.start();

        const auto sell = [&](int cups) {
            PenjualanController::TambahArgs a;
            a.jumlah = cups;
            QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi), a));
        };
        const auto save = [&] { QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'|'))); };
        // The plain cash sale of every case.
        sell(1);
        t.c->setBayarText(key("10.000"));
        save();

        Rows typed;
        if (kind.startsWith(QLatin1String("split"))) {
            sell(kind == QLatin1String("split with old debt") ? 1 : 3);
            if (kind == QLatin1String("split with old debt")) {
                t.c->setNoHp(key("0812777"));
                t.c->setBayarHutangLamaAktif(true);
                t.c->setBayarHutangLamaText(key("20.000"));
                typed = { splitPart("Kas", 20000), splitPart("QRIS", 10000) };
            } else if (kind == QLatin1String("split, change from its cash part")) {
                typed = { splitPart("Transfer", 10000), splitPart("Kas", 25000) };
            } else if (kind == QLatin1String("split, cash part first")) {
                typed = { splitPart("Kas", 20000), splitPart("QRIS", 15000) };
            } else if (kind == QLatin1String("split, two cash parts")) {
                typed = { splitPart("Kas", 10000), splitPart("Tunai", 25000) };
            } else {
                typed = { splitPart("Transfer", 35000) };
            }
            t.c->setSplitPayment(true, typed);
            save();
        } else if (kind == QLatin1String("cash with old debt")) {
            sell(1);
            t.c->setNoHp(key("0812777"));
            t.c->setBayarHutangLamaAktif(true);
            t.c->setBayarHutangLamaText(key("20.000"));
            t.c->setBayarText(key("50.000"));
            save();
        } else if (kind == QLatin1String("sale without a cash type")) {
            storedSale(
                d, key("X/1"), { { key("total"), 5000.0 }, { key("bayar"), 5000.0 }, { key("jenis_kas"), key("") } });
        } else if (kind == QLatin1String("sale with a null cash type")) {
            storedSale(d, key("X/1"),
                { { key("total"), 5000.0 }, { key("bayar"), 5000.0 }, { key("jenis_kas"), QVariant() } });
        } else if (kind == QLatin1String("rental extension overpaid")) {
            PerpanjangSewaInput in;
            in.idPenjualan = contract;
            in.waktuKembaliBaru = QDateTime::currentDateTime().addDays(2);
            in.biayaPerpanjangan = 50000;
            in.tambahanDurasi = 1;
            in.satuanDurasi = key("Hari");
            in.bayarTunai = 60000;
            in.jenisKas = key("Kas");
            t.transaksi->perpanjangSewa(in);
        } else {
            storedSale(d, key("EXT-1-000001"),
                { { key("total"), 50000.0 }, { key("bayar"), 60000.0 }, { key("kembalian"), 10000.0 },
                    { key("jenis_kas"), key("Kas") }, { key("is_transaksi_sewa"), 1 },
                    { key("status_sewa"), key("perpanjangan") } });
        }

        const QVariantMap expected = shifts->calculateExpectedBalances(shift, s.waktuBuka);
        QCOMPARE(perType(expected), took);
        QVariantMap listed;
        for (const QVariantMap &m : shifts->getSessionTransactions(shift)) {
            const QString kas = m.value(key("jenis_kas")).toString();
            listed[kas] = listed.value(kas, 0.0).toDouble() + m.value(key("masuk")).toDouble()
                - m.value(key("keluar")).toDouble();
        }
        QCOMPARE(perType(listed), took);
        // The split parts stay as they were handed over, as the receipt
        // lists them; the change is the sale's own figure.
        if (!typed.isEmpty()) {
            QStringList stored;
            for (const Row &r : d.query(key("SELECT pp.jenis_kas, pp.nominal FROM penjualan_pembayaran pp "
                                            "ORDER BY pp.id")))
                stored << r.value(key("jenis_kas")).toString() + u' '
                        + QString::number(r.value(key("nominal")).toDouble(), 'f', 0);
            QStringList given;
            for (const Row &r : typed)
                given << r.value(key("jenis_kas")).toString() + u' '
                        + QString::number(r.value(key("nominal")).toDouble(), 'f', 0);
            QCOMPARE(stored, given);
        }
    }
};

ZORVO_TEST(TstTillShiftMoney)
#include "tst_till_shift_money.moc"
