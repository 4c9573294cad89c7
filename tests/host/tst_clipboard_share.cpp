/*
 * Shares files through ClipboardShare with a lambda in place of the system's folder opener, so no
 * file manager starts. A share leaves caption and image together in one clipboard entry, passes
 * the folder's address to the opener and answers through the callback. The replies are checked
 * without running the event loop, so the answer has to come during the call.
 */
#include "desktop_plugins.h"
#include "test_case.h"
#include "test_registry.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

// The desktop share layer: image and caption on the clipboard, the file's
// folder shown.
class TstClipboardShare : public zt::TestCase {
    Q_OBJECT

private slots:
    void sharesImageAndCaption()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Katalog_toko_kami_1.png"));
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path));
        QList<QUrl> opened;
        ClipboardShare share([&](const QUrl &url) {
            opened << url;
            return true;
        });
        // Starts as a failure, so ok() below can only come from the callback.
        PluginReply reply = PluginReply::failed(QStringLiteral("not answered"));
        share.shareFiles({ path }, QStringLiteral("📌 *Katalog - Toko Kami*"), [&](const PluginReply &r) { reply = r; });
        QVERIFY(reply.ok());
        const QMimeData *mime = QApplication::clipboard()->mimeData();
        QVERIFY(mime);
        QCOMPARE(mime->text(), QStringLiteral("📌 *Katalog - Toko Kami*"));
        QVERIFY(mime->hasImage());
        QCOMPARE(qvariant_cast<QImage>(mime->imageData()).size(), QSize(40, 20));
        // The opener gets the folder and not the image file, and is called just once.
        QCOMPARE(opened, QList<QUrl> { QUrl::fromLocalFile(dir.path()) });
    }

    void missingFileFails()
    {
        int opened = 0;
        ClipboardShare share([&](const QUrl &) {
            ++opened;
            return true;
        });
        PluginReply reply;
        share.shareFiles({ QStringLiteral("/nonexistent/katalog.png") }, QStringLiteral("x"),
            [&](const PluginReply &r) { reply = r; });
        QCOMPARE(reply.status, PluginReply::Status::Failed);
        // A file that cannot be shared must fail before the opener is reached.
        QCOMPARE(opened, 0);
    }
};

ZORVO_TEST(TstClipboardShare)
#include "tst_clipboard_share.moc"
