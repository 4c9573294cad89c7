#include "test_case.h"
#include "test_registry.h"

#include "my_app.h"
#include "screens/shell/screen_catalog.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

namespace {

// The application's sources, from the tree ctest names.
QString appSourceDir()
{
    return QDir(qEnvironmentVariable("ZORVO_SOURCE_DIR")).absoluteFilePath(QStringLiteral("app"));
}

// Every class name written literally in a call that asks the screen
// catalogue for a screen, with the file that asks.
QMultiMap<QString, QString> namesAskedFor()
{
    static const QRegularExpression call(QStringLiteral(R"re(ScreenCatalog::create(?:WithArgument)?\s*\()re"));
    static const QRegularExpression name(QStringLiteral(R"re(QStringLiteral\("([A-Z][A-Za-z0-9_]*)"\))re"));
    QMultiMap<QString, QString> asked;
    QDirIterator it(
        appSourceDir(), { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(f.readAll());
        for (auto m = call.globalMatch(source); m.hasNext();) {
            const auto found = m.next();
            // The call's arguments: up to the end of the statement.
            const qsizetype end = source.indexOf(u';', found.capturedEnd());
            const QString args = source.mid(found.capturedEnd(), end < 0 ? -1 : end - found.capturedEnd());
            for (auto n = name.globalMatch(args); n.hasNext();)
                asked.insert(n.next().captured(1), QDir(appSourceDir()).relativeFilePath(path));
        }
    }
    return asked;
}

} // namespace

// A screen asked for by a name nothing registered opens as the placeholder
// "Halaman ini sedang disiapkan.": every name the code asks for is registered.
class TstScreenNames : public zt::TestCase {
    Q_OBJECT

private slots:
    void everyScreenAskedForIsRegistered()
    {
        const QMultiMap<QString, QString> asked = namesAskedFor();
        // The scan found the sources (and not an empty folder).
        QVERIFY2(asked.size() > 10, qPrintable(appSourceDir()));
        QStringList missing;
        for (const QString &screen : asked.uniqueKeys()) {
            if (!ScreenCatalog::isRegistered(screen))
                missing << screen + QStringLiteral(" (") + QStringList(asked.values(screen)).join(u',')
                        + QStringLiteral(")");
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
    }

    // The named routes open registered screens too (the two built by the
    // route itself aside).
    void everyRouteOpensARegisteredScreen()
    {
        QStringList missing;
        for (const MyApp::Route &r : MyApp::routes()) {
            if (r.screen == QLatin1String("MainNavigation") || r.screen == QLatin1String("LoginPage"))
                continue;
            if (!ScreenCatalog::isRegistered(r.screen))
                missing << r.name + QStringLiteral(" -> ") + r.screen;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
    }

    // The screens the till's digital items open are made for real.
    void billPaymentScreensAreBuilt_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("history") << QStringLiteral("PpobRiwayatPage");
        QTest::newRow("deposit instructions") << QStringLiteral("PpobDepositDetailPage");
        QTest::newRow("sales screen of a narrow window") << QStringLiteral("PenjualanPage");
    }
    void billPaymentScreensAreBuilt()
    {
        QFETCH(QString, screen);
        QVERIFY(ScreenCatalog::isRegistered(screen));
    }

    // "Buat Deposit" hands the deposit on: the instructions show its amount
    // and the account to transfer to.
    void depositInstructionsShowTheDeposit()
    {
        const QVariantMap deposit { { QStringLiteral("de_amount"), QStringLiteral("150123") },
            { QStringLiteral("payment_name"), QStringLiteral("BCA") },
            { QStringLiteral("nomor_rekening"), QStringLiteral("1234567890") },
            { QStringLiteral("nama_rekening"), QStringLiteral("PT Zorvo") },
            { QStringLiteral("de_tanggal"), QDateTime::currentSecsSinceEpoch() } };
        std::unique_ptr<QWidget> page(
            ScreenCatalog::createWithArgument(QStringLiteral("PpobDepositDetailPage"), deposit));
        QStringList texts;
        for (const QLabel *l : page->findChildren<QLabel *>())
            texts << l->text();
        const QString all = texts.join(u'\n');
        QVERIFY2(all.contains(QStringLiteral("150.123")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("1234567890")), qPrintable(all));
    }
};

ZORVO_TEST(TstScreenNames)
#include "tst_screen_names.moc"
