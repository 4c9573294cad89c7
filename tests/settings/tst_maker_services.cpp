/*
 * Checks how MakerServices turns stored preferences into service origins and contact links. One
 * test reads everything with no preference written; two data-driven tests write a string under
 * preferenceKey() and read it back through origin() or link() and their yes/no companions. Test
 * and tested code meet in the default QSettings store, so the first test needs a store without
 * those keys.
 */
#include "services/maker_services.h"
#include "test_case.h"
#include "test_registry.h"

#include <QSettings>
#include <QTest>

using MakerServices::Contact;
using MakerServices::Service;

// Test columns carry values by metatype, so addColumn and QFETCH need both types declared here,
// outside any namespace and before their first use.
Q_DECLARE_METATYPE(MakerServices::Contact)
Q_DECLARE_METATYPE(MakerServices::Service)

// The maker's services and contacts come from the build (empty by default)
// or from a preference given to a shop; nothing made up is ever used.
class TstMakerServices : public zt::TestCase {
    Q_OBJECT

private slots:
    void aPlainBuildNamesNoServiceAndNoContact()
    {
        for (Service service : { Service::BillPay, Service::CloudSync, Service::UsageReports }) {
            QVERIFY(MakerServices::builtIn(service).isEmpty());
            QVERIFY(!MakerServices::isSetUp(service));
            QVERIFY(!MakerServices::origin(service).isValid());
            QVERIFY(MakerServices::notSetUpText(service).contains(QStringLiteral("belum diatur di versi program ini")));
        }
        for (Contact contact : { Contact::SupportWhatsApp, Contact::YouTube, Contact::TikTok, Contact::Threads,
                 Contact::WhatsAppChannel, Contact::Download }) {
            QVERIFY(MakerServices::builtIn(contact).isEmpty());
            QVERIFY(!MakerServices::hasLink(contact));
        }
        // The number has its own accessor beside the link, so hasLink() being false does not by
        // itself prove it empty.
        QVERIFY(MakerServices::supportWhatsAppNumber().isEmpty());
    }

    void serviceOverride_data()
    {
        QTest::addColumn<Service>("service");
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("origin"); // empty: unusable
        // A lone trailing slash is dropped from the origin, whereas a real path, as in the "with a
        // path" row, gets the address refused.
        QTest::newRow("bill payment https") << Service::BillPay << "https://ppob.contoh.id/"
                                            << "https://ppob.contoh.id";
        // Surrounding blanks are trimmed and an explicit port is kept.
        QTest::newRow("cloud sync with port") << Service::CloudSync << "  https://sync.contoh.id:8443 "
                                              << "https://sync.contoh.id:8443";
        // Plain http passes for the loopback address; the next row has the same scheme with
        // another host and is refused.
        QTest::newRow("loopback http") << Service::UsageReports << "http://127.0.0.1:9000"
                                       << "http://127.0.0.1:9000";
        QTest::newRow("plain http elsewhere") << Service::BillPay << "http://ppob.contoh.id"
                                              << "";
        QTest::newRow("with a path") << Service::CloudSync << "https://sync.contoh.id/api"
                                     << "";
        QTest::newRow("with credentials") << Service::CloudSync << "https://u:p@sync.contoh.id"
                                          << "";
    }

    // A shop given an address uses it; one that is not a bare https origin
    // is set up but refused (the service says so, and sends nothing).
    void serviceOverride()
    {
        QFETCH(Service, service);
        QFETCH(QString, configured);
        QFETCH(QString, origin);
        QSettings().setValue(MakerServices::preferenceKey(service), configured);
        QVERIFY(MakerServices::isSetUp(service));
        // A refused address must come back as an empty QUrl, not as the text that was stored.
        QCOMPARE(MakerServices::origin(service), origin.isEmpty() ? QUrl() : QUrl(origin));
    }

    void contactOverride_data()
    {
        QTest::addColumn<Contact>("contact");
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("link"); // empty: hidden
        // Plus sign, space and hyphens go, and the remaining digits form the end of the link.
        QTest::newRow("support number written loosely") << Contact::SupportWhatsApp << "+62 812-3456-7890"
                                                        << "https://wa.me/6281234567890";
        // With no digit left there is no number to link to, so the contact is hidden.
        QTest::newRow("support number of letters only") << Contact::SupportWhatsApp << "tanya kami"
                                                        << "";
        QTest::newRow("youtube") << Contact::YouTube << "https://www.youtube.com/@contoh"
                                 << "https://www.youtube.com/@contoh";
        QTest::newRow("download page") << Contact::Download << "https://contoh.id/unduh"
                                       << "https://contoh.id/unduh";
        // A contact needs a web address: this scheme and the mail one below are refused although
        // both parse as URLs.
        QTest::newRow("not a web page") << Contact::TikTok << "javascript:alert(1)"
                                        << "";
        QTest::newRow("mail link") << Contact::Threads << "mailto:a@contoh.id"
                                   << "";
        QTest::newRow("blank") << Contact::WhatsAppChannel << "   "
                               << "";
    }

    void contactOverride()
    {
        QFETCH(Contact, contact);
        QFETCH(QString, configured);
        QFETCH(QString, link);
        QSettings().setValue(MakerServices::preferenceKey(contact), configured);
        QCOMPARE(MakerServices::link(contact), link.isEmpty() ? QUrl() : QUrl(link));
        // hasLink() must agree with link(), or a contact could be shown that leads nowhere.
        QCOMPARE(MakerServices::hasLink(contact), !link.isEmpty());
    }
};

ZORVO_TEST(TstMakerServices)
#include "tst_maker_services.moc"
