/*
 * Exercises UserDao through rows built by one helper: what an insert stores, which users the
 * active list returns, and how database errors reach the caller. Each test makes its own dao,
 * inserts maps keyed by column name and reads raw rows back, so the assertions see the stored
 * values. The expected counts rely on a test starting without users in the table.
 */
#include "database/db_helper.h"
#include "formats/iso_date.h"
#include "models/user.h"
#include "repositories/dao/user_dao.h"
#include "test_case.h"
#include "test_registry.h"

#include <QTest>

namespace {

QVariantMap newUser(const QString &username, const QString &fullName, const QString &role = QStringLiteral("zorvo"))
{
    // Pins go in as typed, in clear text. An admin also gets a master pin, while other roles carry
    // a null one.
    return { { QStringLiteral("full_name"), fullName }, { QStringLiteral("username"), username },
        { QStringLiteral("role"), role }, { QStringLiteral("pin"), QStringLiteral("1234") },
        { QStringLiteral("phone"), QVariant() }, { QStringLiteral("email"), QVariant() },
        { QStringLiteral("master_pin"),
            role == QLatin1String("admin") ? QVariant(QStringLiteral("778899")) : QVariant() },
        { QStringLiteral("is_active"), 1 }, { QStringLiteral("created_at"), IsoDate::now() } };
}

} // namespace

class TstUserDao : public zt::TestCase {
    Q_OBJECT

private slots:
    void insertStoresPinsHashed()
    {
        UserDao dao;
        const QVariantMap values
            = newUser(QStringLiteral("admin"), QStringLiteral("Pak Admin"), QStringLiteral("admin"));
        const qint64 id = dao.insertUser(values);
        QVERIFY(id > 0);
        // Hashing has to work on a copy: the caller's map still holds the typed pin after the
        // insert.
        QCOMPARE(values.value(QStringLiteral("pin")).toString(), QStringLiteral("1234"));
        const Row row = *dao.getUserById(id);
        QVERIFY(User::isHashed(row.value(QStringLiteral("pin")).toString()));
        QVERIFY(User::checkPin(QStringLiteral("1234"), row.value(QStringLiteral("pin")).toString()));
        QVERIFY(User::checkPin(QStringLiteral("778899"), row.value(QStringLiteral("master_pin")).toString()));
        // An id without a row gives an empty result, not an exception.
        QVERIFY(!dao.getUserById(id + 100));
        // The row converts to a User as stored.
        const User u = User::fromMap(row);
        QCOMPARE(u.id, id);
        QVERIFY(u.isAdmin());
    }

    void onlyActiveUsersAreListed()
    {
        UserDao dao;
        const qint64 ani = dao.insertUser(newUser(QStringLiteral("ani"), QStringLiteral("Ani")));
        QVariantMap budi = newUser(QStringLiteral("budi"), QStringLiteral("Budi"));
        budi.insert(QStringLiteral("is_active"), 0);
        const qint64 inactive = dao.insertUser(budi);
        dao.insertUser(newUser(QStringLiteral("citra"), QStringLiteral("Citra")));
        const Rows active = dao.getActiveUsers();
        QCOMPARE(active.size(), 2);
        QCOMPARE(active.at(0).value(QStringLiteral("id")).toLongLong(), ani);
        QCOMPARE(active.at(1).value(QStringLiteral("full_name")).toString(), QStringLiteral("Citra"));
        QVERIFY(active.at(0).contains(QStringLiteral("master_pin")));
        // The inactive row stays: the history refers to it.
        QCOMPARE(dao.getUserById(inactive)->value(QStringLiteral("is_active")).toLongLong(), 0);
    }

    void databaseErrorsPropagate()
    {
        UserDao dao;
        dao.insertUser(newUser(QStringLiteral("budi"), QStringLiteral("Budi")));
        // The second insert differs in its full name, so the repeated username is what must
        // collide.
        QVERIFY_THROWS_EXCEPTION(DbError, dao.insertUser(newUser(QStringLiteral("budi"), QStringLiteral("Budi Lain"))));
        QVariantMap withUnknown = newUser(QStringLiteral("ani"), QStringLiteral("Ani"));
        // This key is no column name and holds characters that would end the column list if they
        // reached the SQL as text. The final count of 1 shows that neither failed insert left a
        // row.
        withUnknown.insert(QStringLiteral("pin) VALUES ('1'); --"), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, dao.insertUser(withUnknown));
        QCOMPARE(dao.getActiveUsers().size(), 1);
    }
};

ZORVO_TEST(TstUserDao)
#include "tst_user_dao.moc"
