#include "database/database_provider.h"
#include "formats/iso_date.h"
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
    s.waktuBuka = IsoDate::toText(QDateTime::currentDateTime().addSecs(-600));
    s.createdAt = s.waktuBuka;
    KasSesiPembayaran kas;
    kas.jenisKas = QStringLiteral("Kas");
    kas.saldoAwal = 100000;
    shifts().openSession(s, { kas });
    return shifts().getActiveSession(s.userId).value();
}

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
        QCOMPARE(db.scalar(QStringLiteral("SELECT session_id FROM biaya")).toLongLong(), *morning.id);
        {
            TutupKasPage close(morning);
            close.resize(800, 900);
            close.show();
            ShellSession::settle();
            QCOMPARE(shown(&close, "tutupKasMutasi_0"), QStringLiteral("-Rp 20.000"));
            QCOMPARE(shown(&close, "tutupKasSeharusnya_0"), QStringLiteral("Rp 80.000"));
            QSignalSpy closed(&close, &TutupKasPage::sessionClosed);
            zt::ui::click(&close, "tutupKasSimpan");
            ShellSession::settle();
            QCOMPARE(closed.size(), 1);
        }

        QVERIFY(ShellSession::signIn(QStringLiteral("budi"), QStringLiteral("admin"), QStringLiteral("Budi Siang")));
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
};

ZORVO_TEST(TstCashShiftFiguresScreens)
#include "tst_cash_shift_figures_screens.moc"
