/*
 * Clicks through the home screen's review dialog and social links, then checks what the user sees,
 * what is stored in the preferences and which URLs end up in Session::opened. A test builds a
 * Session, answers the consent question, stores any contacts it needs and only then opens the
 * page, so the page starts from known preferences. Widgets are found by object name, so renaming
 * one in the screens breaks these tests.
 */
#include "home_fixture.h"
#include "screens/home/review_dialog.h"
#include "screenshot_ui.h"
#include "services/maker_services.h"
#include "test_case.h"
#include "test_registry.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

using zt_home::Session;

namespace {

// A missing key gives an invalid QVariant, whose toBool() is false, so a caller cannot tell
// "absent" from "stored as false" through this helper.
QVariant pref(const QString &key)
{
    return QSettings().value(key);
}

// Index 0 of the result is star 1. The state comes from the "filled" property of the buttons, so
// no pixels or icons are compared.
QList<bool> filledStars(QDialog *d)
{
    QList<bool> out;
    for (int k = 1; k <= 5; ++k)
        out << zt::ui::need<QToolButton>(d, QStringLiteral("reviewStar%1").arg(k))->property("filled").toBool();
    return out;
}

} // namespace

// Qt Test runs the private slots as test functions and feeds a slot from the one with the same
// name plus _data.
class TstReviewPrompt : public zt::TestCase {
    Q_OBJECT

private slots:
    void ratingChoosesTheBranch_data()
    {
        QTest::addColumn<int>("star"); // 0: leave the default
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("submitted");
        // Only the start of the link is compared, so the application id that follows is left open.
        const QString store = QStringLiteral("market://details?id=");
        QTest::newRow("default five") << 0 << QStringLiteral("⭐⭐⭐⭐⭐ Luar Biasa & Membantu")
                                      << QStringLiteral("Tulis Ulasan & Beri 5 Bintang") << store << true;
        // Four stars share the texts of the default five and also go to the store; three is the
        // first rating on the other side of the boundary.
        QTest::newRow("four") << 4 << QStringLiteral("⭐⭐⭐⭐⭐ Luar Biasa & Membantu")
                              << QStringLiteral("Tulis Ulasan & Beri 5 Bintang") << store << true;
        QTest::newRow("three") << 3 << QStringLiteral("Kurang Puas / Ada Kendala")
                               << QStringLiteral("Ceritakan Kendala via WhatsApp") << QStringLiteral("https://wa.me/")
                               << false;
        QTest::newRow("two") << 2 << QStringLiteral("Kurang Puas / Ada Kendala")
                             << QStringLiteral("Ceritakan Kendala via WhatsApp") << QStringLiteral("https://wa.me/")
                             << false;
    }

    void ratingChoosesTheBranch()
    {
        QFETCH(int, star);
        QFETCH(QString, label);
        QFETCH(QString, button);
        QFETCH(QString, link);
        QFETCH(bool, submitted);
        Session s;
        zt_home::consentAnswered();
        // A low rating needs this contact: without it the dialog hides its action button and there
        // would be nothing to click.
        Session::setPref(
            MakerServices::preferenceKey(MakerServices::Contact::SupportWhatsApp), QStringLiteral("+62 812-0000-1111"));
        HomePage *page = s.open();
        zt::ui::click(zt::ui::need(page, "homeRatingCard"));
        QDialog *d = Session::dialog("reviewDialog");
        QVERIFY(d);
        // All five stars are filled before any click, which is the default the row with star 0
        // relies on.
        QCOMPARE(filledStars(d), QList<bool>(5, true));
        if (star)
            zt::ui::click(zt::ui::need(d, QStringLiteral("reviewStar%1").arg(star)));
        const int rating = star ? star : 5;
        // Stars fill from the left up to the rating: 3 gives true, true, true, false, false.
        QList<bool> expected;
        for (int k = 1; k <= 5; ++k)
            expected << (k <= rating);
        QCOMPARE(filledStars(d), expected);
        QCOMPARE(zt::ui::need<QLabel>(d, "reviewLabel")->text(), label);
        // Qt reads a single & in a button text as a shortcut marker, so a visible one is stored as
        // && and has to be folded back before comparing.
        QCOMPARE(
            zt::ui::need<QPushButton>(d, "reviewAction")->text().replace(QStringLiteral("&&"), QStringLiteral("&")),
            button);
        if (star == 3)
            zt::saveScreenshot(d, QStringLiteral("home_review_low"));
        zt::ui::click(zt::ui::need(d, "reviewAction"));
        // The wait also guards the first() calls below, which need a non-empty list.
        QVERIFY(zt::ui::waitUntil([&] { return !s.opened.isEmpty(); }));
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("reviewDialog")));
        const QString opened = s.opened.first().toString(QUrl::FullyEncoded);
        QVERIFY2(opened.startsWith(link), qPrintable(opened));
        // For low ratings this passes whether the key holds false or was not written.
        QCOMPARE(pref(QStringLiteral("review_has_submitted")).toBool(), submitted);
        if (!submitted) {
            // The message carries the chosen number, so row "two" expects "rating 2 bintang". Full
            // decoding turns the escaped spaces back into plain text.
            QCOMPARE(QUrlQuery(s.opened.first()).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
                QStringLiteral("Halo Admin Zorvo Offline, saya memberikan rating %1 bintang karena mengalami "
                               "kendala...")
                    .arg(rating));
        }
    }

    void storeFallsBackToTheWebPageThenToNothing()
    {
        Session s;
        zt_home::consentAnswered();
        // Links now count as failed, so one press leads to two attempts: the market address first,
        // the web page second.
        s.linksOpen = false;
        HomePage *page = s.open();
        zt::ui::click(zt::ui::need(page, "homeRatingCard"));
        QDialog *d = Session::dialog("reviewDialog");
        QVERIFY(d);
        zt::ui::click(zt::ui::need(d, "reviewAction"));
        QVERIFY(zt::ui::waitUntil([&] { return s.opened.size() == 2; }));
        QVERIFY(s.opened.at(0).toString().startsWith(QStringLiteral("market://details?id=")));
        QVERIFY(s.opened.at(1).toString().startsWith(QStringLiteral("https://play.google.com/store/apps/details?id=")));
    }

    void everyOpeningStampsThePromptTime()
    {
        Session s;
        zt_home::consentAnswered();
        HomePage *page = s.open();
        QDateTime clock(QDate(2026, 12, 14), QTime(9, 0));
        // The lambda captures the clock by reference, so changing the variable later moves the
        // time the page sees.
        HomeClock::setForTests([&clock] { return clock; });
        zt::ui::click(zt::ui::need(page, "homeStarButton"));
        QDialog *d = Session::dialog("reviewDialog");
        QVERIFY(d);
        // The time is stamped on opening, before a button is pressed, and in milliseconds since
        // the epoch.
        QCOMPARE(pref(QStringLiteral("review_last_prompt_time")).toLongLong(), clock.toMSecsSinceEpoch());
        zt::saveScreenshot(d, QStringLiteral("home_review_dialog"));
        zt::ui::click(zt::ui::need(d, "reviewLater"));
        zt::ui::settle();
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("reviewDialog")));
        // contains() is used because putting the dialog off must leave no key at all, not merely a
        // false one.
        QVERIFY(!QSettings().contains(QStringLiteral("review_has_submitted")));
        QVERIFY(s.opened.isEmpty());

        // Moving on by 90 seconds makes the second stamp 90000 ms larger, so the value left from
        // the first opening cannot pass. This time the dialog is opened from the card instead of
        // the star button.
        clock = clock.addSecs(90);
        zt::ui::click(zt::ui::need(page, "homeRatingCard"));
        QVERIFY(Session::dialog("reviewDialog"));
        QCOMPARE(pref(QStringLiteral("review_last_prompt_time")).toLongLong(), clock.toMSecsSinceEpoch());
    }

    void socialLinksOpenTheirPagesAndWhatsAppAsksWhich()
    {
        using MakerServices::Contact;
        Session s;
        zt_home::consentAnswered();
        Session::setPref(MakerServices::preferenceKey(Contact::SupportWhatsApp), QStringLiteral("6281200001111"));
        Session::setPref(MakerServices::preferenceKey(Contact::TikTok), QStringLiteral("https://contoh.id/tiktok"));
        Session::setPref(MakerServices::preferenceKey(Contact::YouTube), QStringLiteral("https://contoh.id/yt"));
        HomePage *page = s.open();
        // Threads has no address here: its card is not there to press.
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("homeSocialThreads")));
        zt::ui::click(zt::ui::need(page, "homeSocialTikTok"));
        zt::ui::click(zt::ui::need(page, "homeSocialYouTube"));
        // Comparing the whole list also fixes the order of the clicks and shows that each one
        // opened a single, unchanged address.
        QCOMPARE(s.opened,
            (QList<QUrl> {
                QUrl(QStringLiteral("https://contoh.id/tiktok")), QUrl(QStringLiteral("https://contoh.id/yt")) }));
        // WhatsApp opens a sheet with choices first; the link follows from the choice made there.
        zt::ui::click(zt::ui::need(page, "homeSocialWhatsApp"));
        QDialog *sheet = Session::dialog("homeWhatsAppSheet");
        QVERIFY(sheet);
        // No channel contact was stored, so the sheet offers the chat alone.
        QVERIFY(!sheet->findChild<QWidget *>(QStringLiteral("homeWhatsAppChannel")));
        zt::ui::click(zt::ui::need(sheet, "homeWhatsAppChat"));
        QCOMPARE(s.opened.last(), QUrl(QStringLiteral("https://wa.me/6281200001111")));
        QVERIFY(!sheet->isVisible());
    }

    // A build without the maker's contacts shows no link that would lead a
    // shop's messages to a stranger: no social section, no WhatsApp button
    // for a low rating.
    void withoutContactsNothingLeadsAnywhere()
    {
        Session s;
        zt_home::consentAnswered();
        HomePage *page = s.open();
        // The section exists but is hidden, unlike the Threads card above, which is not created;
        // hence isHidden() on a found widget.
        QVERIFY(zt::ui::need(page, "homeSocial")->isHidden());
        zt::ui::click(zt::ui::need(page, "homeRatingCard"));
        QDialog *d = Session::dialog("reviewDialog");
        QVERIFY(d);
        zt::ui::click(zt::ui::need(d, "reviewStar2"));
        QVERIFY(zt::ui::need(d, "reviewAction")->isHidden());
        // With the action hidden, this button still lets the user leave the dialog.
        QVERIFY(zt::ui::need(d, "reviewLater")->isVisible());
        QVERIFY(s.opened.isEmpty());
    }
};

// Q_OBJECT stands in a .cpp here, so the moc output has to be included after the class.
ZORVO_TEST(TstReviewPrompt)

#include "tst_review_prompt.moc"
