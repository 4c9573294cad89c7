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
    return { { QStringLiteral("full_name"), fullName }, { QStringLiteral("username"), username },
        { QStringLiteral("role"), role }, { QStringLiteral("pin"), QStringLiteral("1234") },
        { QStringLiteral("phone"), QVariant() }, { QStringLiteral("email"), QVariant() },
        { QStringLiteral("master_pin"),
            role == QLatin1String("admin") ? QVariant(QStringLiteral("778899")) : QVariant() },
        { QStringLiteral("is_active"), 1 }, { QStringLiteral("created_at"), IsoDate::now() } };
}

QString stored(UserDao &dao, qint64 id, const QString &column)
{
    return dao.getUserById(id)->value(column).toString();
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
        QCOMPARE(values.value(QStringLiteral("pin")).toString(), QStringLiteral("1234"));
        const Row row = *dao.getUserById(id);
        QVERIFY(User::isHashed(row.value(QStringLiteral("pin")).toString()));
        QVERIFY(User::checkPin(QStringLiteral("1234"), row.value(QStringLiteral("pin")).toString()));
        QVERIFY(User::checkPin(QStringLiteral("778899"), row.value(QStringLiteral("master_pin")).toString()));
        QVERIFY(!dao.getUserById(id + 100));
        // The row converts to a User as stored.
        const User u = User::fromMap(row);
        QCOMPARE(u.id, id);
        QVERIFY(u.isAdmin());
    }

    void updateTreatsPins_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("mode"); // keep: the stored value sent back; retype: a new PIN; clear: null
        QTest::newRow("pin kept") << "pin"
                                  << "keep";
        QTest::newRow("pin retyped") << "pin"
                                     << "retype";
        QTest::newRow("master pin kept") << "master_pin"
                                         << "keep";
        QTest::newRow("master pin retyped") << "master_pin"
                                            << "retype";
        QTest::newRow("master pin cleared") << "master_pin"
                                            << "clear";
    }
    void updateTreatsPins()
    {
        QFETCH(QString, column);
        QFETCH(QString, mode);
        UserDao dao;
        const qint64 id
            = dao.insertUser(newUser(QStringLiteral("admin"), QStringLiteral("Pak Admin"), QStringLiteral("admin")));
        const QString before = stored(dao, id, column);
        QVariant value = mode == QLatin1String("keep") ? QVariant(before)
            : mode == QLatin1String("retype")          ? QVariant(QStringLiteral("5555"))
                                                       : QVariant();
        dao.updateUser(id, { { column, value }, { QStringLiteral("full_name"), QStringLiteral("Pak Admin Baru") } });
        const Row row = *dao.getUserById(id);
        QCOMPARE(row.value(QStringLiteral("full_name")).toString(), QStringLiteral("Pak Admin Baru"));
        const QVariant after = row.value(column);
        if (mode == QLatin1String("keep")) {
            QCOMPARE(after.toString(), before);
        } else if (mode == QLatin1String("retype")) {
            QVERIFY(User::isHashed(after.toString()));
            QVERIFY(User::checkPin(QStringLiteral("5555"), after.toString()));
        } else {
            QVERIFY(after.isNull());
        }
        // The column not named keeps its value.
        const QString other = column == QLatin1String("pin") ? QStringLiteral("master_pin") : QStringLiteral("pin");
        QVERIFY(User::isHashed(row.value(other).toString()));
    }

    void deactivateKeepsTheRow()
    {
        UserDao dao;
        const qint64 budi = dao.insertUser(newUser(QStringLiteral("budi"), QStringLiteral("Budi")));
        const qint64 ani = dao.insertUser(newUser(QStringLiteral("ani"), QStringLiteral("Ani")));
        dao.insertUser(newUser(QStringLiteral("citra"), QStringLiteral("Citra")));
        Rows active = dao.getActiveUsers();
        QCOMPARE(active.size(), 3);
        QCOMPARE(active.at(0).value(QStringLiteral("full_name")).toString(), QStringLiteral("Ani"));
        QCOMPARE(active.at(2).value(QStringLiteral("full_name")).toString(), QStringLiteral("Citra"));
        QVERIFY(active.at(0).contains(QStringLiteral("master_pin")));

        dao.deactivateUser(budi);
        active = dao.getActiveUsers();
        QCOMPARE(active.size(), 2);
        QCOMPARE(active.at(0).value(QStringLiteral("id")).toLongLong(), ani);
        const auto row = dao.getUserById(budi);
        QVERIFY(row);
        QCOMPARE(row->value(QStringLiteral("is_active")).toLongLong(), 0);

        // Ids no row has change nothing and report nothing.
        dao.updateUser(9999, { { QStringLiteral("full_name"), QStringLiteral("X") } });
        dao.deactivateUser(9999);
        QCOMPARE(dao.getActiveUsers().size(), 2);
    }

    void databaseErrorsPropagate()
    {
        UserDao dao;
        dao.insertUser(newUser(QStringLiteral("budi"), QStringLiteral("Budi")));
        QVERIFY_THROWS_EXCEPTION(DbError, dao.insertUser(newUser(QStringLiteral("budi"), QStringLiteral("Budi Lain"))));
        QVariantMap withUnknown = newUser(QStringLiteral("ani"), QStringLiteral("Ani"));
        withUnknown.insert(QStringLiteral("pin) VALUES ('1'); --"), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, dao.insertUser(withUnknown));
        QVERIFY_THROWS_EXCEPTION(DbError, dao.updateUser(1, { { QStringLiteral("status"), QStringLiteral("aktif") } }));
        QCOMPARE(dao.getActiveUsers().size(), 1);
    }
};

ZORVO_TEST(TstUserDao)
#include "tst_user_dao.moc"
