/*
 * Takes two document pages through one shared test body by way of their common base, DocumentPage.
 * The page named by the data row is built, checked while still unshown, shown, compared with its
 * expected heading, then hidden and shown again. That order matters, because the loading checks
 * hold only before the first show.
 */
#include "screenshot_ui.h"
#include "test_registry.h"

#include "screens/auth/privacy_policy_page.h"
#include "screens/auth/terms_page.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <memory>

class TstDocumentPages : public QObject {
    Q_OBJECT

private slots:
    void pages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("heading");
        QTest::newRow("privacy") << QStringLiteral("privacy") << QStringLiteral("Kebijakan Privasi")
                                 << QStringLiteral("Kebijakan Privasi Zorvo Offline Pro");
        QTest::newRow("terms") << QStringLiteral("terms") << QStringLiteral("Syarat & Ketentuan")
                               << QStringLiteral("Syarat & Ketentuan Zorvo Offline Pro");
    }
    void pages()
    {
        QFETCH(QString, page);
        QFETCH(QString, title);
        QFETCH(QString, heading);

        std::unique_ptr<DocumentPage> w;
        if (page == QLatin1String("privacy"))
            w = std::make_unique<PrivacyPolicyPage>();
        else
            w = std::make_unique<TermsPage>();
        QCOMPARE(w->title(), title);
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("documentTitle"))->text(), title);

        // Nothing is loaded before the page is first shown.
        QVERIFY(w->isLoading());
        // A null result means the text widget does not exist yet, so showing the page has to
        // create it.
        QCOMPARE(w->findChild<QTextBrowser *>(QStringLiteral("documentText")), nullptr);

        w->resize(900, 640);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(!w->isLoading());
        auto *text = w->findChild<QTextBrowser *>(QStringLiteral("documentText"));
        QVERIFY(text);
        QVERIFY(text->isVisible());
        QVERIFY(text->isReadOnly());
        // Ties the loaded text to the page: a page that loaded the other document would fail here.
        QVERIFY(text->toPlainText().startsWith(heading));
        zt::saveScreenshot(w.get(), QStringLiteral("page_") + page);

        // Shown again: the same document, not a second one.
        w->hide();
        w->show();
        // A load repeated on each show would leave two browsers.
        QCOMPARE(w->findChildren<QTextBrowser *>().size(), 1);

        // A spy records only what is emitted after its construction, so it has to exist before the
        // click.
        QSignalSpy back(w.get(), &DocumentPage::backRequested);
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("backButton")), Qt::LeftButton);
        QCOMPARE(back.count(), 1);
    }
};

ZORVO_TEST(TstDocumentPages)
#include "tst_document_pages.moc"
