/*
 * Drives the expense page and the closing page the way a cashier would and checks that money is
 * counted for the shift it belongs to. A test starts a ShellSession, signs in, opens a shift
 * through the repository and then works on real widgets. The sign-in has to come first, because
 * openShift reads the current user. ShellSession::settle runs after showing a page or clicking a
 * button, before the outcome is read. The outcome is checked in the page's labels, in the database
 * and, for a late cash type, in the shift book.
 */
#include "database/database_provider.h"
#include "formats/iso_date.h"
#include "reports/report_data.h"
#include "repositories/base/base_kas_sesi_repository.h"
#include "screens/cash/biaya_page.h"
#include "screens/cash/tutup_kas_page.h"
#include "screenshot_ui.h"
#include "shell_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <algorithm>

using zt_shell::ShellSession;

namespace {

BaseKasSesiRepository &shifts()
{
    return AppRegistry::current()->get<BaseKasSesiRepository>();
}

// The signed-in cashier opens a shift with a float of 100,000 in "Kas".
KasSesi openShift()
{
    KasSesi s;
    s.userId = AuthService::currentUser().value().id;
    // Opened today, also in the minutes after midnight: the shift book below
    // reads today's shifts.
    const QDateTime now = QDateTime::currentDateTime();
    // At 00:04 ten minutes earlier would be 23:54 yesterday, so the later of the two times wins
    // and the shift opens at 00:00 today. At 09:00 it opens at 08:50.
    s.waktuBuka = IsoDate::toText(std::max(now.addSecs(-600), QDateTime(now.date(), QTime(0, 0))));
    s.createdAt = s.waktuBuka;
    KasSesiPembayaran kas;
    kas.jenisKas = QStringLiteral("Kas");
    kas.saldoAwal = 100000;
    shifts().openSession(s, { kas });
    // The stored shift is returned instead of s, since callers need its id and nothing here sets
    // one on s.
    return shifts().getActiveSession(s.userId).value();
}

// The number that ends a label name is the cash type's row on the closing page: 0 is "Kas" in
// these tests, 1 the type added later.
QString shown(QWidget *page, const char *name)
{
    return zt::ui::need<QLabel>(page, name)->text();
}

} // namespace

class TstCashShiftFiguresScreens : public zt::TestCase {
    Q_OBJECT

private slots:
    // The morning cashier pays an expense and closes; the afternoon cashier
    // of the same day expects exactly the float in the drawer.
    void anExpenseLowersOnlyTheShiftThatPaidIt()
    {
        ShellSession session;
        QVERIFY(ShellSession::signIn(QStringLiteral("ani"), QStringLiteral("admin"), QStringLiteral("Ani Pagi")));
        const KasSesi morning = openShift();
        {
            // The page lives in its own block, so it is destroyed before the closing page of the
            // same shift is built.
            BiayaPage expenses;
            expenses.resize(800, 900);
            expenses.show();
            ShellSession::settle();
            zt::ui::type(&expenses, "biayaKategori", QStringLiteral("Operasional"));
            zt::ui::type(&expenses, "biayaNominal", QStringLiteral("20000"));
            zt::ui::click(&expenses, "biayaSimpan");
            ShellSession::settle();
        }
        Database &db = DatabaseProvider::instance().database();
        // There is no WHERE clause, so this relies on the expense just saved being the only row in
        // biaya.
        QCOMPARE(db.scalar(QStringLiteral("SELECT session_id FROM biaya")).toLongLong(), *morning.id);
        {
            TutupKasPage close(morning);
            close.resize(800, 900);
            close.show();
            ShellSession::settle();
            QCOMPARE(shown(&close, "tutupKasMutasi_0"), QStringLiteral("-Rp 20.000"));
            QCOMPARE(shown(&close, "tutupKasSeharusnya_0"), QStringLiteral("Rp 80.000"));
            // Attached before the click, since a spy records only signals emitted after it was
            // created.
            QSignalSpy closed(&close, &TutupKasPage::sessionClosed);
            zt::ui::click(&close, "tutupKasSimpan");
            ShellSession::settle();
            QCOMPARE(closed.size(), 1);
        }

        QVERIFY(ShellSession::signIn(QStringLiteral("budi"), QStringLiteral("admin"), QStringLiteral("Budi Siang")));
        // This shift also starts ten minutes back, before the expense above was saved. By time
        // alone the 20,000 would fall into it too, so a movement of Rp 0 shows that the expense
        // stays with the morning shift's id.
        TutupKasPage afternoon(openShift());
        afternoon.resize(800, 900);
        afternoon.show();
        ShellSession::settle();
        QCOMPARE(shown(&afternoon, "tutupKasMutasi_0"), QStringLiteral("Rp 0"));
        QCOMPARE(shown(&afternoon, "tutupKasSeharusnya_0"), QStringLiteral("Rp 100.000"));
        QCOMPARE(zt::ui::need<QLineEdit>(&afternoon, "tutupKasAktual_0")->text(), QStringLiteral("100.000"));
        QCOMPARE(shown(&afternoon, "tutupKasSelisih_0"), QStringLiteral("Rp 0"));
        zt::saveScreenshot(&afternoon, QStringLiteral("cash_close_afternoon_shift"));
    }

    // A cash type added after the opening and paid into: the close shows it
    // and stores it, so the shift book lists it beside the float's type.
    void aCashTypeAddedInTheShiftIsClosedToo()
    {
        ShellSession session;
        QVERIFY(ShellSession::signIn(QStringLiteral("ani"), QStringLiteral("admin"), QStringLiteral("Ani Pagi")));
        const KasSesi shift = openShift();
        Database &db = DatabaseProvider::instance().database();
        // openShift passed a float for "Kas" only, so this type has no opening amount in the
        // shift.
        db.exec(QStringLiteral("INSERT INTO jenis_kas (nama, is_active, is_default) VALUES ('GoPay', 1, 0)"));
        db.insert(QStringLiteral("penjualan"),
            { { QStringLiteral("no_faktur"), QStringLiteral("GP/1") }, { QStringLiteral("tanggal"), IsoDate::now() },
                { QStringLiteral("total"), 30000.0 }, { QStringLiteral("bayar"), 30000.0 },
                { QStringLiteral("status"), QStringLiteral("completed") },
                { QStringLiteral("jenis_kas"), QStringLiteral("GoPay") }, { QStringLiteral("session_id"), *shift.id },
                { QStringLiteral("created_by"), shift.userId } });
        TutupKasPage close(shift);
        close.resize(800, 1200);
        close.show();
        ShellSession::settle();
        QCOMPARE(shown(&close, "tutupKasSeharusnya_0"), QStringLiteral("Rp 100.000"));
        QCOMPARE(shown(&close, "tutupKasSeharusnya_1"), QStringLiteral("Rp 30.000"));
        // Without a float the expected amount is just the sale of 30,000, so a count of 25,000
        // gives 25,000 - 30,000 = -5,000, on screen and in the stored row.
        zt::ui::type(&close, "tutupKasAktual_1", QStringLiteral("25000"));
        ShellSession::settle();
        QCOMPARE(shown(&close, "tutupKasSelisih_1"), QStringLiteral("-Rp 5.000"));
        zt::saveScreenshot(&close, QStringLiteral("cash_close_type_added_in_shift"));
        QSignalSpy closed(&close, &TutupKasPage::sessionClosed);
        zt::ui::click(&close, "tutupKasSimpan");
        ShellSession::settle();
        QCOMPARE(closed.size(), 1);
        // A missing row becomes an empty one, so the comparisons below report the failure.
        const Row gopay
            = db.queryOne(QStringLiteral("SELECT saldo_awal, saldo_akhir_sistem, saldo_akhir_aktual, selisih "
                                         "FROM kas_sesi_pembayaran WHERE id_kas_sesi = ? AND jenis_kas = ?"),
                    { *shift.id, QStringLiteral("GoPay") })
                  .value_or(Row {});
        QCOMPARE(gopay.value(QStringLiteral("saldo_akhir_sistem")).toDouble(), 30000.0);
        QCOMPARE(gopay.value(QStringLiteral("saldo_akhir_aktual")).toDouble(), 25000.0);
        QCOMPARE(gopay.value(QStringLiteral("selisih")).toDouble(), -5000.0);
        // Start and end are both today, which is why openShift never lets the opening time slip
        // into yesterday.
        const RowTable book
            = ReportData::loadSesi(shifts(), QDate::currentDate(), QDate::currentDate(), QDateTime::currentDateTime());
        QVERIFY2(book.value(0, QStringLiteral("saldo")).toString().contains(QStringLiteral("GoPay: Aktual Rp 25.000")),
            qPrintable(book.value(0, QStringLiteral("saldo")).toString()));
    }
};

// The class has Q_OBJECT inside a .cpp, so the .moc include has to stay below the class
// definition.
ZORVO_TEST(TstCashShiftFiguresScreens)
#include "tst_cash_shift_figures_screens.moc"
