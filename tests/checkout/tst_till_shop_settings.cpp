#include "checkout_fixture.h"
#include "engines.h"
#include "test_case.h"
#include "test_env.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include "database/db_error.h"
#include "database/db_helper.h"
#include "database/mysql_helper.h"
#include "database/secret_store.h"
#include "formats/iso_date.h"
#include "formats/text_key.h"
#include "repositories/base/base_auth_repository.h"
#include "repositories/base/shop_wide_settings.h"
#include "repositories/mysql/mysql_pengaturan_toko_repository.h"
#include "repositories/sqlite/sqlite_pengaturan_toko_repository.h"
#include "screens/settings/info_toko_page.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "services/permission_service.h"
#include "settings/app_settings.h"
#include "settings/shop_wide_preferences.h"
#include "settings/store_profile.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

using namespace till;

namespace {

// The application of one PC on the engine of `server` (a shop server when
// set, else the local file): its registry, its owner signed in.
class Pc {
public:
    explicit Pc(const std::optional<MysqlConnectionSettings> &server)
    {
        if (server) {
            SecretStore::install(std::make_unique<MemorySecretStore>());
            MySQLHelper::saveSettings(*server);
            MySQLHelper::closePool();
        }
        registry = std::make_unique<AppRegistry>(server ? QStringLiteral("mysql") : QStringLiteral("sqlite"));
        PermissionService::initializeDefaultPermissions();
        PermissionService::clearCache();
        AuthService::authRepo().insertUser(
            { { key("username"), key("pemilik") }, { key("full_name"), key("Pemilik") }, { key("role"), key("owner") },
                { key("pin"), key("4321") }, { key("is_active"), 1 }, { key("created_at"), IsoDate::now() } });
        AuthService::loginWithUsernameAndPIN(key("pemilik"), key("4321"));
    }
    ~Pc()
    {
        AuthService::resetForTests();
        PermissionService::clearCache();
        registry.reset();
        MySQLHelper::closePool();
    }

    // "Pajak Default (%)" typed on Info Toko and saved, as the owner does.
    void setTaxOnInfoToko(const QString &pajak)
    {
        InfoTokoPage page;
        page.resize(1000, 700);
        page.show();
        zt::ui::settle();
        zt::ui::type(&page, "tokoNama", key("Toko Maju"));
        zt::ui::need<QPlainTextEdit>(&page, "tokoAlamat")->setPlainText(key("Jl. Merdeka 1"));
        zt::ui::type(&page, "tokoPajak", pajak);
        zt::ui::tap(zt::ui::need<QPushButton>(&page, "simpanInfoToko"));
        zt::ui::settle();
    }

    std::unique_ptr<AppRegistry> registry;
};

QMap<QString, QString> texts(const QVariantMap &m)
{
    QMap<QString, QString> out;
    for (auto i = m.cbegin(); i != m.cend(); ++i)
        out.insert(i.key(), i.value().toString());
    return out;
}

// This PC's stored values of the shop-wide keys.
QMap<QString, QString> thisPc()
{
    QSettings s;
    QMap<QString, QString> out;
    for (const QString &k : ShopWideSettings::keys()) {
        if (s.contains(k))
            out.insert(k, s.value(k).toString());
    }
    return out;
}

QVariantMap tax(const char *value)
{
    return { { ShopWideSettings::kPajak, key(value) } };
}

} // namespace

// What a cart costs is the shop's, not a PC's: on a shop server every till
// reads the tax and the service charge the server holds.
class TstTillShopSettings : public zt::TestCase {
    Q_OBJECT

private slots:
    // The owner sets 11 % on Info Toko at the back office; a till on another
    // PC of the server, whose own preferences hold no tax, charges it:
    // Rp 16.650 for a Rp 15.000 cart. On the local file the page keeps the
    // tax in this PC's preferences and the file's table stays empty.
    void aTaxSetOnOnePcIsChargedOnEveryPc_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void aTaxSetOnOnePcIsChargedOnEveryPc()
    {
        QFETCH(QString, engine);
        auto handle = ZT_OPEN_ENGINE(engine);
        const bool server = engine == QLatin1String("mysql");
        {
            Pc backOffice(handle.get_deleter().server);
            backOffice.setTaxOnInfoToko(key("11"));
            QCOMPARE(QSettings().value(StoreProfile::kPajak).toString(), key("11"));
            QCOMPARE(backOffice.registry->get<BasePengaturanTokoRepository>().values(ShopWideSettings::keys()),
                (server ? texts(tax("11")) : QMap<QString, QString>()));
            if (!server)
                QCOMPARE(DBHelper::database().scalar(key("SELECT COUNT(*) FROM pengaturan_toko")).toLongLong(), 0);
        }
        // The till's PC: on the server another PC with preferences of its
        // own; the local file is one PC.
        std::optional<zt::TempHome> tillPc;
        if (server)
            tillPc.emplace();
        QVERIFY(server ? !QSettings().contains(StoreProfile::kPajak) : true);
        Till t(std::move(handle), engine);
        const qint64 kopi = t.addProduct(key("Kopi"), 10, 15000);
        t.start();
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi)));
        QCOMPARE(t.c->pajakPersen(), 11.0);
        QCOMPARE(t.c->total(), 16650.0);
        // Every reader of the till's PC sees the value the till charged.
        QCOMPARE(StoreProfile::read().taxPercent(), 11.0);
    }

    // A till already open takes the server's new tax for its next sale; a
    // cart already rung up keeps what it showed.
    void anOpenTillTakesTheNewTaxForItsNextSale()
    {
        auto handle = ZT_OPEN_ENGINE(key("mysql"));
        Till t(std::move(handle), key("mysql"));
        const qint64 kopi = t.addProduct(key("Kopi"), 10, 15000);
        t.start();
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi)));
        QCOMPARE(t.c->total(), 15000.0);
        ShopWideSettings::store(*t.pengaturan, texts(tax("11")));
        t.start();
        QCOMPARE(t.c->total(), 15000.0);
        t.c->kosongkanKeranjang();
        t.start();
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi)));
        QCOMPARE(t.c->total(), 16650.0);
    }

    // The service charge set on Pengaturan Aplikasi's settings of one PC is
    // the one a till on another PC adds.
    void aServiceChargeSetOnOnePcIsAddedOnEveryPc()
    {
        auto handle = ZT_OPEN_ENGINE(key("mysql"));
        {
            Pc backOffice(handle.get_deleter().server);
            AppSettings a = AppSettings::read();
            a.serviceChargeActive = true;
            a.serviceChargeMode = key("nominal");
            a.serviceChargeValue = 2000;
            a.write();
        }
        zt::TempHome tillPc;
        Till t(std::move(handle), key("mysql"));
        const qint64 kopi = t.addProduct(key("Kopi"), 10, 15000);
        t.start();
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi)));
        QCOMPARE(t.c->biayaLayanan(), 2000.0);
        QCOMPARE(t.c->total(), 17000.0);
        QVERIFY(AppSettings::read().serviceChargeActive);
    }

    // What a PC holds after it reads the shop's values: a server with none
    // takes this PC's once; a server that holds any wins, a key it lacks at
    // its default on this PC too; the local file leaves the PC as it was.
    void thePcAndTheServerAfterARefresh_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QVariantMap>("serverBefore");
        QTest::addColumn<QVariantMap>("pcBefore");
        QTest::addColumn<QVariantMap>("serverAfter");
        QTest::addColumn<QVariantMap>("pcAfter");
        const QVariantMap pc { { ShopWideSettings::kPajak, key("10") },
            { ShopWideSettings::kServiceChargeActive, key("true") },
            { ShopWideSettings::kServiceChargeValue, key("5") } };
        QTest::newRow("first PC on an empty server: its own copied up")
            << key("mysql") << QVariantMap() << pc << pc << pc;
        QTest::newRow("next PC: the server's win, not copied again")
            << key("mysql") << tax("11") << pc << tax("11") << tax("11");
        QTest::newRow("no values anywhere")
            << key("mysql") << QVariantMap() << QVariantMap() << QVariantMap() << QVariantMap();
        QTest::newRow("local file: the PC's stay, the table untouched")
            << key("sqlite") << QVariantMap() << pc << QVariantMap() << pc;
    }
    void thePcAndTheServerAfterARefresh()
    {
        QFETCH(QString, engine);
        QFETCH(QVariantMap, serverBefore);
        QFETCH(QVariantMap, pcBefore);
        QFETCH(QVariantMap, serverAfter);
        QFETCH(QVariantMap, pcAfter);
        auto handle = ZT_OPEN_ENGINE(engine);
        Database *raw = handle.get();
        const DatabaseSource source = [raw]() -> Database & { return *raw; };
        std::unique_ptr<SqlPengaturanTokoRepository> repo;
        if (engine == QLatin1String("mysql"))
            repo = std::make_unique<MysqlPengaturanTokoRepository>(source);
        else
            repo = std::make_unique<SqlitePengaturanTokoRepository>(source);
        repo->store(texts(serverBefore));
        for (auto i = pcBefore.cbegin(); i != pcBefore.cend(); ++i)
            setPref(i.key(), i.value());
        ShopWidePreferences::refresh(*repo);
        QCOMPARE(repo->values(ShopWideSettings::keys()), texts(serverAfter));
        QCOMPARE(thisPc(), texts(pcAfter));
        // A second read changes nothing.
        ShopWidePreferences::refresh(*repo);
        QCOMPARE(repo->values(ShopWideSettings::keys()), texts(serverAfter));
        QCOMPARE(thisPc(), texts(pcAfter));
    }

    // A server that does not answer: the page's save is refused and this
    // PC keeps the tax it had, so no PC charges a tax the others do not.
    void aSaveTheServerRefusesChangesNothingHere()
    {
        auto handle = ZT_OPEN_ENGINE(key("mysql"));
        Pc backOffice(handle.get_deleter().server);
        setPref(StoreProfile::kPajak, key("10"));
        backOffice.registry->get<BasePengaturanTokoRepository>().values(ShopWideSettings::keys());
        MySQLHelper::pool().exec(key("DROP TABLE pengaturan_toko"));
        StoreProfile::Form form { key("Toko Maju"), key("Jl. Merdeka 1"), {}, {}, {}, {}, {}, key("11"), {} };
        QVERIFY_THROWS_EXCEPTION(DbError, StoreProfile::save(form));
        QCOMPARE(QSettings().value(StoreProfile::kPajak).toString(), key("10"));
        QVERIFY(!QSettings().contains(StoreProfile::kNama));
    }
};

ZORVO_TEST(TstTillShopSettings)
#include "tst_till_shop_settings.moc"
