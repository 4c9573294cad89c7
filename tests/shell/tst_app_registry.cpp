/*
 * Tests AppRegistry: which entries it lists, when it creates them, which repository classes it
 * picks for an engine name, and what happens to the objects around it when it goes. A registry is
 * built from the engine string, and its constructor also hands repositories to static holders such
 * as FakturHelper and AuthService. Those holders and AppRegistry::current() are process-wide
 * state, so the order of building and destroying registries matters throughout. The tests compare
 * addresses and dynamic types, not data, apart from the audit test, which counts rows in the
 * database.
 */
#include "checkout/penjualan_controller.h"
#include "database/mysql_helper.h"
#include "helpers/faktur_helper.h"
#include "helpers/import_helper.h"
#include "helpers/points_helper.h"
#include "helpers/points_rule_engine.h"
#include "helpers/promo_beli_tebus_helper.h"
#include "helpers/theme_provider.h"
#include "repositories/base/base_pengaturan_toko_repository.h"
#include "repositories/mysql/mysql_akuntansi_repository.h"
#include "repositories/mysql/mysql_audit_repository.h"
#include "repositories/mysql/mysql_auth_repository.h"
#include "repositories/mysql/mysql_biaya_repository.h"
#include "repositories/mysql/mysql_cabang_repository.h"
#include "repositories/mysql/mysql_kas_sesi_repository.h"
#include "repositories/mysql/mysql_kategori_repository.h"
#include "repositories/mysql/mysql_konsinyasi_repository.h"
#include "repositories/mysql/mysql_konsumen_repository.h"
#include "repositories/mysql/mysql_laporan_repository.h"
#include "repositories/mysql/mysql_pekerja_repository.h"
#include "repositories/mysql/mysql_pemasok_repository.h"
#include "repositories/mysql/mysql_pembelian_repository.h"
#include "repositories/mysql/mysql_poin_repository.h"
#include "repositories/mysql/mysql_produk_repository.h"
#include "repositories/mysql/mysql_promo_beli_tebus_repository.h"
#include "repositories/mysql/mysql_retur_repository.h"
#include "repositories/mysql/mysql_salesman_repository.h"
#include "repositories/mysql/mysql_satuan_repository.h"
#include "repositories/mysql/mysql_transaksi_repository.h"
#include "repositories/sqlite/sqlite_akuntansi_repository.h"
#include "repositories/sqlite/sqlite_audit_repository.h"
#include "repositories/sqlite/sqlite_auth_repository.h"
#include "repositories/sqlite/sqlite_biaya_repository.h"
#include "repositories/sqlite/sqlite_cabang_repository.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_kategori_repository.h"
#include "repositories/sqlite/sqlite_konsinyasi_repository.h"
#include "repositories/sqlite/sqlite_konsumen_repository.h"
#include "repositories/sqlite/sqlite_laporan_repository.h"
#include "repositories/sqlite/sqlite_pekerja_repository.h"
#include "repositories/sqlite/sqlite_pemasok_repository.h"
#include "repositories/sqlite/sqlite_pembelian_repository.h"
#include "repositories/sqlite/sqlite_poin_repository.h"
#include "repositories/sqlite/sqlite_produk_repository.h"
#include "repositories/sqlite/sqlite_promo_beli_tebus_repository.h"
#include "repositories/sqlite/sqlite_retur_repository.h"
#include "repositories/sqlite/sqlite_salesman_repository.h"
#include "repositories/sqlite/sqlite_satuan_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include "shell_fixture.h"
#include "stock/pembelian_controller.h"
#include "test_case.h"
#include "test_registry.h"

#include <QPointer>
#include <QTest>

#include <functional>

namespace {

// Whether every area of the registry got the expected class for its engine.
template<class Base, class Expected> bool is(AppRegistry &r)
{
    // Casting a pointer gives null on the wrong class, where casting the reference would throw
    // std::bad_cast. The get() call also creates the entry if it is still lazy, so this check is
    // not free of side effects.
    return dynamic_cast<Expected *>(&r.get<Base>()) != nullptr;
}

// Chains one class check per area with &&, so the first mismatch ends it and later areas are not
// looked up. The promotion and shop-settings repositories are left out here because
// areasFollowTheEngine() checks those two on their own. A new engine-dependent area needs a line
// both here and in areasAreMysql().
bool areasAreSqlite(AppRegistry &r)
{
    return is<BaseKonsumenRepository, SqliteKonsumenRepository>(r)
        && is<BaseLaporanRepository, SqliteLaporanRepository>(r)
        && is<BaseKategoriRepository, SqliteKategoriRepository>(r)
        && is<BaseSatuanRepository, SqliteSatuanRepository>(r) && is<BasePemasokRepository, SqlitePemasokRepository>(r)
        && is<BasePekerjaRepository, SqlitePekerjaRepository>(r)
        && is<BaseKonsinyasiRepository, SqliteKonsinyasiRepository>(r)
        && is<BaseSalesmanRepository, SqliteSalesmanRepository>(r)
        && is<BaseProdukRepository, SqliteProdukRepository>(r)
        && is<BaseTransaksiRepository, SqliteTransaksiRepository>(r)
        && is<BasePembelianRepository, SqlitePembelianRepository>(r)
        && is<BaseReturRepository, SqliteReturRepository>(r) && is<BaseAuthRepository, SqliteAuthRepository>(r)
        && is<BaseBiayaRepository, SqliteBiayaRepository>(r) && is<BaseCabangRepository, SqliteCabangRepository>(r)
        && is<BaseAkuntansiRepository, SqliteAkuntansiRepository>(r)
        && is<BaseAuditRepository, SqliteAuditRepository>(r) && is<BasePoinRepository, SqlitePoinRepository>(r)
        && is<BaseKasSesiRepository, SqliteKasSesiRepository>(r);
}

// Covers the same areas in the same order as areasAreSqlite(), so the two lists can be compared
// side by side. It looks at class types alone and runs no query.
bool areasAreMysql(AppRegistry &r)
{
    return is<BaseKonsumenRepository, MysqlKonsumenRepository>(r)
        && is<BaseLaporanRepository, MysqlLaporanRepository>(r)
        && is<BaseKategoriRepository, MysqlKategoriRepository>(r) && is<BaseSatuanRepository, MysqlSatuanRepository>(r)
        && is<BasePemasokRepository, MysqlPemasokRepository>(r) && is<BasePekerjaRepository, MysqlPekerjaRepository>(r)
        && is<BaseKonsinyasiRepository, MysqlKonsinyasiRepository>(r)
        && is<BaseSalesmanRepository, MysqlSalesmanRepository>(r) && is<BaseProdukRepository, MysqlProdukRepository>(r)
        && is<BaseTransaksiRepository, MysqlTransaksiRepository>(r)
        && is<BasePembelianRepository, MysqlPembelianRepository>(r) && is<BaseReturRepository, MysqlReturRepository>(r)
        && is<BaseAuthRepository, MysqlAuthRepository>(r) && is<BaseBiayaRepository, MysqlBiayaRepository>(r)
        && is<BaseCabangRepository, MysqlCabangRepository>(r)
        && is<BaseAkuntansiRepository, MysqlAkuntansiRepository>(r) && is<BaseAuditRepository, MysqlAuditRepository>(r)
        && is<BasePoinRepository, MysqlPoinRepository>(r) && is<BaseKasSesiRepository, MysqlKasSesiRepository>(r);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. Tests that pass false to ShellSession build their own registry, while
// the others use session.registry. A registry declared after the session is destroyed before it,
// because locals go in reverse order.
class TstAppRegistry : public zt::TestCase {
    Q_OBJECT

private slots:
    void entriesInTableOrderWithTheirCreationModes()
    {
        // Declared ahead of the registry so that it outlives it.
        zt_shell::ShellSession session(false);
        AppRegistry r(QStringLiteral("sqlite"));
        const QStringList expected = { QStringLiteral("ThemeProvider"), QStringLiteral("BaseKonsumenRepository"),
            QStringLiteral("BaseLaporanRepository"), QStringLiteral("BaseKategoriRepository"),
            QStringLiteral("BaseSatuanRepository"), QStringLiteral("BasePemasokRepository"),
            QStringLiteral("BasePekerjaRepository"), QStringLiteral("BaseKonsinyasiRepository"),
            QStringLiteral("BaseSalesmanRepository"), QStringLiteral("BaseProdukRepository"),
            QStringLiteral("BaseTransaksiRepository"), QStringLiteral("BasePembelianRepository"),
            QStringLiteral("BaseReturRepository"), QStringLiteral("BaseAuthRepository"),
            QStringLiteral("BaseBiayaRepository"), QStringLiteral("BaseCabangRepository"),
            QStringLiteral("BaseAkuntansiRepository"), QStringLiteral("BaseAuditRepository"),
            QStringLiteral("BasePoinRepository"), QStringLiteral("BasePromoBeliTebusRepository"),
            QStringLiteral("BasePengaturanTokoRepository"), QStringLiteral("BaseKasSesiRepository"),
            QStringLiteral("PenjualanController"), QStringLiteral("PembelianController") };
        // Comparing the whole list checks order and length as well as names, so adding, removing
        // or moving an entry must be matched in the list above.
        QCOMPARE(r.entryNames(), expected);
        // The remaining entries are expected not to be eager, so this short list decides the
        // expected mode of the whole table.
        const QStringList eager = { QStringLiteral("BaseProdukRepository"), QStringLiteral("BaseTransaksiRepository"),
            QStringLiteral("BaseAuthRepository"), QStringLiteral("BaseAuditRepository"),
            QStringLiteral("BasePoinRepository"), QStringLiteral("BasePromoBeliTebusRepository") };
        const QStringList notifiers = { QStringLiteral("ThemeProvider"), QStringLiteral("PenjualanController"),
            QStringLiteral("PembelianController") };
        for (const QString &name : expected) {
            // Both sides are booleans, so the check works in both directions: for
            // BaseKonsumenRepository both must be false, for BaseAuthRepository both must be true.
            // An entry that turns eager by accident fails just like one that stops being eager.
            QCOMPARE(r.creationOf(name) == AppRegistry::Creation::Eager, eager.contains(name));
            QCOMPARE(r.isNotifier(name), notifiers.contains(name));
        }
        // Lazy entries wait for their first lookup.
        QVERIFY(!r.isCreated<BaseKonsumenRepository>());
        // isCreated() is asked before any get() in this test, since get() would itself create the
        // entry and spoil the answer.
        QVERIFY(!r.isCreated<ThemeProvider>());
        // An eager entry exists as soon as the constructor returns, without a lookup.
        QVERIFY(r.isCreated<BaseAuthRepository>());
    }

    void areasFollowTheEngine_data()
    {
        // Column names and types must match the QFETCH calls in the test, or Qt Test aborts the
        // run.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("mysqlClasses");
        QTest::newRow("sqlite") << QStringLiteral("sqlite") << false;
        QTest::newRow("mysql") << QStringLiteral("mysql") << true;
        // Only exactly "mysql" picks the server.
        QTest::newRow("MySQL in capitals") << QStringLiteral("MySQL") << false;
        // An engine name that is missing falls back to the SQLite classes instead of failing.
        QTest::newRow("empty") << QString() << false;
    }

    void areasFollowTheEngine()
    {
        QFETCH(QString, engine);
        QFETCH(bool, mysqlClasses);
        zt_shell::ShellSession session(false);
        AppRegistry r(engine);
        // The key keeps the engine text as given, even where the fallback applies: "MySQL" gives
        // "provider_MySQL" although its areas are SQLite classes.
        QCOMPARE(r.key(), QStringLiteral("provider_") + engine);
        // Only the chain for the expected engine runs, and a passing chain has created each area
        // it names by the time it ends.
        QVERIFY(mysqlClasses ? areasAreMysql(r) : areasAreSqlite(r));
        // The promotion rules are where the shop's data is.
        QCOMPARE(
            bool(dynamic_cast<MysqlPromoBeliTebusRepository *>(&r.get<BasePromoBeliTebusRepository>())), mysqlClasses);
        // So is the tax and the service charge.
        QCOMPARE(r.get<BasePengaturanTokoRepository>().keptForTheShop(), mysqlClasses);
        // Making every entry opened no server connection.
        r.get<PenjualanController>();
        // Called for the side effect of creating the controller; the returned reference is not
        // needed.
        r.get<PembelianController>();
        // Comes last on purpose, after the lookups above have run the constructors. A Mysql class
        // that opened its connection when built, rather than when first used, would show up here.
        QVERIFY(!MySQLHelper::hasPool());
    }

    void holdersAreSetBeforeAnyLookup_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("mysql") << QStringLiteral("mysql");
    }

    void holdersAreSetBeforeAnyLookup()
    {
        // Both engines are tried because the holders must be filled whichever family of classes
        // the registry picked.
        QFETCH(QString, engine);
        zt_shell::ShellSession session(false);
        AppRegistry r(engine);
        // No get() comes before this line, so it is the constructor that must have set the
        // holders. A holder filled lazily would fail here.
        QVERIFY(zt_shell::holdersPointInto(r));
        QCOMPARE(AppRegistry::current(), &r);
    }

    void holdersRefuseOnceTheRegistryIsGone_data()
    {
        // The column type is std::function because every lambda has a type of its own. Each row
        // wraps its lambda explicitly, as operator<< takes the column type from its argument and a
        // bare lambda would not match.
        QTest::addColumn<std::function<void()>>("use");
        QTest::addColumn<QString>("message");
        QTest::newRow("FakturHelper") << std::function<void()>([] { FakturHelper::repo(); })
                                      << QStringLiteral("FakturHelper must be initialized with a repository");
        QTest::newRow("ImportHelper") << std::function<void()>([] { ImportHelper::repo(); })
                                      << QStringLiteral("ImportHelper must be initialized with a repository");
        QTest::newRow("PointsHelper") << std::function<void()>([] { PointsHelper::repo(); })
                                      << QStringLiteral("PointsHelper must be initialized with a repository");
        QTest::newRow("PointsRuleEngine") << std::function<void()>([] { PointsRuleEngine::repo(); })
                                          << QStringLiteral("PointsRuleEngine must be initialized with a repository");
        QTest::newRow("PromoBeliTebusHelper") << std::function<void()>([] { PromoBeliTebusHelper::repo(); })
                                              << QStringLiteral("PromoBeliTebusHelper belum di-init");
        // The message is compared in full, so rewording one in a helper means changing its row
        // here too.
        QTest::newRow("AuthService") << std::function<void()>([] { AuthService::authRepo(); })
                                     << QStringLiteral("Repositori login belum disiapkan");
    }

    void holdersRefuseOnceTheRegistryIsGone()
    {
        QFETCH(std::function<void()>, use);
        QFETCH(QString, message);
        zt_shell::ShellSession session(false);
        {
            // The inner scope ends the registry while the session stays alive, so what follows
            // depends on the registry's destruction alone.
            AppRegistry r(QStringLiteral("sqlite"));
            use(); // held while the registry lives
        }
        // The destructor must also clear the current pointer, or later callers would reach a
        // destroyed object.
        QVERIFY(!AppRegistry::current());
        // QFAIL returns from the test when use() does not throw. Another exception type would
        // escape this handler, so the holders must keep throwing DbError.
        try {
            use();
            QFAIL("a holder still reached a repository of a registry that is gone");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), message);
        }
    }

    void auditLoggerWritesNothingOnceItsRegistryIsGone()
    {
        // This session brings a registry of its own, which the test destroys and replaces below
        // while the database stays open.
        zt_shell::ShellSession session;
        QVERIFY(session.signIn(QStringLiteral("sari"), QStringLiteral("admin"), QStringLiteral("Sari Dewi")));
        Database &db = DBHelper::database();
        // Filtering on 'uji' keeps other activity, such as any record of the sign-in, out of the
        // count.
        const QString count = QStringLiteral("SELECT COUNT(*) FROM user_activities WHERE action_type = 'uji'");
        AuditLogger::log(QStringLiteral("uji"), QStringLiteral("pertama"), QStringLiteral("shell"));
        // Proves that logging works at all, without which the unchanged count further down would
        // mean nothing.
        QCOMPARE(db.scalar(count).toLongLong(), 1);
        // From here the logger has no registry behind it, and the next call must be dropped
        // without throwing, unlike the holders in holdersRefuseOnceTheRegistryIsGone().
        session.registry.reset();
        AuditLogger::log(QStringLiteral("uji"), QStringLiteral("kedua"), QStringLiteral("shell"));
        QCOMPARE(db.scalar(count).toLongLong(), 1);
        session.registry = std::make_unique<AppRegistry>(QStringLiteral("sqlite"));
        AuditLogger::log(QStringLiteral("uji"), QStringLiteral("ketiga"), QStringLiteral("shell"));
        // Two and not three: the new registry makes logging work again, and the entry made in
        // between was lost rather than kept for later.
        QCOMPARE(db.scalar(count).toLongLong(), 2);
    }

    void aHolderHandedAnotherRepositoryKeepsIt()
    {
        zt_shell::ShellSession session(false);
        // The shared pointer lives to the end of the test, so the address compared below stays
        // valid after the registry is gone.
        auto other = std::make_shared<SqliteAuthRepository>();
        {
            AppRegistry r(QStringLiteral("sqlite"));
            // As the sign-in wrapper does for the engine in the preferences.
            AuthService::setAuthRepo(other);
        }
        // The registry's destructor may let go of a holder only while that holder still has the
        // registry's own repository. Clearing it regardless would make authRepo() throw here.
        QCOMPARE(&AuthService::authRepo(), other.get());
    }

    void controllersAreOnePerRegistryAndDisposedWithIt()
    {
        zt_shell::ShellSession session(false);
        // Held by unique_ptr so the test can destroy it midway with reset().
        auto first = std::make_unique<AppRegistry>(QStringLiteral("sqlite"));
        QVERIFY(!first->isCreated<PenjualanController>());
        // QPointer becomes null when its QObject is destroyed, which makes the disposal check
        // below possible; a raw pointer would be left dangling.
        QPointer<PenjualanController> a = &first->get<PenjualanController>();
        QCOMPARE(&first->get<PenjualanController>(), a.data());
        // Addresses are compared, so the controller must share the registry's repositories and not
        // hold equal ones of its own.
        QCOMPARE(&a->konsumenRepository(), &first->get<BaseKonsumenRepository>());
        QCOMPARE(&a->transaksiRepository(), &first->get<BaseTransaksiRepository>());
        // These four values are the state of a fresh controller, before any customer or payment
        // type has been chosen.
        QCOMPARE(a->priceMode(), QStringLiteral("pelanggan"));
        QCOMPARE(a->priceLevel(), 1);
        QCOMPARE(a->jenisKas(), QStringLiteral("Kas"));
        QCOMPARE(a->jenisJaminan(), QStringLiteral("KTP Asli"));
        QPointer<PembelianController> p = &first->get<PembelianController>();
        QPointer<ThemeProvider> theme = &first->get<ThemeProvider>();
        QCOMPARE(&p->repository(), &first->get<BasePembelianRepository>());

        first.reset();
        // One reset() must take down both controllers and the theme provider, though the test held
        // pointers to them.
        QVERIFY(!a && !p && !theme);
        // A second registry on the other engine shows that the new controller is wired to its own
        // registry, with nothing carried over from the first.
        AppRegistry second(QStringLiteral("mysql"));
        QVERIFY(dynamic_cast<MysqlKonsumenRepository *>(&second.get<PenjualanController>().konsumenRepository()));
    }

    void watchersHearTheNotifierUntilTheyGo()
    {
        zt_shell::ShellSession session;
        // Declared outside the subscriber's scope because the callback holds a reference to it.
        int heard = 0;
        {
            QObject subscriber;
            // The subscriber bounds the subscription's lifetime: there is no explicit unsubscribe,
            // so its destruction at the end of this block has to end the watch.
            session.registry->watch<ThemeProvider>(&subscriber, [&heard] { ++heard; });
            session.registry->get<ThemeProvider>().loadTheme();
            QCOMPARE(heard, 1);
        }
        // The notifier fires again with nobody listening; a count of 2 would mean that the
        // callback outlived its subscriber.
        session.registry->get<ThemeProvider>().loadTheme();
        QCOMPARE(heard, 1);
    }
};

// Q_OBJECT sits in a .cpp file here, so the moc output has to be included after the class, as the
// next line does.
ZORVO_TEST(TstAppRegistry)
#include "tst_app_registry.moc"
