#include "checkout_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "accounting/accounting_service.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "formats/text_key.h"
#include "repositories/base/base_konsumen_repository.h"
#include "repositories/base/shift_stamp.h"
#include "repositories/mysql/mysql_akuntansi_repository.h"
#include "repositories/sqlite/sqlite_akuntansi_repository.h"
#include "services/auth_service.h"
#include "services/permission_service.h"

#include <QTest>

using namespace till;

namespace {

QString rupiah(double v)
{
    return QString::number(v, 'f', 0);
}

// "Kas 50000, QRIS -10000" in name order, leaving out what nets to nothing.
QString perType(const QVariantMap &map)
{
    QStringList out;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (std::abs(it.value().toDouble()) >= 0.5)
            out << it.key() + u' ' + rupiah(it.value().toDouble());
    }
    return out.join(QStringLiteral(", "));
}

// What the books hold on the drawer and on the non-cash account.
QString cashAccounts(Database &db)
{
    QStringList out;
    for (const char *code : { "1-1001", "1-1002", "4-1001" })
        out << key(code) + u' '
                + rupiah(
                    rowval::textform::real(db.scalar(key("SELECT COALESCE(SUM(debit), 0) - COALESCE(SUM(kredit), 0) "
                                                         "FROM jurnal_detail WHERE kode_akun = ?"),
                        { key(code) })));
    return out.join(QStringLiteral(", "));
}

// The member's savings sheet as "JENIS nominal saldo_sebelum>saldo_sesudah",
// oldest first; empty when a row does not start where the one before ended.
QStringList savingsSheet(Database &db, qint64 member)
{
    QStringList out;
    double at = -1;
    for (const Row &r : db.query(key("SELECT jenis, nominal, saldo_sebelum, saldo_sesudah FROM tabungan_mutasi "
                                     "WHERE id_konsumen = ? ORDER BY id"),
             { member })) {
        const double before = rowval::textform::real(r.value(key("saldo_sebelum")));
        const double after = rowval::textform::real(r.value(key("saldo_sesudah")));
        if (at >= 0 && std::abs(at - before) > 0.5)
            return { key("broken at ") + r.value(key("jenis")).toString() };
        at = after;
        out << r.value(key("jenis")).toString() + u' '
                + QString::number(rowval::textform::real(r.value(key("nominal"))), 'f', 0) + u' '
                + QString::number(before, 'f', 0) + u'>' + QString::number(after, 'f', 0);
    }
    return out;
}

double savingsOf(Database &db, qint64 member)
{
    return rowval::textform::real(db.scalar(key("SELECT saldo_tabungan FROM konsumen WHERE id = ?"), { member }));
}

} // namespace

// A finished sale reloaded and saved again by another user of an open shift
// (the owner correcting the cashier's sale): the money the cashier's shift
// took stays in it, the owner's shift takes in or hands back only the
// difference, and the books agree with both.
class TstTillSaleEdit : public zt::TestCase {
    Q_OBJECT

private slots:
    void editMovesOnlyItsDifference_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("postedBefore");
        QTest::addColumn<QString>("cashier"); // the cashier's shift after the edit
        QTest::addColumn<QString>("owner"); // the owner's shift after the edit
        QTest::addColumn<QString>("books");
        const struct {
            const char *name, *edit;
            bool postedBefore;
            const char *cashier, *owner, *books;
        } cases[] = {
            // 5 Kopi paid 50.000; one taken off, saved with 40.000: 10.000 back.
            { "one off", "one off", true, "Kas 50000", "Kas -10000", "1-1001 40000, 1-1002 0, 4-1001 -40000" },
            // 46.200 paid with 50.000; saved again unchanged with 46.200.
            { "unchanged", "unchanged", false, "Kas 46200", "", "1-1001 46200, 1-1002 0, 4-1001 -46200" },
            // 5 Kopi paid 50.000 in cash; one more, all 60.000 paid again by QRIS.
            { "one more, paid by QRIS", "one more qris", false, "Kas 50000", "Kas -50000, QRIS 60000",
                "1-1001 0, 1-1002 60000, 4-1001 -60000" },
            // The cashier's shift is closed and counted: no reload.
            { "cashier's shift closed", "closed", false, "Kas 50000", "", "" },
        };
        for (const char *engine : { "sqlite", "mysql" }) {
            for (const auto &c : cases)
                QTest::newRow(QByteArray(QByteArray(engine) + ' ' + c.name).constData())
                    << key(engine) << key(c.edit) << c.postedBefore << key(c.cashier) << key(c.owner) << key(c.books);
        }
    }
    void editMovesOnlyItsDifference()
    {
        QFETCH(QString, engine);
        QFETCH(QString, edit);
        QFETCH(bool, postedBefore);
        QFETCH(QString, cashier);
        QFETCH(QString, owner);
        QFETCH(QString, books);
        // Money is stamped with whoever is signed in (an earlier case may
        // have named a fixed user).
        ShiftStamp::setSignedInUser([]() -> std::optional<qint64> {
            const auto &user = AuthService::currentUser();
            return user ? std::optional<qint64>(user->id) : std::nullopt;
        });
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        Database &d = *t.db;
        setPref(key("toko_fitur_zorvo_sesi"), true);
        const qint64 kopi = t.addProduct(key("Kopi"), 100, 10000);
        const qint64 nasi = t.addProduct(key("Nasi Campur"), 100, 46200);
        t.auth->insertUser(
            { { key("username"), key("rina") }, { key("full_name"), key("Rina") }, { key("role"), key("zorvo") },
                { key("pin"), key("5678") }, { key("is_active"), 1 }, { key("created_at"), IsoDate::now() } });
        const qint64 ownerId = AuthService::currentUser().value().id;
        const auto signIn = [](const char *user, const char *pin) {
            PermissionService::clearCache();
            QVERIFY(AuthService::loginWithUsernameAndPIN(key(user), key(pin)));
            PermissionService::clearCache();
        };
        const auto openShift = [&](qint64 userId, int secondsAgo) {
            KasSesi s;
            s.userId = userId;
            s.waktuBuka = IsoDate::toText(QDateTime::currentDateTime().addSecs(-secondsAgo));
            s.createdAt = s.waktuBuka;
            KasSesiPembayaran p;
            p.jenisKas = key("Kas");
            p.saldoAwal = 100000;
            return std::make_pair(t.kasSesi->openSession(s, { p }), s.waktuBuka);
        };
        const auto shiftTook = [&](const std::pair<qint64, QString> &shift) {
            const QString expected = perType(t.kasSesi->calculateExpectedBalances(shift.first, shift.second));
            // The movement list adds up to the same per cash type.
            QVariantMap listed;
            for (const QVariantMap &m : t.kasSesi->getSessionTransactions(shift.first)) {
                const QString kas = m.value(key("jenis_kas")).toString();
                listed[kas] = listed.value(kas, 0.0).toDouble() + m.value(key("masuk")).toDouble()
                    - m.value(key("keluar")).toDouble();
            }
            return perType(listed) == expected ? expected : expected + key(" / list ") + perType(listed);
        };
        qint64 savedId = 0;
        QObject::connect(t.c.get(), &PenjualanController::saved, [&](qint64 id) { savedId = id; });
        const auto save = [&](const char *bayar) {
            t.c->setBayarText(key(bayar));
            QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'|')));
        };

        // The cashier's shift takes the sale.
        signIn("rina", "5678");
        const qint64 rinaId = AuthService::currentUser().value().id;
        const auto rinaShift = openShift(rinaId, 120);
        t.start();
        PenjualanController::TambahArgs a;
        if (edit == QLatin1String("unchanged")) {
            QVERIFY(t.c->tambahAtauEditProduk(t.product(nasi)));
            save("50.000");
        } else {
            a.jumlah = 5;
            QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi), a));
            save("50.000");
        }
        const qint64 original = savedId;
        const QString tookAtSale = shiftTook(rinaShift);
        QCOMPARE(tookAtSale, edit == QLatin1String("unchanged") ? key("Kas 46200") : key("Kas 50000"));

        const DatabaseSource source = [&d]() -> Database & { return d; };
        std::unique_ptr<BaseAkuntansiRepository> akuntansi;
        if (engine == QLatin1String("mysql"))
            akuntansi = std::make_unique<MysqlAkuntansiRepository>(source);
        else
            akuntansi = std::make_unique<SqliteAkuntansiRepository>(source);
        AccountingService journal(*akuntansi, source);
        if (postedBefore)
            journal.syncTransactionsToJournal();

        if (edit == QLatin1String("closed"))
            d.exec(key("UPDATE kas_sesi SET status = 'CLOSED', waktu_tutup = ? WHERE id = ?"),
                { IsoDate::now(), rinaShift.first });

        // The owner corrects it from her own shift.
        signIn("kasir", "1234");
        const auto ownerShift = openShift(ownerId, 60);
        if (edit == QLatin1String("closed")) {
            QVERIFY(!t.c->reloadTransaksi(original));
            QVERIFY2(t.noticeTexts().join(u'|').contains(key("sudah ditutup")), qPrintable(t.noticeTexts().join(u'|')));
            QCOMPARE(t.count(key("penjualan")), qint64(1));
            QCOMPARE(shiftTook(rinaShift), cashier);
            QCOMPARE(shiftTook(ownerShift), owner);
            return;
        }
        QVERIFY2(t.c->reloadTransaksi(original), qPrintable(t.noticeTexts().join(u'|')));
        if (edit == QLatin1String("unchanged")) {
            save("46.200");
        } else {
            a.existingIndex = 0;
            a.jumlah = edit == QLatin1String("one off") ? 4 : 6;
            QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi), a));
            if (edit == QLatin1String("one more qris"))
                t.c->setJenisKas(key("QRIS"));
            save(edit == QLatin1String("one off") ? "40.000" : "60.000");
        }
        QVERIFY(savedId != original);

        QCOMPARE(shiftTook(rinaShift), cashier);
        QCOMPARE(shiftTook(ownerShift), owner);
        // The sale stays the cashier's, in her shift.
        const auto row = d.queryOne(key("SELECT session_id, created_by FROM penjualan WHERE id = ?"), { savedId });
        QVERIFY(row);
        QCOMPARE(rowval::intOr(row->value(key("session_id")), 0), rinaShift.first);
        QCOMPARE(rowval::intOr(row->value(key("created_by")), 0), rinaId);
        // Its goods came back as an edit, no held bill was involved.
        QCOMPARE(t.count(key("inventory"), key("referensi = 'Batal Open Bill'")), qint64(0));
        QVERIFY(t.count(key("inventory"), key("referensi = 'Edit Penjualan' AND jenis = 'IN'")) > 0);
        QCOMPARE(t.stockOf(kopi),
            edit == QLatin1String("one off")         ? 96.0
                : edit == QLatin1String("unchanged") ? 100.0
                                                     : 94.0);

        journal.syncTransactionsToJournal();
        QCOMPARE(cashAccounts(d), books);
        QVERIFY(journal.getNeracaSaldo(key("2099-12-31")).isBalanced);

        // Once the owner's shift is closed, the money it handed back or took
        // stays counted there: the sale may no longer be deleted.
        d.exec(key("UPDATE kas_sesi SET status = 'CLOSED', waktu_tutup = ? WHERE id = ?"),
            { IsoDate::now(), ownerShift.first });
        const QString refusal = t.transaksi->deleteRefusal(savedId);
        QCOMPARE(refusal.contains(key("diedit sudah ditutup")), !owner.isEmpty());
    }

    // A member's sale of 26.000 paid 20.000 from savings and 6.000 cash,
    // saved again as all savings: the payment offers the 20.000 the edit
    // gives back, the old savings row stays with its reversal beside it, and
    // the cashier is told to hand the 6.000 back.
    void editReversesSavingsAndSaysWhatGoesBack_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void editReversesSavingsAndSaysWhatGoesBack()
    {
        QFETCH(QString, engine);
        auto handle = ZT_OPEN_ENGINE(engine);
        Till t(std::move(handle), engine);
        Database &d = *t.db;
        const qint64 beras = t.addProduct(key("Beras"), 100, 13000);
        const qint64 budi = t.addCustomer(key("Budi"), key("081234"), 60000);
        t.start();
        qint64 savedId = 0;
        QObject::connect(t.c.get(), &PenjualanController::saved, [&](qint64 id) { savedId = id; });
        PenjualanController::TambahArgs two;
        two.jumlah = 2;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(beras), two));
        t.c->setNoHp(key("081234"));
        t.c->setPakaiTabungan(true);
        t.c->setNominalTabunganText(key("20.000"));
        t.c->setBayarText(key("6.000"));
        QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'|')));
        const qint64 original = savedId;
        QCOMPARE(savingsOf(d, budi), 40000.0);

        QVERIFY2(t.c->reloadTransaksi(original), qPrintable(t.noticeTexts().join(u'|')));
        // 40.000 left and the 20.000 this sale took.
        QCOMPARE(t.c->saldoTabungan(), 60000.0);
        t.notices.clear();
        t.c->setPakaiTabungan(true);
        t.c->setNominalTabunganText(key("26.000"));
        t.c->setBayarText(key("0"));
        QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'|')));
        QVERIFY(savedId != original);

        QCOMPARE(savingsOf(d, budi), 34000.0);
        QCOMPARE(savingsSheet(d, budi),
            (QStringList { key("PAKAI_BELANJA 20000 60000>40000"), key("BATAL_PAKAI_BELANJA 20000 40000>60000"),
                key("PAKAI_BELANJA 26000 60000>34000") }));
        // The reversal names the sale it undoes and why.
        QCOMPARE(t.count(key("tabungan_mutasi"),
                     key("jenis = 'BATAL_PAKAI_BELANJA' AND id_penjualan = ? AND catatan LIKE '%edit penjualan%'"),
                     { original }),
            qint64(1));
        const QString said = t.noticeTexts().join(u'|');
        QVERIFY2(said.contains(key("Kembalikan ke pelanggan Rp 6.000 dari Kas")), qPrintable(said));
    }

    // Change kept as savings that the member has withdrawn since cannot be
    // reversed: the reload says why, and a save of a reload read before the
    // withdrawal is refused with nothing changed.
    void editRefusedWhenKeptChangeWasWithdrawn_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void editRefusedWhenKeptChangeWasWithdrawn()
    {
        QFETCH(QString, engine);
        auto handle = ZT_OPEN_ENGINE(engine);
        Till t(std::move(handle), engine);
        Database &d = *t.db;
        const qint64 beras = t.addProduct(key("Beras"), 100, 94000);
        const qint64 budi = t.addCustomer(key("Budi"), key("081234"));
        t.start();
        qint64 savedId = 0;
        QObject::connect(t.c.get(), &PenjualanController::saved, [&](qint64 id) { savedId = id; });
        QVERIFY(t.c->tambahAtauEditProduk(t.product(beras)));
        t.c->setNoHp(key("081234"));
        t.c->setKembalianKeTabungan(true);
        t.c->setBayarText(key("100.000"));
        QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'|')));
        const qint64 original = savedId;
        QCOMPARE(savingsOf(d, budi), 6000.0);

        // Reloaded while the change is still there, then withdrawn elsewhere.
        QVERIFY2(t.c->reloadTransaksi(original), qPrintable(t.noticeTexts().join(u'|')));
        TarikTabunganRequest out;
        out.idKonsumen = budi;
        out.nominal = 6000;
        out.jenisKas = key("Kas");
        t.konsumen->tarikTabungan(out);
        const QByteArray before = t.digest();
        const QStringList sheet = savingsSheet(d, budi);
        t.notices.clear();
        t.c->setBayarText(key("94.000"));
        QVERIFY(!t.c->simpanTransaksi(false));
        QVERIFY2(t.noticeTexts().join(u'|').contains(key("sudah ditarik")), qPrintable(t.noticeTexts().join(u'|')));
        QCOMPARE(t.digest(), before);
        QCOMPARE(savingsSheet(d, budi), sheet);
        QCOMPARE(savingsOf(d, budi), 0.0);

        // A new reload is refused with the reason, and so is a delete.
        t.notices.clear();
        QVERIFY(!t.c->reloadTransaksi(original));
        QVERIFY2(
            t.noticeTexts().join(u'|').contains(key("Kembalian Rp 6.000")), qPrintable(t.noticeTexts().join(u'|')));
        QVERIFY(t.transaksi->deleteRefusal(original).contains(key("sudah ditarik")));
        QCOMPARE(t.count(key("penjualan"), key("id = ?"), { original }), qint64(1));
    }

    // The salesman of a reloaded sale stays with it, and so does his
    // commission.
    void reloadKeepsTheSalesman_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void reloadKeepsTheSalesman()
    {
        QFETCH(QString, engine);
        auto handle = ZT_OPEN_ENGINE(engine);
        Till t(std::move(handle), engine);
        Database &d = *t.db;
        setPref(key("toko_fitur_salesman"), true);
        const qint64 joko = d.insert(key("salesman"),
            { { key("nama"), key("Joko") }, { key("persentase_komisi"), 3.0 }, { key("is_active"), 1 },
                { key("created_at"), IsoDate::now() } });
        const qint64 beras = t.addProduct(key("Beras"), 100, 86000);
        t.start();
        qint64 savedId = 0;
        QObject::connect(t.c.get(), &PenjualanController::saved, [&](qint64 id) { savedId = id; });
        PenjualanController::TambahArgs two;
        two.jumlah = 2;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(beras), two));
        t.c->setIdSalesman(joko);
        t.c->setBayarText(key("172.000"));
        QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'|')));
        const qint64 original = savedId;
        const auto komisi = [&d](qint64 id) {
            return rowval::textform::real(
                d.scalar(key("SELECT komisi_salesman_nominal FROM penjualan WHERE id = ?"), { id }));
        };
        QCOMPARE(komisi(original), 5160.0);

        QVERIFY2(t.c->reloadTransaksi(original), qPrintable(t.noticeTexts().join(u'|')));
        QCOMPARE(t.c->idSalesman(), std::optional<qint64>(joko));
        t.c->setBayarText(key("172.000"));
        QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'|')));
        QVERIFY(savedId != original);
        QCOMPARE(rowval::intOr(d.scalar(key("SELECT id_salesman FROM penjualan WHERE id = ?"), { savedId }), 0), joko);
        QCOMPARE(komisi(savedId), 5160.0);
    }
};

ZORVO_TEST(TstTillSaleEdit)
#include "tst_till_sale_edit.moc"
