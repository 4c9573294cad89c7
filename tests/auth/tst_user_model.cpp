/*
 * Pins down how a database row becomes a User and how pins are stored and compared. The conversion
 * tests change one key of a valid base row and look at the resulting user or the DbError. The pin
 * tests build credentials from a published PBKDF2 vector, damage one part at a time and expect
 * checkPin to refuse them. The remaining tests cover fresh salts, a limit on the iteration count
 * and which values of a map get hashed.
 */
#include "database/db_error.h"
#include "models/user.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <memory>

namespace {

// A complete row that converts without error, so a test that changes one key knows which key
// caused the outcome.
QVariantMap baseRow()
{
    return { { QStringLiteral("id"), qint64(3) }, { QStringLiteral("username"), QStringLiteral("sari") },
        { QStringLiteral("full_name"), QStringLiteral("Sari Wulandari") },
        { QStringLiteral("pin"), QStringLiteral("1234") }, { QStringLiteral("role"), QStringLiteral("zorvo") },
        { QStringLiteral("phone"), QVariant() }, { QStringLiteral("email"), QVariant() },
        { QStringLiteral("master_pin"), QVariant() }, { QStringLiteral("is_active"), qint64(1) },
        { QStringLiteral("created_at"), QStringLiteral("2026-12-15T05:25:23.123") },
        { QStringLiteral("last_login"), QVariant() } };
}

// Stored credentials use base64url without padding: "salt" becomes c2FsdA, not c2FsdA==.
QString b64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// PBKDF2-HMAC-SHA256("passwd", "salt", 1), first 32 bytes (RFC 7914, section 11).
QString knownCredential()
{
    // After the marker come the iteration count 1, the salt and the key, parted by dollar signs. A
    // single iteration keeps the many checks built on this value fast.
    return User::kMarker + QStringLiteral("1$") + b64("salt") + u'$'
        + b64(QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"));
}

} // namespace

// The rows are maps built in memory and no test here opens a database, so a plain QObject is
// enough as the base.
class TstUserModel : public QObject {
    Q_OBJECT

private slots:
    void fromMapConverts_data()
    {
        // key and value describe the one change made to the base row, and an empty key leaves the
        // row as it is. The other columns are what the converted user must show.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("role");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("active");
        QTest::addColumn<bool>("admin");

        QTest::newRow("cashier") << QString() << QVariant() << "zorvo" << qint64(3) << 1 << false;
        // Blanks around the role are trimmed before it is judged, so this user counts as an admin.
        QTest::newRow("owner with blanks")
            << "role" << QVariant(QStringLiteral("  owner ")) << "owner" << qint64(3) << 1 << true;
        QTest::newRow("admin") << "role" << QVariant(QStringLiteral("admin")) << "admin" << qint64(3) << 1 << true;
        // The role keeps its spelling, and the comparison is case-sensitive: "Admin" gives no
        // admin rights.
        QTest::newRow("capital Admin") << "role" << QVariant(QStringLiteral("Admin")) << "Admin" << qint64(3) << 1
                                       << false;
        // A null role is accepted and reads as empty text, without admin rights.
        QTest::newRow("no role") << "role" << QVariant() << "" << qint64(3) << 1 << false;
        // Integer columns may arrive as text, int or qint64. Text must be a whole number: "7"
        // reads as 7, while "7a" is refused in fromMapRefuses.
        QTest::newRow("id as text") << "id" << QVariant(QStringLiteral("7")) << "zorvo" << qint64(7) << 1 << false;
        QTest::newRow("active as text") << "is_active" << QVariant(QStringLiteral("1")) << "zorvo" << qint64(3) << 1
                                        << false;
        QTest::newRow("inactive") << "is_active" << QVariant(qint64(0)) << "zorvo" << qint64(3) << 0 << false;
        QTest::newRow("id as int") << "id" << QVariant(int(9)) << "zorvo" << qint64(9) << 1 << false;
    }
    void fromMapConverts()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QVariantMap row = baseRow();
        if (!key.isEmpty())
            row.insert(key, value);
        const User u = User::fromMap(row);
        QTEST(u.role, "role");
        QTEST(u.id, "id");
        QTEST(u.isActive, "active");
        QTEST(u.isAdmin(), "admin");
        QCOMPARE(u.username, QStringLiteral("sari"));
        QCOMPARE(u.fullName, QStringLiteral("Sari Wulandari"));
        // The milliseconds of the ISO text must survive the conversion: .123 becomes 123 ms.
        QCOMPARE(u.createdAt, QDateTime(QDate(2026, 12, 15), QTime(5, 25, 23, 123)));
        QVERIFY(!u.lastLogin);
        QVERIFY(!u.phone);
    }

    void fromMapReadsOptionalValues()
    {
        QVariantMap row = baseRow();
        row.insert(QStringLiteral("phone"), QStringLiteral("0812"));
        // A blank between date and time is read as well as the T that created_at uses.
        row.insert(QStringLiteral("last_login"), QStringLiteral("2026-12-14 08:00:00"));
        const User u = User::fromMap(row);
        QCOMPARE(u.phone.value_or(QString()), QStringLiteral("0812"));
        QVERIFY(u.lastLogin);
        QCOMPARE(*u.lastLogin, QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    }

    void fromMapRefuses_data()
    {
        // With remove set the key is taken out of the row, otherwise value replaces it. This keeps
        // a missing column apart from one that holds something unreadable.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("remove");

        QTest::newRow("id digit and letter") << "id" << QVariant(QStringLiteral("7a")) << false;
        QTest::newRow("no id") << "id" << QVariant() << true;
        QTest::newRow("no created_at") << "created_at" << QVariant() << true;
        QTest::newRow("bad created_at") << "created_at" << QVariant(QStringLiteral("kemarin")) << false;
        // last_login may be null, but text that is no date is an error and must not pass as "no
        // login yet".
        QTest::newRow("bad last_login") << "last_login" << QVariant(QStringLiteral("2026-13-40")) << false;
        QTest::newRow("no username") << "username" << QVariant() << true;
        // Text columns are stricter than integer ones: the number 1234 is not turned into the text
        // "1234".
        QTest::newRow("pin not text") << "pin" << QVariant(qint64(1234)) << false;
        QTest::newRow("no is_active") << "is_active" << QVariant() << true;
        QTest::newRow("phone not text") << "phone" << QVariant(qint64(812)) << false;
    }
    void fromMapRefuses()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, remove);
        QVariantMap row = baseRow();
        if (remove)
            row.remove(key);
        else
            row.insert(key, value);
        QVERIFY_THROWS_EXCEPTION(DbError, User::fromMap(row));
    }

    void hashPinGivesFreshSaltAndVerifies()
    {
        // The same pin hashed twice must give different text through the salt, and both results
        // must still verify.
        const QString a = User::hashPin(QStringLiteral("1234"));
        const QString b = User::hashPin(QStringLiteral("1234"));
        QVERIFY(a != b);
        for (const QString &stored : { a, b }) {
            QVERIFY(stored.startsWith(QStringLiteral("pbkdf2-sha256$100000$")));
            // Four parts: name, count, salt and key. Base64 carries 6 bits a character, so 128
            // salt bits need 22 characters and 256 key bits need 43.
            const QStringList parts = stored.split(u'$');
            QCOMPARE(parts.size(), 4);
            QCOMPARE(parts.at(2).size(), 22); // 16 bytes, unpadded
            QCOMPARE(parts.at(3).size(), 43); // 32 bytes, unpadded
            QVERIFY(!stored.contains(u'='));
            QVERIFY(User::checkPin(QStringLiteral("1234"), stored));
            QVERIFY(!User::checkPin(QStringLiteral("1235"), stored));
            QVERIFY(!User::checkPin(QStringLiteral("1234 "), stored));
        }
    }

    void checkPin_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("match");

        const QString good = knownCredential();
        // p holds the count, salt and key without the marker. The cases below put them together
        // again with one part wrong.
        const QStringList p = good.mid(User::kMarker.size()).split(u'$');
        QString changedSalt = p.at(1);
        changedSalt[1] = changedSalt.at(1) == u'A' ? u'B' : u'A';

        QTest::newRow("known vector") << "passwd" << good << true;
        QTest::newRow("known vector wrong pin") << "passwd2" << good << false;
        QTest::newRow("clear match") << "1234"
                                     << "1234" << true;
        QTest::newRow("clear mismatch") << "1234"
                                        << "1243" << false;
        // A correct beginning of the pin is not a match.
        QTest::newRow("clear prefix only") << "123"
                                           << "1234" << false;
        QTest::newRow("clear with space") << "1234 "
                                          << "1234" << false;
        // An empty stored pin matches nothing, not even an empty entry; otherwise a user without a
        // pin could be entered by typing nothing.
        QTest::newRow("empty stored") << ""
                                      << "" << false;
        QTest::newRow("empty stored, pin given") << "1234"
                                                 << "" << false;
        QTest::newRow("two parts") << "passwd" << User::kMarker + p.at(0) + u'$' + p.at(1) << false;
        QTest::newRow("four parts") << "passwd" << good + QStringLiteral("$x") << false;
        QTest::newRow("changed salt") << "passwd" << User::kMarker + p.at(0) + u'$' + changedSalt + u'$' + p.at(2)
                                      << false;
        // "c2FsdA" is "salt"; "c2FsdB" differs only in bits that carry no data.
        QTest::newRow("changed last salt char")
            << "passwd" << User::kMarker + p.at(0) + QStringLiteral("$c2FsdB$") + p.at(2) << false;
        // The count has to be plain decimal digits above zero. Salt and key are right in these
        // four cases, so the count alone must cause the refusal.
        QTest::newRow("zero count") << "passwd" << User::kMarker + u'0' + u'$' + p.at(1) + u'$' + p.at(2) << false;
        QTest::newRow("negative count") << "passwd" << User::kMarker + QStringLiteral("-1$") + p.at(1) + u'$' + p.at(2)
                                        << false;
        QTest::newRow("count with sign") << "passwd" << User::kMarker + QStringLiteral("+1$") + p.at(1) + u'$' + p.at(2)
                                         << false;
        QTest::newRow("count not decimal")
            << "passwd" << User::kMarker + QStringLiteral("0x1$") + p.at(1) + u'$' + p.at(2) << false;
        // A plus sign is outside the base64url alphabet, and the next case shows that padding is
        // refused too.
        QTest::newRow("salt not base64url")
            << "passwd" << User::kMarker + QStringLiteral("1$c2F+bHQ$") + p.at(2) << false;
        QTest::newRow("salt padded") << "passwd" << User::kMarker + QStringLiteral("1$c2FsdA==$") + p.at(2) << false;
        // The key must have its full length. Comparing only the bytes present would let an empty
        // key match whatever was entered.
        QTest::newRow("empty key") << "passwd" << User::kMarker + u'1' + u'$' + p.at(1) + u'$' << false;
        QTest::newRow("short key") << "passwd" << User::kMarker + u'1' + u'$' + p.at(1) + u'$' + p.at(2).left(20)
                                   << false;
        // Entering the stored credential itself must fail: a value with the marker is checked by
        // derivation, not compared as clear text.
        QTest::newRow("marker typed as pin") << good << good << false;
    }
    void checkPin()
    {
        QFETCH(QString, entered);
        QFETCH(QString, stored);
        QTEST(User::checkPin(entered, stored), "match");
    }

    // A damaged row must be refused at once, not derived for minutes.
    void absurdIterationCountIsRefusedQuickly_data()
    {
        QTest::addColumn<QString>("count");
        // hashPin writes a count of 100000. Ten million still fits an int, so refusing it takes a
        // limit of its own, while the other two counts overflow int and int64.
        QTest::newRow("ten million") << "10000000";
        QTest::newRow("beyond int") << "99999999999";
        QTest::newRow("beyond int64") << "999999999999999999999999";
    }
    void absurdIterationCountIsRefusedQuickly()
    {
        QFETCH(QString, count);
        const QStringList p = knownCredential().mid(User::kMarker.size()).split(u'$');
        // Checked on a thread of its own: the test waits for its finish, not
        // on a clock around the call.
        bool accepted = true;
        // accepted starts as true, so the last check fails unless checkPin ran and returned false.
        const QString stored = User::kMarker + count + u'$' + p.at(1) + u'$' + p.at(2);
        std::unique_ptr<QThread> check(
            QThread::create([&] { accepted = User::checkPin(QStringLiteral("passwd"), stored); }));
        // The spy is attached before the start, so a check that ends at once cannot emit finished
        // unseen.
        QSignalSpy finished(check.get(), &QThread::finished);
        check->start();
        if (!finished.wait(2000)) {
            // The thread uses accepted and stored by reference. QFAIL returns from this function,
            // so the thread has to end before those locals go.
            check->wait();
            QFAIL("the check took too long");
        }
        QVERIFY(!accepted);
    }

    void withStoredPinsHashesOnlyTypedPins()
    {
        // One pin is typed and one already hashed. Hashing the second again would make 9999 stop
        // matching it.
        const QString stored = User::hashPin(QStringLiteral("9999"));
        const QVariantMap input { { QStringLiteral("pin"), QStringLiteral("1234") },
            { QStringLiteral("master_pin"), stored }, { QStringLiteral("full_name"), QStringLiteral("Budi") } };
        const QVariantMap out = User::withStoredPins(input);
        QCOMPARE(input.value(QStringLiteral("pin")).toString(), QStringLiteral("1234")); // caller's map untouched
        QVERIFY(User::isHashed(out.value(QStringLiteral("pin")).toString()));
        QVERIFY(User::checkPin(QStringLiteral("1234"), out.value(QStringLiteral("pin")).toString()));
        QCOMPARE(out.value(QStringLiteral("master_pin")).toString(), stored);
        QCOMPARE(out.value(QStringLiteral("full_name")).toString(), QStringLiteral("Budi"));

        // A null pin stays null and keeps its key, and a pin that was not given is not added, so
        // the result names the same columns as the input.
        const QVariantMap cleared = User::withStoredPins({ { QStringLiteral("master_pin"), QVariant() } });
        QVERIFY(cleared.contains(QStringLiteral("master_pin")));
        QVERIFY(cleared.value(QStringLiteral("master_pin")).isNull());
        QVERIFY(!cleared.contains(QStringLiteral("pin")));
    }
};

ZORVO_TEST(TstUserModel)
#include "tst_user_model.moc"
