/*
 * Checks the repository that stores users, sessions and permission grants, running most tests once
 * for SQLite and once for MySQL. A data slot supplies the engine name, and the test opens a
 * database for it, puts a repository on top with repositoryFor and works through both. Results are
 * read back through the repository and also by plain SQL on the same handle, so a write and a read
 * that are wrong in the same way do not cancel out. Permission tests call seed first, because they
 * look up ids that exist only after it. Failed writes are forced with failStatementForTests and
 * must leave the tables unchanged.
 */
#include "auth_fixture.h"
#include "database/sqlite_database.h"
#include "models/user.h"
#include "services/permission_service.h"
#include "test_case.h"
#include "test_registry.h"

#include <QTest>

using zt_auth::count;
using zt_auth::insertRawUser;
using zt_auth::repositoryFor;
using zt_auth::userValues;

namespace {

// The role that receives the default cashier grants on seeding. The tests use it wherever an
// ordinary user without administrator rights is needed.
const QString kZorvo = QStringLiteral("zorvo");

// Ids are looked up by module and action because they are not stable: resetAllPermissions gives
// the entries new ones. A null or invalid result converts to 0, so callers that need the entry to
// exist check for a value above 0.
qint64 permissionIdOf(Database &db, const QString &module, const QString &action)
{
    return db.scalar(QStringLiteral("SELECT id FROM permissions WHERE module = ? AND action = ?"), { module, action })
        .toLongLong();
}

// Reduces the listing of a role to the granted "module.action" names. The filter matters because
// getRolePermissions also returns catalogue entries the role does not have: a cashier gets 59 rows
// but far fewer grants.
QStringList grantedPairs(SqlAuthRepository &repo, const QString &role)
{
    QStringList pairs;
    for (const Row &r : repo.getRolePermissions(role)) {
        // The number is compared, not the variant, so the engines may deliver the flag in
        // different types. A null flag converts to 0 and counts as not granted.
        if (r.value(QStringLiteral("is_granted")).toLongLong() == 1)
            pairs.append(
                r.value(QStringLiteral("module")).toString() + u'.' + r.value(QStringLiteral("action")).toString());
    }
    // The repository orders by category, module and id, which is not the order of the names.
    // Sorting here and in sortedDefaults lets two lists be compared as a whole.
    pairs.sort();
    return pairs;
}

// The expected side for grantedPairs, sorted the same way. It is taken from the service at run
// time, so a changed default needs no second list here.
QStringList sortedDefaults()
{
    QStringList d = PermissionService::defaultCashierGrants();
    d.sort();
    return d;
}

// Seeds with the full catalogue and the default grants. Tests call it a second time on the same
// database to show that repeated seeding leaves stored decisions alone.
void seed(SqlAuthRepository &repo)
{
    repo.initializeDefaultPermissions(PermissionService::catalogue(), PermissionService::defaultCashierGrants());
}

// Rows of a table in a comparable text form, to show that a failed write
// left everything as it was.
QString snapshot(Database &db, const QString &table)
{
    // The table name is joined into the statement because a placeholder can stand for a value but
    // not for a name; callers pass fixed names. Ordering by id makes two snapshots comparable line
    // by line.
    QStringList lines;
    for (const Row &r : db.query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY id"))) {
        QStringList cells;
        for (auto it = r.cbegin(); it != r.cend(); ++it)
            cells.append(it.key() + u'=' + it.value().toString());
        lines.append(cells.join(u','));
    }
    return lines.join(u'\n');
}

} // namespace

// Qt Test runs a slot ending in _data first and then the slot of the same name once for each row
// it added. The tests compare absolute row counts and ids, so they depend on starting with an
// empty database.
class TstAuthRepository : public zt::TestCase {
    Q_OBJECT

private slots:
    void usersAreStoredAndFound_data()
    {
        // Columns have to be declared before rows are added, so this order is fixed in the data
        // slots.
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Takes one user through insert, look-up, partial update and sign-in time, then tries three
    // writes that must be refused.
    void usersAreStoredAndFound()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repositoryFor(engine, *db);

        // Both PINs are handed over in clear. The repository has to hash on insert, which the
        // checks on the returned row confirm: the PIN has the hashed form, and the master PIN
        // verifies against its stored text.
        QVariantMap values = userValues(QStringLiteral("owner"), QStringLiteral("owner"), QStringLiteral("1234"));
        values.insert(QStringLiteral("master_pin"), QStringLiteral("999999"));
        const qint64 id = repo->insertUser(values);
        QVERIFY(id > 0);
        const auto byName = repo->getUserByUsername(QStringLiteral("owner"));
        QVERIFY(byName);
        QCOMPARE(User::asInt(byName->value(QStringLiteral("id")), QStringLiteral("id")), id);
        QVERIFY(User::isHashed(byName->value(QStringLiteral("pin")).toString()));
        QVERIFY(User::checkPin(QStringLiteral("999999"), byName->value(QStringLiteral("master_pin")).toString()));
        // The role here is "owner", not "admin": both count as administrator.
        QVERIFY(User::fromMap(*byName).isAdmin());
        QVERIFY(repo->getUserById(id));
        // With a single user in the table, an id 50 higher belongs to nobody and must give an
        // empty result, not an exception.
        QVERIFY(!repo->getUserById(id + 50));
        // User names are case-sensitive on both engines. MySQL's default collations ignore case
        // while SQLite's default comparison does not, so this would be the first check to split
        // the engines.
        QVERIFY(!repo->getUserByUsername(QStringLiteral("Owner")));

        // An update touches just the columns named in the map. The new PIN is again passed in
        // clear and has to be stored so that checkPin accepts it.
        repo->updateUser(id,
            { { QStringLiteral("pin"), QStringLiteral("4321") }, { QStringLiteral("phone"), QStringLiteral("0812") } });
        const Row updated = *repo->getUserById(id);
        QVERIFY(User::checkPin(QStringLiteral("4321"), updated.value(QStringLiteral("pin")).toString()));
        // The stored text itself is compared. Hashing the already hashed master PIN once more
        // during an unrelated update would change it and lock its holder out.
        QCOMPARE(updated.value(QStringLiteral("master_pin")).toString(),
            byName->value(QStringLiteral("master_pin")).toString());

        repo->updateLastLogin(id);
        QVERIFY(User::fromMap(*repo->getUserById(id)).lastLogin.has_value());

        // A user name can be taken once; the second "owner" fails although role and PIN differ.
        QVERIFY_THROWS_EXCEPTION(
            DbError, repo->insertUser(userValues(QStringLiteral("owner"), kZorvo, QStringLiteral("1"))));
        // Map keys become column names, which cannot be bound as parameters the way values can. A
        // key that is not a column of the table, here one carrying SQL text, must therefore end in
        // DbError, on insert as well as on update.
        QVariantMap hostile = userValues(QStringLiteral("kasir"), kZorvo, QStringLiteral("1"));
        hostile.insert(QStringLiteral("role = 'admin' --"), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, repo->insertUser(hostile));
        QVERIFY_THROWS_EXCEPTION(DbError, repo->updateUser(id, { { QStringLiteral("is_admin"), 1 } }));
        // One row means that neither the second owner nor the refused cashier was stored.
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM users")), 1);
    }

    void userByPin_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Four users cover the cases: a and b share 1111, c has 2222 but is deactivated, and d has
    // 3333 stored in clear, bypassing the repository's hashing.
    void userByPin()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repositoryFor(engine, *db);
        const qint64 first = repo->insertUser(userValues(QStringLiteral("a"), kZorvo, QStringLiteral("1111")));
        repo->insertUser(userValues(QStringLiteral("b"), kZorvo, QStringLiteral("1111")));
        repo->insertUser(userValues(QStringLiteral("c"), kZorvo, QStringLiteral("2222"), 0));
        const qint64 legacy = insertRawUser(*db, QStringLiteral("d"), kZorvo, QStringLiteral("3333"));

        // PINs are not unique. When active users share one, the user inserted first is returned,
        // so the answer does not vary between calls.
        const auto shared = repo->getUserByPin(QStringLiteral("1111"));
        QVERIFY(shared);
        QCOMPARE(User::asInt(shared->value(QStringLiteral("id")), QStringLiteral("id")), first);
        QVERIFY(!repo->getUserByPin(QStringLiteral("2222"))); // only a deactivated user has it
        QVERIFY(!repo->getUserByPin(QStringLiteral("9999")));
        // An empty entry must find nobody instead of matching a user by accident.
        QVERIFY(!repo->getUserByPin(QString()));

        // A look-up that matches a PIN in clear also upgrades it. The returned row must already
        // carry the new hash, equal to what is now in the table, so that the caller does not go on
        // with the old text.
        const auto found = repo->getUserByPin(QStringLiteral("3333"));
        QVERIFY(found);
        const QString rewritten = found->value(QStringLiteral("pin")).toString();
        QVERIFY(User::isHashed(rewritten));
        QCOMPARE(repo->getUserById(legacy)->value(QStringLiteral("pin")).toString(), rewritten);
        // The same PIN has to keep working now that the match runs against the hash.
        QVERIFY(repo->getUserByPin(QStringLiteral("3333")));
    }

    // Files of early versions marked users by a status text only.
    void activeUsersOfAnEarlyFile()
    {
        // The table is built by hand on a bare file, because what matters is the missing is_active
        // column. getActiveUsers has to decide by the status text there: "aktif" is returned,
        // "nonaktif" is not.
        auto db = SqliteDatabase::open(home().path() + QStringLiteral("/lama.db"));
        db->exec(QStringLiteral("CREATE TABLE users (id INTEGER PRIMARY KEY, username TEXT, full_name TEXT, pin TEXT, "
                                "role TEXT, status TEXT, created_at TEXT)"));
        db->exec(QStringLiteral(
            "INSERT INTO users (username, full_name, pin, role, status, created_at) VALUES "
            "('a', 'A', '1', 'admin', 'aktif', '2020-01-01'), ('b', 'B', '2', 'zorvo', 'nonaktif', '2020-01-01')"));
        // The source lambda refers to the local handle, so the handle has to be declared first and
        // outlive the repository.
        SqliteAuthRepository repo([&db]() -> Database & { return *db; });
        const Rows users = repo.getActiveUsers();
        QCOMPARE(users.size(), 1);
        QCOMPARE(users.first().value(QStringLiteral("username")).toString(), QStringLiteral("a"));
    }

    void anyAdministrator_data()
    {
        zt::addEngineColumn();
        QTest::addColumn<QStringList>("roles"); // "role" or "role:0" for a deactivated one
        QTest::addColumn<bool>("expected");
        // Each case lists the roles to create, in order. Six cases on two engines make twelve
        // rows, named for instance "owner mysql".
        const QList<std::tuple<const char *, QStringList, bool>> cases {
            { "empty", {}, false },
            { "only cashiers", { QStringLiteral("zorvo"), QStringLiteral("zorvo") }, false },
            // Nobody can sign in as a deactivated administrator: the set-up is due again.
            { "deactivated admin", { QStringLiteral("admin:0"), QStringLiteral("zorvo") }, false },
            { "deactivated and active owner", { QStringLiteral("admin:0"), QStringLiteral("owner") }, true },
            { "owner", { QStringLiteral("owner") }, true },
            { "other role", { QStringLiteral("gudang") }, false },
        };
        for (const auto &[name, roles, expected] : cases) {
            for (const char *engine : { "sqlite", "mysql" })
                QTest::addRow("%s %s", name, engine) << QString::fromLatin1(engine) << roles << expected;
        }
    }
    // Creates the listed users and asks once whether the program already has somebody who can
    // administer it.
    void anyAdministrator()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, roles);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repositoryFor(engine, *db);
        int n = 0;
        for (const QString &r : roles) {
            // "admin:0" splits into the role admin and the active flag 0, while "owner" has one
            // part and is created active. The running number gives distinct names, since a
            // repeated one would be refused.
            const QStringList parts = r.split(u':');
            repo->insertUser(userValues(QStringLiteral("u%1").arg(++n), parts.at(0), QStringLiteral("1234"),
                parts.size() > 1 ? parts.at(1).toInt() : 1));
        }
        // Despite its name, hasAnyUser is true only with an active administrator or owner. Two
        // cashiers give false, and so does a role such as "gudang".
        QTEST(repo->hasAnyUser(), "expected");
    }

    void sessions_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Opens two sessions for one user and ends them newest first, while a second user without a
    // session shows that look-ups stay separate.
    void sessions()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repositoryFor(engine, *db);
        const qint64 user = repo->insertUser(userValues(QStringLiteral("kasir"), kZorvo, QStringLiteral("1234")));
        const qint64 other = repo->insertUser(userValues(QStringLiteral("kasir2"), kZorvo, QStringLiteral("1234")));
        QVERIFY(!repo->getActiveSession(user));

        // Start time and active flag are left out on purpose of the test: the repository has to
        // fill them in, as the checks on the stored row show.
        const QVariantMap values { { QStringLiteral("user_id"), user },
            { QStringLiteral("session_token"), QStringLiteral("a").repeated(64) },
            { QStringLiteral("device_info"), QStringLiteral("Desktop") } };
        const qint64 s1 = repo->createSession(values);
        QVERIFY(!values.contains(QStringLiteral("login_time"))); // the caller's map is not changed
        QVariantMap second = values;
        second.insert(QStringLiteral("session_token"), QStringLiteral("b").repeated(64));
        const qint64 s2 = repo->createSession(second);
        QVERIFY(s2 > s1);

        // Opening a session does not end an earlier one. With s1 and s2 both open, the newer s2 is
        // the active one.
        const auto active = repo->getActiveSession(user);
        QVERIFY(active);
        QCOMPARE(User::asInt(active->value(QStringLiteral("id")), QStringLiteral("id")), s2);
        QCOMPARE(User::asInt(active->value(QStringLiteral("is_active")), QStringLiteral("is_active")), 1);
        QVERIFY(IsoDate::parse(active->value(QStringLiteral("login_time")).toString()).isValid());
        // An open session has no end time; endSession sets it together with is_active 0.
        QVERIFY(active->value(QStringLiteral("logout_time")).isNull());
        QVERIFY(!repo->getActiveSession(other));

        // Ending keeps the row as history, so it is read by plain SQL: getActiveSession no longer
        // returns it.
        repo->endSession(s2);
        const Row ended = *db->queryOne(QStringLiteral("SELECT * FROM user_sessions WHERE id = ?"), { s2 });
        QCOMPARE(ended.value(QStringLiteral("is_active")).toLongLong(), 0);
        QVERIFY(IsoDate::parse(ended.value(QStringLiteral("logout_time")).toString()).isValid());
        // With s2 ended, the older s1 becomes the active session again. After both have ended
        // there is none.
        QCOMPARE(User::asInt(repo->getActiveSession(user)->value(QStringLiteral("id")), QStringLiteral("id")), s1);
        repo->endSession(s1);
        QVERIFY(!repo->getActiveSession(user));
    }

    void seedingAddsCatalogueAndDefaults_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Seeds an empty database, checks contents, numbering and order, then seeds again and expects
    // no difference.
    void seedingAddsCatalogueAndDefaults()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repositoryFor(engine, *db);
        seed(*repo);

        // The catalogue has 59 entries. The number also appears in other tests of this class,
        // which have to change with it when an entry is added or removed.
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM permissions")), 59);
        const Rows cashier = repo->getRolePermissions(kZorvo);
        // The listing covers the whole catalogue, including entries the role lacks, so its length
        // equals the number of permissions.
        QCOMPARE(cashier.size(), 59);
        QCOMPARE(grantedPairs(*repo, kZorvo), sortedDefaults());
        // A fresh database numbers the catalogue in its order.
        QCOMPARE(permissionIdOf(*db, QStringLiteral("menu"), QStringLiteral("view_home")), 1);
        QCOMPARE(permissionIdOf(*db, QStringLiteral("retur"), QStringLiteral("view_beli")), 59);
        // Ordered by category, then module, then id.
        for (int i = 1; i < cashier.size(); ++i) {
            // Neighbours are compared strictly: equal category and module leave the decision to
            // the id, and an entry listed twice would fail as well.
            const Row &a = cashier.at(i - 1);
            const Row &b = cashier.at(i);
            const QString ka
                = a.value(QStringLiteral("category")).toString() + u'|' + a.value(QStringLiteral("module")).toString();
            const QString kb
                = b.value(QStringLiteral("category")).toString() + u'|' + b.value(QStringLiteral("module")).toString();
            QVERIFY(ka < kb
                || (ka == kb
                    && a.value(QStringLiteral("id")).toLongLong() < b.value(QStringLiteral("id")).toLongLong()));
        }
        // The server also stores the administrator's grants; the file does not.
        const int adminGranted = int(grantedPairs(*repo, QStringLiteral("admin")).size());
        QCOMPARE(adminGranted, engine == QLatin1String("mysql") ? 59 : 0);

        // Whole table contents are compared, ids included, so rows that were deleted and added
        // again would show up even with equal counts.
        const QString before
            = snapshot(*db, QStringLiteral("role_permissions")) + snapshot(*db, QStringLiteral("permissions"));
        seed(*repo);
        QCOMPARE(
            snapshot(*db, QStringLiteral("role_permissions")) + snapshot(*db, QStringLiteral("permissions")), before);
    }

    // What an owner refused stays refused at every start, on both engines.
    void seedingNeverRegrants_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // A refusal is kept as a row with is_granted 0. Seeding must treat that row as a decision
    // already made and not as a missing grant.
    void seedingNeverRegrants()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repositoryFor(engine, *db);
        seed(*repo);
        const qint64 create = permissionIdOf(*db, QStringLiteral("penjualan"), QStringLiteral("create"));
        const qint64 omzet = permissionIdOf(*db, QStringLiteral("laporan"), QStringLiteral("view_omzet"));
        repo->bulkUpdateRolePermissions(kZorvo, { { create, false } });
        // MySQL is the telling engine for this one, because seeding stores administrator grants
        // there. On SQLite the administrator has no granted rows to begin with.
        repo->bulkUpdateRolePermissions(QStringLiteral("admin"), { { omzet, false } });
        seed(*repo);
        // Without a user id the answer rests on the role's stored grant, so this reads exactly
        // what was refused above.
        QVERIFY(!repo->hasPermission(std::nullopt, kZorvo, QStringLiteral("penjualan"), QStringLiteral("create")));
        QVERIFY(!grantedPairs(*repo, kZorvo).contains(QStringLiteral("penjualan.create")));
        QVERIFY(!grantedPairs(*repo, QStringLiteral("admin")).contains(QStringLiteral("laporan.view_omzet")));
        // The pair still has its single row: seeding neither added a granted one beside it nor
        // removed it.
        QCOMPARE(
            count(*db, QStringLiteral("SELECT COUNT(*) FROM role_permissions WHERE role = ? AND permission_id = ?"),
                { kZorvo, create }),
            1);
    }

    void seedingKeepsStoredEntriesAndAddsNewOnes_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Imitates an upgrade: the first seeding uses a catalogue that is one entry shorter and has a
    // different description, the second uses the current one.
    void seedingKeepsStoredEntriesAndAddsNewOnes()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repositoryFor(engine, *db);
        Rows older = PermissionService::catalogue();
        const QVariantMap last = older.takeLast(); // retur.view_beli came later
        older[0].insert(QStringLiteral("description"), QStringLiteral("Teks lama"));
        // Two of the default grants match no entry: "tidak.ada" is a well-formed but unknown pair,
        // and "rusak" has no dot at all. Seeding must pass over both without failing.
        repo->initializeDefaultPermissions(older,
            PermissionService::defaultCashierGrants()
                + QStringList { QStringLiteral("tidak.ada"), QStringLiteral("rusak") });
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM permissions")), 58);
        // The refusal is made between the two seedings, so the second one meets a cashier whose
        // grants were already edited.
        const qint64 read = permissionIdOf(*db, QStringLiteral("penjualan"), QStringLiteral("read"));
        repo->bulkUpdateRolePermissions(kZorvo, { { read, false } });

        seed(*repo);
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM permissions")), 59);
        // The missing entry was added, raising the count from 58 to 59.
        QVERIFY(permissionIdOf(*db, last.value(QStringLiteral("module")).toString(),
                    last.value(QStringLiteral("action")).toString())
            > 0);
        // The text already stored wins over the one in the catalogue; seeding adds entries but
        // does not rewrite them.
        QCOMPARE(db->scalar(QStringLiteral(
                                "SELECT description FROM permissions WHERE module = 'menu' AND action = 'view_home'"))
                     .toString(),
            QStringLiteral("Teks lama"));
        QVERIFY(!repo->hasPermission(std::nullopt, kZorvo, QStringLiteral("penjualan"), QStringLiteral("read")));
        // The refused penjualan.read is not among these, and the two unknown names contributed
        // nothing.
        QCOMPARE(grantedPairs(*repo, kZorvo).size(), 10);
    }

    void seedingFailureLeavesTablesAsTheyWere_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Seeding has to be all or nothing. A half-filled catalogue would look like a decision of the
    // owner to the next start.
    void seedingFailureLeavesTablesAsTheyWere()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repositoryFor(engine, *db);
        // The fortieth statement from here fails. Whatever the earlier ones wrote has to be rolled
        // back, which the two zero counts confirm.
        db->failStatementForTests(40);
        QVERIFY_THROWS_EXCEPTION(DbError, seed(*repo));
        // Zero switches the forced failure off before the same handle is used for the counts.
        db->failStatementForTests(0);
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM permissions")), 0);
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM role_permissions")), 0);
        // The failed attempt must not block a later one: seeding again on the same handle gives
        // the complete defaults.
        seed(*repo);
        QCOMPARE(grantedPairs(*repo, kZorvo), sortedDefaults());
    }

    void permissionCheck_data()
    {
        zt::addEngineColumn();
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("withUser");
        QTest::addColumn<QString>("permission");
        QTest::addColumn<QVariant>("override"); // null: none
        QTest::addColumn<bool>("expected");
        // The override is a QVariant so that a row can hold no value, a number or the text "1".
        struct Case {
            const char *name;
            const char *role;
            bool withUser;
            const char *permission;
            QVariant override;
            bool expected;
        };
        // The order of precedence shows in the rows: a user's own entry beats the role's grant in
        // both directions, the role decides when there is no entry, and admin passes even for a
        // pair outside the catalogue. In the two rows without a user id an override is stored but
        // must have no effect.
        const QList<Case> cases {
            { "cashier default", "zorvo", true, "penjualan.create", {}, true },
            { "override refuses a role grant", "zorvo", true, "penjualan.create", 0, false },
            { "override grants what the role lacks", "zorvo", true, "laporan.view_omzet", 1, true },
            { "override of 1 as text", "zorvo", true, "laporan.view_omzet", QStringLiteral("1"), true },
            { "role lacks it", "zorvo", true, "laporan.view_omzet", {}, false },
            { "no user id: role alone", "zorvo", false, "penjualan.create", 0, true },
            { "no user id: no role grant", "zorvo", false, "laporan.view_omzet", 1, false },
            { "not in the catalogue", "zorvo", true, "Pemasok.create", {}, false },
            { "admin passes outside the catalogue", "admin", true, "produk.import", {}, true },
            { "other role without grants", "gudang", true, "penjualan.create", {}, false },
        };
        // Ten cases on two engines give twenty rows.
        for (const Case &c : cases) {
            for (const char *engine : { "sqlite", "mysql" })
                QTest::addRow("%s %s", c.name, engine)
                    << QString::fromLatin1(engine) << QString::fromLatin1(c.role) << c.withUser
                    << QString::fromLatin1(c.permission) << c.override << c.expected;
        }
    }
    void permissionCheck()
    {
        QFETCH(QString, engine);
        QFETCH(QString, role);
        QFETCH(bool, withUser);
        QFETCH(QString, permission);
        QFETCH(QVariant, override);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repositoryFor(engine, *db);
        seed(*repo);
        const qint64 user = repo->insertUser(userValues(QStringLiteral("kasir"), role, QStringLiteral("1234")));
        // "penjualan.create" becomes module "penjualan" and action "create". The second call takes
        // everything after the first dot.
        const QString module = permission.section(u'.', 0, 0);
        const QString action = permission.section(u'.', 1);
        // An empty variant means no entry is written, whereas 0 is a real value and stores a
        // refusal. The entry needs an existing permission id, so the cases with an override name
        // pairs from the catalogue.
        if (!override.isNull()) {
            db->insert(QStringLiteral("user_permissions"),
                { { QStringLiteral("user_id"), user },
                    { QStringLiteral("permission_id"), permissionIdOf(*db, module, action) },
                    { QStringLiteral("is_granted"), override } });
        }
        // The user exists in every case; leaving out the id is what makes the repository ignore
        // the stored override.
        QTEST(repo->hasPermission(withUser ? std::optional<qint64>(user) : std::nullopt, role, module, action),
            "expected");
    }

    void grantWrites_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Follows one role and permission pair through repeated saving, duplicate rows and a failing
    // write.
    void grantWrites()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repositoryFor(engine, *db);
        seed(*repo);
        const qint64 omzet = permissionIdOf(*db, QStringLiteral("laporan"), QStringLiteral("view_omzet"));
        const qint64 laba = permissionIdOf(*db, QStringLiteral("laporan"), QStringLiteral("view_laba_rugi"));
        // Counts the rows of a pair whatever they grant, so duplicates are seen even when they are
        // refused.
        const QString pairCount
            = QStringLiteral("SELECT COUNT(*) FROM role_permissions WHERE role = ? AND permission_id = ?");

        // Saving the same grant twice leaves one row for the pair.
        repo->bulkUpdateRolePermissions(kZorvo, { { omzet, true }, { laba, true } });
        repo->bulkUpdateRolePermissions(kZorvo, { { omzet, true } });
        QCOMPARE(count(*db, pairCount, { kZorvo, omzet }), 1);
        QVERIFY(repo->hasPermission(std::nullopt, kZorvo, QStringLiteral("laporan"), QStringLiteral("view_omzet")));

        // An earlier version may have left several rows for one pair: all are set.
        db->insert(QStringLiteral("role_permissions"),
            { { QStringLiteral("role"), kZorvo }, { QStringLiteral("permission_id"), omzet },
                { QStringLiteral("is_granted"), 1 } });
        repo->bulkUpdateRolePermissions(kZorvo, { { omzet, false } });
        // Both rows are updated in place, not merged: two remain and neither of them grants.
        QCOMPARE(count(*db, pairCount, { kZorvo, omzet }), 2);
        QCOMPARE(count(*db,
                     QStringLiteral("SELECT COUNT(*) FROM role_permissions WHERE role = ? AND permission_id = ? "
                                    "AND is_granted = 1"),
                     { kZorvo, omzet }),
            0);
        // The pair with two rows must still appear once in the listing, giving 59 entries and not
        // 60.
        const Rows listed = repo->getRolePermissions(kZorvo);
        QCOMPARE(listed.size(), 59);

        // A failing write keeps every grant of the set as it was.
        const QString before = snapshot(*db, QStringLiteral("role_permissions"));
        // The set changes two grants, so a failure at the fourth statement must also undo whatever
        // was written before it.
        db->failStatementForTests(4);
        QVERIFY_THROWS_EXCEPTION(
            DbError, repo->bulkUpdateRolePermissions(kZorvo, { { omzet, true }, { laba, false } }));
        db->failStatementForTests(0);
        QCOMPARE(snapshot(*db, QStringLiteral("role_permissions")), before);
    }

    // Covers writing a single grant on MySQL, with the repository built directly as
    // MysqlAuthRepository.
    void mysqlWritesOneGrant()
    {
        auto db = ZT_OPEN_ENGINE(QStringLiteral("mysql"));
        MysqlAuthRepository repo([&db]() -> Database & { return *db; });
        seed(repo);
        const qint64 id = permissionIdOf(*db, QStringLiteral("settings"), QStringLiteral("backup"));
        repo.updateRolePermission(QStringLiteral("gudang"), id, true);
        // The second write finds the row of the first. One row for the role shows that it was
        // updated, and also that seeding stores nothing for "gudang".
        repo.updateRolePermission(QStringLiteral("gudang"), id, true);
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM role_permissions WHERE role = 'gudang'")), 1);
        QVERIFY(repo.hasPermission(
            std::nullopt, QStringLiteral("gudang"), QStringLiteral("settings"), QStringLiteral("backup")));
        repo.updateRolePermission(QStringLiteral("gudang"), id, false);
        QVERIFY(!repo.hasPermission(
            std::nullopt, QStringLiteral("gudang"), QStringLiteral("settings"), QStringLiteral("backup")));
    }

    void resetStartsAfresh_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Changes the defaults in three ways, with a refused grant, an added grant and a user
    // override, and expects a reset to remove all three.
    void resetStartsAfresh()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repositoryFor(engine, *db);
        seed(*repo);
        const qint64 user = repo->insertUser(userValues(QStringLiteral("kasir"), kZorvo, QStringLiteral("1234")));
        const qint64 create = permissionIdOf(*db, QStringLiteral("penjualan"), QStringLiteral("create"));
        const qint64 omzet = permissionIdOf(*db, QStringLiteral("laporan"), QStringLiteral("view_omzet"));
        db->insert(QStringLiteral("user_permissions"),
            { { QStringLiteral("user_id"), user }, { QStringLiteral("permission_id"), omzet },
                { QStringLiteral("is_granted"), 1 } });
        repo->bulkUpdateRolePermissions(kZorvo, { { create, false }, { omzet, true } });

        repo->resetAllPermissions(PermissionService::catalogue(), PermissionService::defaultCashierGrants());
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM user_permissions")), 0);
        QCOMPARE(count(*db, QStringLiteral("SELECT COUNT(*) FROM permissions")), 59);
        // Numbering goes on after the old entries instead of starting at 1 again, so ids read
        // before the reset are stale. The checks below go by module and action for that reason.
        QVERIFY(permissionIdOf(*db, QStringLiteral("menu"), QStringLiteral("view_home")) > 59);
        QCOMPARE(grantedPairs(*repo, kZorvo), sortedDefaults());
        // This permission was granted twice over, by the role and by the user's own entry. Both
        // have to be gone for the answer to be no.
        QVERIFY(!repo->hasPermission(user, kZorvo, QStringLiteral("laporan"), QStringLiteral("view_omzet")));
        QCOMPARE(grantedPairs(*repo, QStringLiteral("admin")).size(), engine == QLatin1String("mysql") ? 59 : 0);

        // A catalogue naming one pair twice fails as a whole.
        const QString before
            = snapshot(*db, QStringLiteral("permissions")) + snapshot(*db, QStringLiteral("role_permissions"));
        // The list has 60 entries, the last repeating the first. The reset must restore the old
        // rows it replaced when the repeated pair is refused, not just drop the new ones.
        Rows twice = PermissionService::catalogue();
        twice.append(twice.first());
        QVERIFY_THROWS_EXCEPTION(DbError, repo->resetAllPermissions(twice, PermissionService::defaultCashierGrants()));
        QCOMPARE(
            snapshot(*db, QStringLiteral("permissions")) + snapshot(*db, QStringLiteral("role_permissions")), before);
    }
};

// The class is declared in a source file, so the moc output has to be included below for its
// meta-object code to be compiled.
ZORVO_TEST(TstAuthRepository)
#include "tst_auth_repository.moc"
