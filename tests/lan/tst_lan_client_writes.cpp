#include "../shell/menu_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/database_provider.h"
#include "settings/device_settings_service.h"
#include "widgets/awesome_toast.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

Database &clientFile()
{
    return DatabaseProvider::instance().database();
}

QString shownMessage(QWidget *w)
{
    AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(w));
    return t ? t->message() : QString();
}

// Picks the first product the picker `name` finds for `query`.
void pickProduct(QWidget *page, const QString &name, const QString &query)
{
    zt::ui::type(zt::ui::need<QLineEdit>(page, name + QStringLiteral("Cari")), query);
    ShellSession::settle();
    auto *list = zt::ui::need<QListView>(page, name + QStringLiteral("List"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    ShellSession::settle();
}

// A row of everything a write of these screens leaves behind.
qint64 writtenRows()
{
    return clientFile()
        .scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM pembelian) + (SELECT COUNT(*) FROM inventory) + "
                               "(SELECT COUNT(*) FROM retur) + (SELECT COALESCE(SUM(current_stock), 0) FROM produk)"))
        .toLongLong();
}

} // namespace

// Stock and money a push does not carry cannot be written on a LAN client:
// its screens say where to record it, and nothing is stored.
class TstLanClientWrites : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        ShellSession::closeDialogs();
        DeviceSettingsService::instance().setDeviceRole(DeviceRole::master);
        zt::TestCase::cleanup();
    }

    void aClientLeavesTheWriteToTheMaster_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("fill"); // the conversion and count screens save only what is typed
        QTest::newRow("purchase") << QStringLiteral("PembelianPage") << QStringLiteral("pembelianSimpan")
                                  << QStringLiteral("Pembelian") << false;
        QTest::newRow("purchase return") << QStringLiteral("ReturBeliPage") << QStringLiteral("returBeliProses")
                                         << QStringLiteral("Retur pembelian") << false;
        QTest::newRow("consignment receipt")
            << QStringLiteral("KonsinyasiTerimaPage") << QStringLiteral("konsinyasiSimpan")
            << QStringLiteral("Penerimaan konsinyasi") << false;
        QTest::newRow("stock conversion") << QStringLiteral("KonversiPage") << QStringLiteral("konversiSimpan")
                                          << QStringLiteral("Konversi stok") << true;
        QTest::newRow("stock count") << QStringLiteral("PenyesuaianStokPage") << QStringLiteral("penyesuaianSimpan")
                                     << QStringLiteral("Penyesuaian stok (opname)") << true;
    }

    void aClientLeavesTheWriteToTheMaster()
    {
        QFETCH(QString, screen);
        QFETCH(QString, button);
        QFETCH(QString, what);
        QFETCH(bool, fill);
        MenuSession s(QStringLiteral("admin"));
        for (const char *name : { "Rokok Slop", "Rokok Bungkus" })
            clientFile().insert(QStringLiteral("produk"),
                { { QStringLiteral("nama"), QString::fromLatin1(name) }, { QStringLiteral("use_stock"), 1 },
                    { QStringLiteral("current_stock"), 3.0 }, { QStringLiteral("harga_modal"), 1000.0 } });
        DeviceSettingsService::instance().setDeviceRole(DeviceRole::client);
        s.app.push(ScreenCatalog::create(screen));
        ShellSession::settle();
        QWidget *page = s.app.currentScreen();
        QVERIFY(page);
        if (screen == QLatin1String("KonversiPage")) {
            pickProduct(page, QStringLiteral("konversiAsal"), QStringLiteral("slop"));
            pickProduct(page, QStringLiteral("konversiTujuan"), QStringLiteral("bungkus"));
            zt::ui::type(page, "konversiQty", QStringLiteral("1"));
            zt::ui::type(page, "konversiIsi", QStringLiteral("10"));
        } else if (fill) {
            pickProduct(page, QStringLiteral("penyesuaianProduk"), QStringLiteral("bungkus"));
            zt::ui::type(page, "penyesuaianFisik", QStringLiteral("8"));
        }
        const qint64 before = writtenRows();
        auto *save = zt::ui::need<QPushButton>(page, button);
        QVERIFY(save->isEnabled());
        zt::ui::tap(save);
        ShellSession::settle();
        QCOMPARE(shownMessage(&s.app),
            what
                + QStringLiteral(" tidak dapat dicatat di perangkat Client Multi Zorvo karena tidak ikut terkirim ke "
                                 "Master. Catat di perangkat Master."));
        QCOMPARE(s.app.currentScreen(), page);
        QCOMPARE(writtenRows(), before);
    }
};

ZORVO_TEST(TstLanClientWrites)
#include "tst_lan_client_writes.moc"
