/*
 * Drives a ThemeProvider through start, update, reload and a refused save, and compares its
 * colours with what QSettings holds. The keys theme_primary, theme_secondary and theme_background
 * link the two sides: a test either writes them before a provider reads them, or reads them back
 * after updateTheme. Colours are compared as 32-bit ARGB numbers, so alpha counts as much as hue.
 * The expected defaults can show only if no theme key is left in the settings when a test starts.
 */
#include "blocked_preferences.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/db_error.h"
#include "helpers/theme_provider.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

class TstThemeProvider : public zt::TestCase {
    Q_OBJECT

private slots:
    void freshInstallShowsDefaults()
    {
        ThemeProvider theme;
        QCOMPARE(theme.primaryColor().rgba(), 0xFF2196F3u);
        QCOMPARE(theme.secondaryColor().rgba(), 0xFFFF9800u);
        QCOMPARE(theme.backgroundColor().rgba(), 0xFFFFFFFFu);
    }

    void coloursSurviveRestart_data()
    {
        QTest::addColumn<uint>("primary");
        QTest::addColumn<uint>("secondary");
        QTest::addColumn<uint>("background");
        QTest::newRow("red green black") << 0xFFFF0000u << 0xFF00FF00u << 0xFF000000u;
        // 0x8000FF00 is 2147548928, above the signed 32-bit maximum, so a value saved as a signed
        // int would come out negative and fail the comparison on disk.
        QTest::newRow("transparent alpha kept") << 0x00FF0000u << 0x8000FF00u << 0x01020304u;
        // Zero is a real colour here: taking a stored 0 for a missing key would bring back the
        // default.
        QTest::newRow("fully transparent black") << 0x00000000u << 0x00000000u << 0x00000000u;
    }
    void coloursSurviveRestart()
    {
        QFETCH(uint, primary);
        QFETCH(uint, secondary);
        QFETCH(uint, background);
        {
            // The provider is destroyed at the end of this block, so the later checks cannot be
            // met from its members.
            ThemeProvider theme;
            QSignalSpy changed(&theme, &ThemeProvider::changed);
            theme.updateTheme(QColor::fromRgba(primary), QColor::fromRgba(secondary), QColor::fromRgba(background));
            QCOMPARE(changed.count(), 1);
            QCOMPARE(theme.primaryColor().rgba(), primary);
        }

        // On disk as one integer each, the whole 32-bit ARGB value.
        const QString path = QSettings().fileName();
        QSettings onDisk(path, QSettings::IniFormat);
        // Compared as text to pin the form: 0xFFFF0000 must read 4294901760, neither -65536 nor a
        // colour name.
        QCOMPARE(onDisk.value(QStringLiteral("theme_primary")).toString(), QString::number(primary));
        QCOMPARE(onDisk.value(QStringLiteral("theme_secondary")).toString(), QString::number(secondary));
        QCOMPARE(onDisk.value(QStringLiteral("theme_background")).toString(), QString::number(background));

        // The next start reads them before its first frame.
        ThemeProvider restarted;
        QCOMPARE(restarted.primaryColor().rgba(), primary);
        QCOMPARE(restarted.secondaryColor().rgba(), secondary);
        QCOMPARE(restarted.backgroundColor().rgba(), background);
        QCOMPARE(restarted.themeData().primary.rgba(), primary);
    }

    void missingOrUnreadableKeyGivesItsDefault_data()
    {
        QTest::addColumn<QVariant>("storedPrimary");
        QTest::addColumn<uint>("expected");
        // An invalid QVariant stands for no key at all; the test then skips the write.
        QTest::newRow("missing") << QVariant() << 0xFF2196F3u;
        QTest::newRow("not a number") << QVariant(QStringLiteral("biru")) << 0xFF2196F3u;
        // -65536 has the 32-bit pattern 0xFFFF0000, so the negative form must give the same opaque
        // red.
        QTest::newRow("stored as signed 32-bit") << QVariant(qint64(-65536)) << 0xFFFF0000u;
        QTest::newRow("stored as unsigned") << QVariant(qint64(4278255360)) << 0xFF00FF00u;
    }
    void missingOrUnreadableKeyGivesItsDefault()
    {
        QFETCH(QVariant, storedPrimary);
        QFETCH(uint, expected);
        {
            QSettings settings;
            if (storedPrimary.isValid())
                settings.setValue(QStringLiteral("theme_primary"), storedPrimary);
            // The background is stored in each row and the secondary in none, so a bad primary
            // must neither spoil a good neighbour nor stop a default.
            settings.setValue(QStringLiteral("theme_background"), qint64(0xFF000000u));
        }
        ThemeProvider theme;
        QCOMPARE(theme.primaryColor().rgba(), expected);
        QCOMPARE(theme.secondaryColor().rgba(), 0xFFFF9800u);
        QCOMPARE(theme.backgroundColor().rgba(), 0xFF000000u);
    }

    void loadNotifiesOnce()
    {
        ThemeProvider theme;
        QSettings().setValue(QStringLiteral("theme_secondary"), qint64(0xFF123456u));
        // Attached after construction, so the count covers loadTheme alone.
        QSignalSpy changed(&theme, &ThemeProvider::changed);
        theme.loadTheme();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(theme.secondaryColor().rgba(), 0xFF123456u);
    }

    void failedWriteKeepsColours()
    {
        ThemeProvider theme;
        const BlockedPreferences blocked;
        // Without a block in force, the exception expected below would prove nothing.
        QVERIFY(blocked.active());
        QSignalSpy changed(&theme, &ThemeProvider::changed);
        QVERIFY_THROWS_EXCEPTION(DbError, theme.updateTheme(Qt::red, Qt::green, Qt::black));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(theme.primaryColor().rgba(), 0xFF2196F3u);
        QCOMPARE(theme.backgroundColor().rgba(), 0xFFFFFFFFu);
        // Nothing unsaved lingers for the next reader in this process.
        QVERIFY(!QSettings().contains(QStringLiteral("theme_primary")));
    }

    void themeDataUsesTheColours_data()
    {
        QTest::addColumn<uint>("primary");
        QTest::addColumn<uint>("background");
        QTest::addColumn<uint>("onPrimary");
        QTest::addColumn<bool>("darkText");
        QTest::newRow("blue on white") << 0xFF2196F3u << 0xFFFFFFFFu << 0xFFFFFFFFu << true;
        // Both rows need opposite shades on the primary colour and on the background, so one
        // choice shared by the two would fail.
        QTest::newRow("yellow on black") << 0xFFFFEB3Bu << 0xFF000000u << 0xFF1C1B1Fu << false;
    }
    void themeDataUsesTheColours()
    {
        QFETCH(uint, primary);
        QFETCH(uint, background);
        QFETCH(uint, onPrimary);
        QFETCH(bool, darkText);
        ThemeProvider theme;
        theme.updateTheme(QColor::fromRgba(primary), QColor::fromRgba(0xFFFF9800u), QColor::fromRgba(background));
        const ThemeData data = theme.themeData();
        QCOMPARE(data.primary.rgba(), primary);
        QCOMPARE(data.secondary.rgba(), 0xFFFF9800u);
        QCOMPARE(data.background.rgba(), background);
        QCOMPARE(data.onPrimary.rgba(), onPrimary);
        QCOMPARE(data.palette.color(QPalette::Window).rgba(), background);
        QCOMPARE(data.palette.color(QPalette::Highlight).rgba(), primary);
        QCOMPARE(data.palette.color(QPalette::HighlightedText).rgba(), onPrimary);
        // Lightness runs from 0 to 255; testing the half leaves the exact text shade open.
        QCOMPARE(data.palette.color(QPalette::WindowText).lightness() < 128, darkText);
    }
};

ZORVO_TEST(TstThemeProvider)
#include "tst_theme_provider.moc"
