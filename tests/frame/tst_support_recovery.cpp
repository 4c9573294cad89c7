/*
 * Tests the recovery service that shows a key, a device id and a request code, and accepts a token
 * only if it was signed for those three values and has not expired. Fixed signatures and a fixed
 * clock cover verification; issueToken() then plays the issuing side for values the service has
 * just made. Key and device id are kept in the settings, whereas each request code is new. Tests
 * that replace the computer description depend on cleanup() to restore it.
 */
#include "blocked_preferences.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/db_error.h"
#include "services/support_recovery_service.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

namespace {

// The signatures below were computed over these values, so a change to the key, device or request
// makes those signatures invalid.
const QString kKey = QStringLiteral("ZRV-0123-4567-89ab-cdef-0123-4567-89ab-cdef");
const QString kDevice = QStringLiteral("DEV-PC18-XXXX-XXXX");
const QString kRequest = QStringLiteral("REQ-MJ6ABCDE-K3ZQ");
// Lies 100,000,000 seconds before the usual expiry of 1900000000, and equals the expiry used in
// the boundary rows.
const qint64 kNow = 1800000000;

// Signatures computed outside the program (Python's hmac and base64 modules)
// for kKey, kDevice, kRequest and the expiry text shown.
const QString kSig1900 = QStringLiteral("TnJXXb6ndsdP7EvYIIEGV94S"); // "1900000000"
const QString kSig1800 = QStringLiteral("rwSngh_gOhwbUL1i1DJpLNPG"); // "1800000000"
const QString kSigZeros = QStringLiteral("tkv5uepV1RSn2P65auukfzse"); // "0001900000000"

// What the support side issues, computed here independently of the service.
QString issueToken(const QString &key, const QString &device, const QString &request, qint64 expiry)
{
    // The key is used twice, as the first field of the message and as the MAC key. Field order and
    // separators must match the service exactly, or no token verifies.
    const QString message = key + u'|' + device + u'|' + request + u'|' + QString::number(expiry);
    const QByteArray mac = QMessageAuthenticationCode::hash(message.toUtf8(), key.toUtf8(), QCryptographicHash::Sha256);
    // The URL-safe alphabet contains no dot, so the signature cannot break up the dot-separated
    // token. SHA-256 gives 32 bytes, that is 43 characters without padding; the first 24 are kept,
    // which hold 144 bits.
    const QString sig
        = QString::fromLatin1(mac.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    return QStringLiteral("ZRV1.") + QString::number(expiry) + u'.' + sig.left(24);
}

} // namespace

class TstSupportRecovery : public zt::TestCase {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, failed ones included, so a
    // replaced description cannot leak into the next. It hides the slot of the base class, which
    // therefore has to be called by hand.
    void cleanup()
    {
        SupportRecoveryService::setDescriptionSourceForTests({});
        zt::TestCase::cleanup();
    }

    // The first row is the accepted case. The others vary the token, one of the arguments or the
    // time, so a wrong result points to one rule.
    void verifyToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("request");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("accepted");

        const QString valid = QStringLiteral("ZRV1.1900000000.") + kSig1900;
        QTest::newRow("valid") << valid << kDevice << kKey << kRequest << kNow << true;
        QTest::newRow("blanks around") << (QStringLiteral("  ") + valid + QStringLiteral("\n\t")) << kDevice << kKey
                                       << kRequest << kNow << true;
        QTest::newRow("lower-case tag") << (QStringLiteral("zrv1.1900000000.") + kSig1900) << kDevice << kKey
                                        << kRequest << kNow << false;
        QTest::newRow("four parts") << (valid + QStringLiteral(".x")) << kDevice << kKey << kRequest << kNow << false;
        QTest::newRow("two parts") << (QStringLiteral("ZRV1.") + kSig1900) << kDevice << kKey << kRequest << kNow
                                   << false;
        QTest::newRow("empty") << QString() << kDevice << kKey << kRequest << kNow << false;
        // The last second still counts: a token is refused only once the time is greater than its
        // expiry.
        QTest::newRow("expiry equals now") << (QStringLiteral("ZRV1.1800000000.") + kSig1800) << kDevice << kKey
                                           << kRequest << qint64(1800000000) << true;
        QTest::newRow("one second late") << (QStringLiteral("ZRV1.1800000000.") + kSig1800) << kDevice << kKey
                                         << kRequest << qint64(1800000001) << false;
        QTest::newRow("signature one longer") << (valid + u'A') << kDevice << kKey << kRequest << kNow << false;
        // A signature that is merely the beginning of the right one is refused; the full length
        // has to match.
        QTest::newRow("signature one shorter") << valid.chopped(1) << kDevice << kKey << kRequest << kNow << false;
        // The last character changes from S to T, so a comparison that stopped early would miss
        // it.
        QTest::newRow("signature altered") << (valid.chopped(1) + u'T') << kDevice << kKey << kRequest << kNow << false;
        QTest::newRow("other request code")
            << valid << kDevice << kKey << QStringLiteral("REQ-MJ6ABCDE-K3ZR") << kNow << false;
        QTest::newRow("other device") << valid << QStringLiteral("DEV-PC18-XXXX-XXXY") << kKey << kRequest << kNow
                                      << false;
        QTest::newRow("other key") << valid << kDevice << QStringLiteral("ZRV-0123-4567-89ab-cdef-0123-4567-89ab-cdee")
                                   << kRequest << kNow << false;
        // The expiry is read as a number and signed in its plain form: 0001900000000 becomes
        // 1900000000, and the usual signature fits.
        QTest::newRow("leading zeros, canonical signature")
            << (QStringLiteral("ZRV1.0001900000000.") + kSig1900) << kDevice << kKey << kRequest << kNow << true;
        // The reverse case: the signature fits the text with its zeros, but the service checks
        // against the plain number.
        QTest::newRow("leading zeros, signed as written")
            << (QStringLiteral("ZRV1.0001900000000.") + kSigZeros) << kDevice << kKey << kRequest << kNow << false;
        QTest::newRow("plus sign") << (QStringLiteral("ZRV1.+1900000000.") + kSig1900) << kDevice << kKey << kRequest
                                   << kNow << true;
        QTest::newRow("blanks around expiry")
            << (QStringLiteral("ZRV1. 1900000000 .") + kSig1900) << kDevice << kKey << kRequest << kNow << true;
        QTest::newRow("expiry not a number")
            << (QStringLiteral("ZRV1.19000000x0.") + kSig1900) << kDevice << kKey << kRequest << kNow << false;
        // 0x713FB300 equals 1900000000, so reading hexadecimal would make this token valid.
        QTest::newRow("expiry hexadecimal")
            << (QStringLiteral("ZRV1.0x713FB300.") + kSig1900) << kDevice << kKey << kRequest << kNow << false;
        // Twenty digits exceed a qint64. Reading has to fail here, not wrap around or stop at the
        // maximum.
        QTest::newRow("expiry beyond 64 bits") << (QStringLiteral("ZRV1.99999999999999999999.") + kSig1900) << kDevice
                                               << kKey << kRequest << kNow << false;
        // There are still three parts, so it is the empty number that causes the refusal, not the
        // count of parts.
        QTest::newRow("expiry empty") << (QStringLiteral("ZRV1..") + kSig1900) << kDevice << kKey << kRequest << kNow
                                      << false;
    }
    void verifyToken()
    {
        QFETCH(QString, token);
        QFETCH(QString, device);
        QFETCH(QString, key);
        QFETCH(QString, request);
        QFETCH(qint64, now);
        QFETCH(bool, accepted);
        // This form takes the time as an argument, so the expiry rows do not depend on the
        // computer's clock.
        QCOMPARE(SupportRecoveryService::verifyTokenAt(device, key, request, token, now), accepted);
    }

    // The description is put in upper case, reduced to A-Z and 0-9, filled with X or cut to twelve
    // characters, and split into fours. "PC1-8" becomes PC18, then PC18XXXXXXXX.
    void deviceIdFromDescription_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("deviceId");
        QTest::newRow("short name") << QStringLiteral("PC1-8") << QStringLiteral("DEV-PC18-XXXX-XXXX");
        // Seventeen characters remain without the hyphens; the cut after twelve drops the trailing
        // numbers.
        QTest::newRow("long name") << QStringLiteral("GUDANG-BELAKANG-01-4") << QStringLiteral("DEV-GUDA-NGBE-LAKA");
        QTest::newRow("unknown") << QStringLiteral("UNKNOWN") << QStringLiteral("DEV-UNKN-OWNX-XXXX");
        QTest::newRow("lower case and symbols")
            << QStringLiteral("kasir_depan.lan-2") << QStringLiteral("DEV-KASI-RDEP-ANLA");
        // The accented letters are left out, not turned into O: T, K and 4 remain.
        QTest::newRow("letters outside A-Z dropped")
            << QStringLiteral("Tökö-4") << QStringLiteral("DEV-TK4X-XXXX-XXXX");
    }
    void deviceIdFromDescription()
    {
        QFETCH(QString, description);
        QFETCH(QString, deviceId);
        QCOMPARE(SupportRecoveryService::deviceIdFromDescription(description), deviceId);
    }

    void deviceIdUsesComputerNameAndCores_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("deviceId");
        QTest::newRow("PC1 with 8 cores") << true << QStringLiteral("DEV-PC18-XXXX-XXXX");
        QTest::newRow("nothing readable") << false << QStringLiteral("DEV-UNKN-OWNX-XXXX");
    }
    void deviceIdUsesComputerNameAndCores()
    {
        QFETCH(bool, readable);
        QFETCH(QString, deviceId);
        // Stands in for the real computer, whose name and core count differ between machines. No
        // value means they cannot be read, and the id is then built as if from "UNKNOWN".
        SupportRecoveryService::setDescriptionSourceForTests([readable]() -> std::optional<QString> {
            if (!readable)
                return std::nullopt;
            return QStringLiteral("PC1-8");
        });
        QCOMPARE(SupportRecoveryService::buildRecoveryInfo().deviceId, deviceId);
        QCOMPARE(QSettings().value(SupportRecoveryService::deviceIdKey()).toString(), deviceId);

        // Stored: a renamed computer keeps its id.
        SupportRecoveryService::setDescriptionSourceForTests(
            []() -> std::optional<QString> { return QStringLiteral("KASIR2-4"); });
        // Made afresh, "KASIR2-4" would give DEV-KASI-R24X-XXXX, so an unchanged id has to come
        // from the settings.
        QCOMPARE(SupportRecoveryService::buildRecoveryInfo().deviceId, deviceId);
    }

    void buildRecoveryInfoFormats()
    {
        const SupportRecoveryInfo a = SupportRecoveryService::buildRecoveryInfo();
        QVERIFY2(QRegularExpression(QStringLiteral("^ZRV(-[0-9a-f]{4}){8}$")).match(a.recoveryKey).hasMatch(),
            qPrintable(a.recoveryKey));
        // "ZRV" is 3 characters, and eight groups of a hyphen and four digits add 40.
        QCOMPARE(a.recoveryKey.size(), 43);
        QVERIFY2(QRegularExpression(QStringLiteral("^DEV(-[A-Z0-9]{4}){3}$")).match(a.deviceId).hasMatch(),
            qPrintable(a.deviceId));
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("^REQ-([0-9A-Z]+)-[0-9A-Z]{4}$")).match(a.requestCode);
        QVERIFY2(m.hasMatch(), qPrintable(a.requestCode));
        bool ok = false;
        // The middle part of the request code is the time in milliseconds since the epoch, written
        // in base 36.
        const qint64 ms = m.captured(1).toLongLong(&ok, 36);
        QVERIFY(ok);
        // A minute's tolerance allows for a slow run.
        QVERIFY(qAbs(ms - QDateTime::currentMSecsSinceEpoch()) < 60000);

        QCOMPARE(QSettings().value(SupportRecoveryService::recoveryKeyKey()).toString(), a.recoveryKey);

        // The key and id stay; every call has a new request code.
        const SupportRecoveryInfo b = SupportRecoveryService::buildRecoveryInfo();
        QCOMPARE(b.recoveryKey, a.recoveryKey);
        QCOMPARE(b.deviceId, a.deviceId);
        // Two calls may fall in the same millisecond, so the time part alone cannot guarantee
        // this; the last four characters have to differ then.
        QVERIFY(b.requestCode != a.requestCode);
    }

    // Issuer and service are separate implementations here, so agreement on a freshly made key
    // shows that both follow the same token format.
    void tokenForShownCodeVerifiesWithRealClock()
    {
        const SupportRecoveryInfo info = SupportRecoveryService::buildRecoveryInfo();
        const qint64 expiry = QDateTime::currentSecsSinceEpoch() + 3600;
        const QString token = issueToken(info.recoveryKey, info.deviceId, info.requestCode, expiry);
        QVERIFY(SupportRecoveryService::verifyToken(info.deviceId, info.recoveryKey, info.requestCode, token));

        // Correctly signed but five seconds past its expiry, so only the time can be the reason
        // for refusal.
        const QString expired
            = issueToken(info.recoveryKey, info.deviceId, info.requestCode, QDateTime::currentSecsSinceEpoch() - 5);
        QVERIFY(!SupportRecoveryService::verifyToken(info.deviceId, info.recoveryKey, info.requestCode, expired));

        // The next dialog shows a new code: the old token no longer fits.
        const SupportRecoveryInfo next = SupportRecoveryService::buildRecoveryInfo();
        // Device id and key are the stored ones and so unchanged; the new request code alone makes
        // the token fail.
        QVERIFY(!SupportRecoveryService::verifyToken(next.deviceId, next.recoveryKey, next.requestCode, token));
    }

    void emptyStoredKeyIsReplaced()
    {
        const SupportRecoveryInfo first = SupportRecoveryService::buildRecoveryInfo();
        const QString token = issueToken(
            first.recoveryKey, first.deviceId, first.requestCode, QDateTime::currentSecsSinceEpoch() + 3600);
        // The entries remain present with empty text, which is not the same as missing. Checking
        // only for presence would hand out an empty key.
        QSettings().setValue(SupportRecoveryService::recoveryKeyKey(), QString());
        QSettings().setValue(SupportRecoveryService::deviceIdKey(), QString());

        const SupportRecoveryInfo second = SupportRecoveryService::buildRecoveryInfo();
        QVERIFY(second.recoveryKey != first.recoveryKey);
        QVERIFY(!second.recoveryKey.isEmpty());
        QCOMPARE(QSettings().value(SupportRecoveryService::recoveryKeyKey()).toString(), second.recoveryKey);
        QCOMPARE(second.deviceId, first.deviceId); // made again from the same computer
        // Uses the first request code on purpose: with the same code and id, the refusal can only
        // come from the new key.
        QVERIFY(!SupportRecoveryService::verifyToken(second.deviceId, second.recoveryKey, first.requestCode, token));
    }

    void unwritablePreferencesRaise()
    {
        const BlockedPreferences blocked;
        // If the block had not taken hold, the exception check below would say nothing about the
        // service.
        QVERIFY(blocked.active());
        // A key that could not be stored would be different at the next call, and a token issued
        // for it would not fit, so failure to write has to surface as an error.
        QVERIFY_THROWS_EXCEPTION(DbError, SupportRecoveryService::buildRecoveryInfo());
    }
};

ZORVO_TEST(TstSupportRecovery)
#include "tst_support_recovery.moc"
