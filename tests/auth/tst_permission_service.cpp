/*
 * Tests how role permissions are seeded, checked, cached, changed and listed, mostly on a fresh
 * SQLite database and in two tests once per engine row. PermissionService and AuthService are used
 * through static functions, so the repository, the signed-in user and the cached answers are
 * shared state, and tests that depend on them build their own ServiceFixture first. The usual
 * order is to seed the default permissions, add a user, log in and then ask hasPermission. To show
 * where an answer came from, tests take the repository away, count SQL statements or make one
 * statement fail.
 */
#include "auth_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

using zt_auth::count;
using zt_auth::ServiceFixture;

namespace {

// Grants are keyed by row id, so tests look the id up by module and action instead of fixing a
// number. The id belongs to the current seeding only: a reset creates new rows, as the last test
// shows.
qint64 permissionIdOfPermissionService(Database &db, const QString &module, const QString &action)
{
    return db.scalar(QStringLiteral("SELECT id FROM permissions WHERE module = ? AND action = ?"), { module, action })
        .toLongLong();
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot whose name ends in _data supplies
// the rows for the slot it is named after, which then runs once per row.
class TstPermissionService : public zt::TestCase {
    Q_OBJECT

private slots:
    void catalogueIsComplete()
    {
        const Rows &catalogue = PermissionService::catalogue();
        QCOMPARE(catalogue.size(), 59);
        QSet<QString> pairs;
        QMap<QString, int> perCategory;
        // QMap returns its keys in ascending order, so this list must stay alphabetical. Comparing
        // the whole list rejects a missing key as well as an extra one.
        const QStringList keys { QStringLiteral("action"), QStringLiteral("category"), QStringLiteral("description"),
            QStringLiteral("display_name"), QStringLiteral("is_dangerous"), QStringLiteral("module") };
        for (const QVariantMap &e : catalogue) {
            QCOMPARE(e.keys(), keys);
            QVERIFY(!e.value(QStringLiteral("display_name")).toString().isEmpty());
            const int dangerous = e.value(QStringLiteral("is_dangerous")).toInt();
            QVERIFY(dangerous == 0 || dangerous == 1);
            // The set drops duplicates. Its size equals the catalogue size only if no module and
            // action pair occurs twice, even under different categories.
            pairs.insert(
                e.value(QStringLiteral("module")).toString() + u'.' + e.value(QStringLiteral("action")).toString());
            ++perCategory[e.value(QStringLiteral("category")).toString()];
        }
        QCOMPARE(pairs.size(), 59);
        // The counts add up to 59 (6+10+9+5+6+6+4+5+4+4). A new catalogue entry therefore means
        // changing its category here, both totals in this test, and the totals in the listing and
        // seeding tests.
        const QMap<QString, int> expected { { QStringLiteral("menu_access"), 6 }, { QStringLiteral("transaksi"), 10 },
            { QStringLiteral("master_data"), 9 }, { QStringLiteral("keuangan"), 5 }, { QStringLiteral("laporan"), 6 },
            { QStringLiteral("points_management"), 6 }, { QStringLiteral("settings"), 4 },
            { QStringLiteral("stok"), 5 }, { QStringLiteral("pembelian"), 4 }, { QStringLiteral("retur"), 4 } };
        QCOMPARE(perCategory, expected);

        const QStringList defaults = PermissionService::defaultCashierGrants();
        // The list comparison also fixes the order. These 11 grants are the number the listing and
        // seeding tests expect for the role zorvo.
        QCOMPARE(defaults,
            (QStringList { QStringLiteral("menu.view_home"), QStringLiteral("menu.view_penjualan"),
                QStringLiteral("penjualan.create"), QStringLiteral("penjualan.read"),
                QStringLiteral("penjualan.view_detail"), QStringLiteral("penjualan.print_receipt"),
                QStringLiteral("produk.read"), QStringLiteral("pelanggan.read"), QStringLiteral("poin.view_balance"),
                QStringLiteral("poin.view_history"), QStringLiteral("penjualan.reload") }));
        // A default grant that is missing from the catalogue would have no permission row to refer
        // to, so each one is looked up among the pairs.
        for (const QString &d : defaults)
            QVERIFY2(pairs.contains(d), qPrintable(d));
        // Pairs that screens check but the catalogue lacks stay for administrators only.
        QVERIFY(!pairs.contains(QStringLiteral("Pemasok.create")));
        QVERIFY(!pairs.contains(QStringLiteral("produk.import")));
    }

    void checkByRole_data()
    {
        QTest::addColumn<QString>("role"); // empty: nobody signed in
        QTest::addColumn<QString>("permission");
        QTest::addColumn<bool>("expected");
        // With nobody signed in, the check falls back to the cashier grants instead of refusing
        // everything: penjualan.create is among the 11 defaults and passes, laporan.view_omzet is
        // not and fails.
        QTest::newRow("nobody: cashier default") << ""
                                                 << "penjualan.create" << true;
        QTest::newRow("nobody: not a cashier grant") << ""
                                                     << "laporan.view_omzet" << false;
        QTest::newRow("cashier default") << "zorvo"
                                         << "menu.view_home" << true;
        QTest::newRow("cashier: dangerous") << "zorvo"
                                            << "penjualan.void" << false;
        QTest::newRow("cashier: outside catalogue") << "zorvo"
                                                    << "Pemasok.create" << false;
        QTest::newRow("cashier: product import") << "zorvo"
                                                 << "produk.import" << false;
        // The same pair is refused for zorvo above. An administrator's answer does not depend on
        // the pair being in the catalogue.
        QTest::newRow("admin: outside catalogue") << "admin"
                                                  << "Pemasok.create" << true;
        QTest::newRow("owner: product import") << "owner"
                                               << "produk.import" << true;
        QTest::newRow("owner: anything") << "owner"
                                         << "settings.restore" << true;
        // Role names are matched with case, so this user gets an ordinary lookup, which finds no
        // grant.
        QTest::newRow("capital Admin is no admin") << "Admin"
                                                   << "settings.restore" << false;
        // The pair is a cashier default, yet it is refused here: seeding grants only to zorvo, and
        // a signed-in user of another role does not inherit the cashier grants.
        QTest::newRow("other role") << "gudang"
                                    << "penjualan.create" << false;
    }
    void checkByRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, permission);
        ServiceFixture f(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        PermissionService::initializeDefaultPermissions();
        if (!role.isEmpty()) {
            f.addUser(QStringLiteral("u"), role);
            QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("u"), QStringLiteral("1234")));
        }
        // Splits at the first dot only: "penjualan.create" gives module "penjualan" and action
        // "create", and any later dot would stay in the action.
        QTEST(
            PermissionService::hasPermission(permission.section(u'.', 0, 0), permission.section(u'.', 1)), "expected");
    }

    void administratorsNeverAskTheStore()
    {
        ServiceFixture f(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        // The blanks around the role are deliberate. They must be ignored when deciding who is an
        // administrator, unlike the case of the letters.
        f.addUser(QStringLiteral("owner"), QStringLiteral(" owner "));
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("owner"), QStringLiteral("1234")));
        QVERIFY(AuthService::isAdmin());
        // The login needs the repository, so it is removed only afterwards. For other users a
        // check without a repository is refused, so a true answer here can come only from the
        // role.
        AuthService::setAuthRepo(nullptr);
        QVERIFY(PermissionService::hasPermission(QStringLiteral("settings"), QStringLiteral("backup")));
        QVERIFY(PermissionService::hasPermission(QStringLiteral("Pemasok"), QStringLiteral("delete")));
    }

    void answersAreCachedUntilCleared()
    {
        ServiceFixture f(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        PermissionService::initializeDefaultPermissions();
        f.addUser(QStringLiteral("kasir"));
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));

        QVERIFY(PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("create")));
        QVERIFY(!PermissionService::hasPermission(QStringLiteral("laporan"), QStringLiteral("view_omzet")));
        // Both a granted and a refused answer have been asked once by now. Repeating them must
        // leave the statement count unchanged, which proves that refusals are cached too.
        const qint64 statements = f.db->statementCount();
        QVERIFY(PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("create")));
        QVERIFY(!PermissionService::hasPermission(QStringLiteral("laporan"), QStringLiteral("view_omzet")));
        QCOMPARE(f.db->statementCount(), statements);

        // A grant changed behind the service's back shows only after a clear.
        const qint64 omzet
            = permissionIdOfPermissionService(*f.db, QStringLiteral("laporan"), QStringLiteral("view_omzet"));
        // Writing through the repository bypasses the service, which therefore keeps its old
        // refusal until clearCache is called.
        f.repo->bulkUpdateRolePermissions(QStringLiteral("zorvo"), { { omzet, true } });
        QVERIFY(!PermissionService::hasPermission(QStringLiteral("laporan"), QStringLiteral("view_omzet")));
        PermissionService::clearCache();
        QVERIFY(PermissionService::hasPermission(QStringLiteral("laporan"), QStringLiteral("view_omzet")));
    }

    void failedCheckIsNotCached()
    {
        ServiceFixture f(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        PermissionService::initializeDefaultPermissions();
        AuthService::setAuthRepo(nullptr);
        // Without a repository the check answers false instead of throwing. Had that false been
        // cached, the same question would still be refused once the repository is back.
        QVERIFY(!PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("create")));
        AuthService::setAuthRepo(f.repo);
        QVERIFY(PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("create")));

        // The cache is emptied first so that the next check has to query the database and meets
        // the forced failure. The failure is used up by that check, and the identical one after it
        // succeeds.
        PermissionService::clearCache();
        f.db->failStatementForTests(1);
        QVERIFY(!PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("read")));
        QVERIFY(PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("read")));
    }

    void changeNotificationArrivesAfterTheStep()
    {
        ServiceFixture f(nullptr, QStringLiteral("sqlite"));
        QSignalSpy changed(PermissionService::onPermissionChanged(), &PermissionService::permissionChanged);
        PermissionService::clearCache();
        PermissionService::clearCache();
        // Nothing may be delivered while the caller is still running. QTRY_COMPARE then runs the
        // event loop, and both notifications arrive: two clears are not merged into one.
        QCOMPARE(changed.count(), 0);
        QTRY_COMPARE(changed.count(), 2);
    }

    void grantChangesOfTheSignedInRole_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void grantChangesOfTheSignedInRole()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ServiceFixture f(std::move(db), engine);
        PermissionService::initializeDefaultPermissions();
        const qint64 kasir = f.addUser(QStringLiteral("kasir"));
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
        QVERIFY(PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("read")));

        const qint64 read = permissionIdOfPermissionService(*f.db, QStringLiteral("penjualan"), QStringLiteral("read"));
        const qint64 omzet
            = permissionIdOfPermissionService(*f.db, QStringLiteral("laporan"), QStringLiteral("view_omzet"));
        // Notifications are delivered late, so those caused by the setup must be out of the way
        // before the spy attaches, or they would add to the single one expected below.
        ServiceFixture::settle();
        QSignalSpy changed(PermissionService::onPermissionChanged(), &PermissionService::permissionChanged);
        PermissionService::bulkUpdateRolePermissions(QStringLiteral("zorvo"), { { read, false }, { omzet, true } });
        // No clearCache call is needed here. Changing the signed-in user's own role through the
        // service drops the cached answers, so the earlier true for penjualan.read turns false at
        // once.
        QVERIFY(!PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("read")));
        QVERIFY(PermissionService::hasPermission(QStringLiteral("laporan"), QStringLiteral("view_omzet")));
        QTRY_COMPARE(changed.count(), 1);

        const Row log = *f.db->queryOne(QStringLiteral("SELECT * FROM user_activities WHERE action_type = ?"),
            { QStringLiteral("bulk_update_role_permissions") });
        // The number in the text is the count of entries passed in, one revoked and one granted,
        // and the entry is recorded under the signed-in user.
        QCOMPARE(log.value(QStringLiteral("description")).toString(),
            QStringLiteral("Updated 2 permissions for role zorvo"));
        QCOMPARE(log.value(QStringLiteral("module")).toString(), QStringLiteral("user_management"));
        QCOMPARE(log.value(QStringLiteral("user_id")).toLongLong(), kasir);

        // Another role's change keeps the cache.
        const qint64 statements = f.db->statementCount();
        PermissionService::bulkUpdateRolePermissions(QStringLiteral("gudang"), { { read, true } });
        // Taken after the write, so that only the check that follows is measured. The last
        // comparison confirms that the write itself did raise the counter.
        const qint64 afterWrite = f.db->statementCount();
        QVERIFY(!PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("read")));
        QCOMPARE(f.db->statementCount(), afterWrite);
        QVERIFY(afterWrite > statements);

        // A failed save reaches the caller and logs nothing.
        const qint64 logs = count(*f.db, QStringLiteral("SELECT COUNT(*) FROM user_activities"));
        // Unlike a failed check, which is absorbed and answers false, a failed save must throw so
        // that the caller knows the grants were not stored.
        f.db->failStatementForTests(1);
        QVERIFY_THROWS_EXCEPTION(
            DbError, PermissionService::bulkUpdateRolePermissions(QStringLiteral("zorvo"), { { read, true } }));
        // Switches the forced failure off again before the counting query runs.
        f.db->failStatementForTests(0);
        QCOMPARE(count(*f.db, QStringLiteral("SELECT COUNT(*) FROM user_activities")), logs);
    }

    void roleListing_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void roleListing()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ServiceFixture f(std::move(db), engine);
        PermissionService::initializeDefaultPermissions();
        const QList<PermissionItem> items = PermissionService::getRolePermissions(QStringLiteral("zorvo"));
        QCOMPARE(items.size(), 59);
        int granted = 0;
        for (const PermissionItem &p : items) {
            granted += p.isGranted ? 1 : 0;
            QVERIFY(!p.isCustom);
            QVERIFY(p.description.has_value());
            if (p.module == QLatin1String("penjualan") && p.action == QLatin1String("void")) {
                QVERIFY(p.isDangerous);
                QCOMPARE(p.displayName, QStringLiteral("Void/Batalkan Transaksi"));
                QCOMPARE(p.category, QStringLiteral("transaksi"));
            }
        }
        // The listing returns the whole catalogue for a role, with ungranted entries included and
        // marked. After seeding, exactly the 11 default grants are set.
        QCOMPARE(granted, 11);
        QCOMPARE(items.first().withGranted(!items.first().isGranted).isGranted, !items.first().isGranted);

        AuthService::setAuthRepo(nullptr);
        // Without a repository the listing is empty and nothing is thrown, so a caller cannot tell
        // this case from a role without entries.
        QVERIFY(PermissionService::getRolePermissions(QStringLiteral("zorvo")).isEmpty());
    }

    void itemFromServerStyleRow()
    {
        // Numbers and flags may arrive as text: "12" must become 12, "1" true and "0" false, while
        // is_custom comes as a real integer. A null description becomes an absent value, not an
        // empty string.
        const PermissionItem p = PermissionItem::fromMap({ { QStringLiteral("id"), QStringLiteral("12") },
            { QStringLiteral("module"), QStringLiteral("penjualan") },
            { QStringLiteral("action"), QStringLiteral("void") },
            { QStringLiteral("display_name"), QStringLiteral("Void") }, { QStringLiteral("description"), QVariant() },
            { QStringLiteral("category"), QStringLiteral("transaksi") },
            { QStringLiteral("is_dangerous"), QStringLiteral("1") },
            { QStringLiteral("is_granted"), QStringLiteral("0") }, { QStringLiteral("is_custom"), qint64(1) } });
        QCOMPARE(p.id, 12);
        QVERIFY(p.isDangerous);
        QVERIFY(!p.isGranted);
        QVERIFY(p.isCustom);
        QVERIFY(!p.description);
        // An id that is not a number is rejected with an exception instead of quietly turning into
        // 0.
        QVERIFY_THROWS_EXCEPTION(DbError, PermissionItem::fromMap({ { QStringLiteral("id"), QStringLiteral("x") } }));
    }

    void seedingAndResetThroughTheService()
    {
        ServiceFixture f(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        // Before the repository is set, seeding is absorbed and a reset fails.
        AuthService::setAuthRepo(nullptr);
        PermissionService::initializeDefaultPermissions();
        QVERIFY_THROWS_EXCEPTION(DbError, PermissionService::resetAllPermissions());

        AuthService::setAuthRepo(f.repo);
        PermissionService::initializeDefaultPermissions();
        // Seeding twice must add nothing: the counts stay at 59 permissions and 11 grants.
        PermissionService::initializeDefaultPermissions();
        QCOMPARE(count(*f.db, QStringLiteral("SELECT COUNT(*) FROM permissions")), 59);
        QCOMPARE(count(*f.db, QStringLiteral("SELECT COUNT(*) FROM role_permissions")), 11);

        f.addUser(QStringLiteral("kasir"));
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
        const qint64 home = permissionIdOfPermissionService(*f.db, QStringLiteral("menu"), QStringLiteral("view_home"));
        PermissionService::bulkUpdateRolePermissions(QStringLiteral("zorvo"), { { home, false } });
        // Seeding again must not bring back a default grant that was revoked, or each start would
        // undo the administrator's changes.
        PermissionService::initializeDefaultPermissions(); // a restart
        QVERIFY(!PermissionService::hasPermission(QStringLiteral("menu"), QStringLiteral("view_home")));

        PermissionService::resetAllPermissions();
        QVERIFY(PermissionService::hasPermission(QStringLiteral("menu"), QStringLiteral("view_home")));
        // A reset restores the defaults by creating the permission rows anew, with different ids.
        // Ids read before a reset must be looked up again.
        QVERIFY(permissionIdOfPermissionService(*f.db, QStringLiteral("menu"), QStringLiteral("view_home")) != home);
    }
};

// Q_OBJECT is used in a source file, so the generated moc code has to be included below, after the
// class definition it refers to.
ZORVO_TEST(TstPermissionService)
#include "tst_permission_service.moc"
