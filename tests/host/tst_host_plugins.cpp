// The host's plug-ins and its main window, in this process.
#include "app_window.h"
#include "desktop_plugins.h"
#include "plugin_registration.h"
#include "test_registry.h"
#include "ui_driver_ui.h"
#include "unavailable_plugins.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

// The expected registration order, which is alphabetical. The tests also take its first part to
// describe a registration that stopped early.
const QStringList kOrder = {
    QStringLiteral("cloud_firestore"),
    QStringLiteral("file_saver"),
    QStringLiteral("file_selector"),
    QStringLiteral("firebase_auth"),
    QStringLiteral("firebase_core"),
    QStringLiteral("geolocation"),
    QStringLiteral("permissions"),
    QStringLiteral("printing"),
    QStringLiteral("share"),
    QStringLiteral("sqlite"),
    QStringLiteral("url_launcher"),
};

// Returns the bytes and not a path, because the temporary folder is deleted on return. They are
// empty if the file cannot be read back.
QByteArray onePagePdf()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("struk.pdf"));
    {
        // The inner block ends the painter and then the writer, which completes the file before it
        // is read below.
        QPdfWriter pdf(path);
        QPainter p(&pdf);
        // QPdfWriter works at 1200 dots per inch by default, so this box is about 1.67 by 0.33
        // inches.
        p.drawText(QRect(0, 0, 2000, 400), Qt::AlignLeft, QStringLiteral("Total Rp 1.250.000"));
    }
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A reply that arrives through the callback, never during the call.
struct Captured {
    bool called = false;
    PluginReply reply;
    // The callback keeps a pointer to this object, so the Captured must stay in place until the
    // reply has come or can no longer come.
    PluginCallback callback()
    {
        return [this](const PluginReply &r) {
            called = true;
            reply = r;
        };
    }
};

} // namespace

class TstHostPlugins : public QObject {
    Q_OBJECT

private slots:
    void registersElevenInOrder()
    {
        PluginRegistry registry;
        QString error;
        QVERIFY(registerAllPlugins(registry, PluginOptions {}, &error));
        QVERIFY(error.isEmpty());
        QCOMPARE(registry.names(), kOrder);
        QVERIFY(registry.get<CloudFirestorePlugin>());
        // Being registered does not mean being usable: the entry is there, and isAvailable() tells
        // the caller not to count on it.
        QVERIFY(!registry.get<CloudFirestorePlugin>()->isAvailable());
        QCOMPARE(registry.get<SqlitePlugin>()->driverName(), QStringLiteral("QSQLITE"));
        QVERIFY(registry.get<SqlitePlugin>()->isDriverAvailable());
        QVERIFY(registry.get<UrlLauncherPlugin>());
        QVERIFY(registry.get<PrintingPlugin>());
    }

    void missingSqliteDriverStopsTheStart()
    {
        PluginRegistry registry;
        PluginOptions options;
        options.sqliteDriver = QStringLiteral("QNOSUCHSQL");
        QString error;
        QVERIFY(!registerAllPlugins(registry, options, &error));
        QVERIFY2(error.contains(QStringLiteral("QNOSUCHSQL")), qPrintable(error));
        // Registration stops at the first failure and keeps what came before. sqlite has index 9
        // in kOrder, so nine names remain, from cloud_firestore to share, and url_launcher is not
        // reached.
        QCOMPARE(registry.names(), kOrder.mid(0, kOrder.indexOf(QStringLiteral("sqlite"))));
        QVERIFY(!registry.get<SqlitePlugin>());
    }

    void registeringANameAgainReplacesItInPlace()
    {
        PluginRegistry registry;
        QVERIFY(registerAllPlugins(registry, PluginOptions {}));
        // This plugin registers under the sqlite name again, so it takes over that place and is
        // not added as a twelfth entry.
        registry.add(std::make_unique<SqliteDriverPlugin>(QStringLiteral("QOTHER")));
        QCOMPARE(registry.names(), kOrder);
        QCOMPARE(registry.get<SqlitePlugin>()->driverName(), QStringLiteral("QOTHER"));
    }

    void urlLauncherOpensOnlyLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("launchable");
        QTest::newRow("https") << QStringLiteral("https://example.com/katalog") << true;
        QTest::newRow("http") << QStringLiteral("http://192.168.1.10:8080/") << true;
        QTest::newRow("whatsapp web link") << QStringLiteral("https://wa.me/6281234567890?text=Halo") << true;
        QTest::newRow("whatsapp app link") << QStringLiteral("whatsapp://send?phone=6281234567890") << true;
        QTest::newRow("mail") << QStringLiteral("mailto:toko@example.com") << true;
        QTest::newRow("phone") << QStringLiteral("tel:+6281234567890") << true;
        QTest::newRow("local file") << QStringLiteral("file:///usr/bin/xterm") << false;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
        // The scheme is allowed, but three slashes leave the host empty and make the rest a path,
        // so a web address also needs a host.
        QTest::newRow("http without host") << QStringLiteral("http:///etc/passwd") << false;
        QTest::newRow("empty") << QString() << false;
        // Without a scheme this parses as a relative path, so the well-known host name does not
        // help.
        QTest::newRow("no scheme") << QStringLiteral("wa.me/62812") << false;
    }

    void urlLauncherOpensOnlyLinks()
    {
        QFETCH(QString, url);
        QFETCH(bool, launchable);
        DesktopUrlLauncher launcher;
        QCOMPARE(launcher.canLaunch(QUrl(url)), launchable);
        // launch() is tried only for refused addresses; an accepted one would open a real program
        // on the machine running the tests. It also shows that launch() refuses by itself, without
        // canLaunch() being asked first.
        if (!launchable)
            QVERIFY(!launcher.launch(QUrl(url)));
    }

    void missingFacilitiesFailLater()
    {
        UnavailableFirebaseAuth auth;
        UnavailableFirebaseCore core;
        UnavailableGeolocation geo;
        UnavailableShare share;
        Captured a, c, g, sf, st;
        auth.signInWithGoogle(QStringLiteral("id"), QStringLiteral("access"), a.callback());
        core.initializeApp(c.callback());
        geo.currentPosition(g.callback());
        share.shareFiles({ QStringLiteral("/tmp/katalog.png") }, QStringLiteral("Katalog"), sf.callback());
        share.shareText(QStringLiteral("Struk"), st.callback());
        // The replies must wait for the event loop, so a caller can finish its own set-up before
        // its callback runs. Nothing has turned the loop yet, so none may have arrived.
        for (Captured *x : { &a, &c, &g, &sf, &st })
            QVERIFY(!x->called);
        QTRY_VERIFY(a.called && c.called && g.called && sf.called && st.called);
        for (Captured *x : { &a, &c, &g, &sf, &st }) {
            QCOMPARE(x->reply.status, PluginReply::Status::Failed);
            QVERIFY(!x->reply.error.isEmpty());
        }
        QCOMPARE(sf.reply.error, QStringLiteral("Fitur berbagi tidak tersedia di perangkat ini"));

        UnavailablePermissions permissions;
        bool answered = false;
        PermissionsPlugin::Answer answer;
        using P = PermissionsPlugin::Permission;
        // One request for three permissions gets one answer that holds a status for each of them,
        // again only after the call has returned.
        permissions.request(
            { P::Bluetooth, P::BluetoothConnect, P::Location }, [&](const PermissionsPlugin::Answer &r) {
                answered = true;
                answer = r;
            });
        QVERIFY(!answered);
        QTRY_VERIFY(answered);
        QCOMPARE(answer.size(), 3);
        QCOMPARE(answer.value(P::BluetoothConnect), PermissionsPlugin::Status::Unavailable);
    }

    void saveDialogAnswersThePathOrCancelled()
    {
        QWidget parent;
        DialogFileSaver saver(&parent);
        QTemporaryDir dir;
        Captured saved;
        saver.chooseSavePath({ QStringLiteral("Simpan Katalog Harga (.PNG)"), QStringLiteral("Katalog_Harga.png"),
                                 { QStringLiteral("png") } },
            saved.callback());
        // chooseSavePath() returns with the dialog still open, so the test can find it among the
        // top-level widgets and work it like a user.
        auto *dialog = zt::ui::topLevel<QFileDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Simpan Katalog Harga (.PNG)"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("png"));
        // Its words are Indonesian, as the screen that opened it.
        QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Simpan"));
        QCOMPARE(dialog->labelText(QFileDialog::Reject), QStringLiteral("Batal"));
        QCOMPARE(dialog->labelText(QFileDialog::FileName), QStringLiteral("Nama file:"));
        // So are the toolkit's own words inside it: tool tips and column heads.
        auto *back = dialog->findChild<QToolButton *>(QStringLiteral("backButton"));
        QVERIFY(back);
        // Polled and not compared once, which allows the words to be put in after the dialog has
        // appeared.
        QTRY_COMPARE(back->toolTip(), QStringLiteral("Kembali"));
        auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(details);
        QCOMPARE(details->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nama"));
        // Column 3 of the file system model is the modification date, after name, size and type.
        QCOMPARE(details->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Tanggal Diubah"));
        const QString path = dir.filePath(QStringLiteral("Katalog_Harga.png"));
        dialog->selectFile(path);
        // QFileDialog makes accept() protected, while QDialog has it public. The function is
        // virtual, so the call through the base still runs the file dialog's own checks.
        static_cast<QDialog *>(dialog)->accept();
        QTRY_VERIFY(saved.called);
        QCOMPARE(saved.reply.status, PluginReply::Status::Done);
        QCOMPARE(saved.reply.value(), path);

        Captured cancelled;
        saver.chooseSavePath(
            { QStringLiteral("Simpan"), QStringLiteral("a.csv"), { QStringLiteral("csv") } }, cancelled.callback());
        dialog = zt::ui::topLevel<QFileDialog>();
        QVERIFY(dialog);
        dialog->reject();
        QTRY_VERIFY(cancelled.called);
        // Closing the dialog is reported as cancelled, not as a failure, and the same saver can be
        // used again after an earlier answer.
        QVERIFY(cancelled.reply.isCancelled());
    }

    // A file that is already there is replaced only after a question in the
    // screen's language; the toolkit's standard buttons elsewhere keep theirs.
    void saveDialogAsksBeforeReplacingAFile()
    {
        QWidget parent;
        DialogFileSaver saver(&parent);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("laporan.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("lama\n");
        f.close();
        Captured saved;
        saver.chooseSavePath(
            { QStringLiteral("Simpan Laporan"), QStringLiteral("laporan.csv"), { QStringLiteral("csv") } },
            saved.callback());
        auto *dialog = zt::ui::topLevel<QFileDialog>();
        QVERIFY(dialog);
        dialog->setDirectory(dir.path());
        dialog->selectFile(path);
        QString question;
        QStringList buttons;
        // Queued before accept(), because the question runs its own event loop inside that call
        // and nothing after it would run until the box is answered. The timer fires in that inner
        // loop and presses Yes.
        QTimer::singleShot(0, dialog, [&] {
            // If no question came up this is null, question stays empty and the comparison after
            // accept() fails.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            question = box->text();
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            box->button(QMessageBox::Yes)->click();
        });
        static_cast<QDialog *>(dialog)->accept();
        QCOMPARE(question, QStringLiteral("laporan.csv sudah ada.\nGanti file tersebut?"));
        // The order of buttons in a message box depends on the platform's style, so they are
        // sorted before comparing.
        buttons.sort();
        QCOMPARE(buttons, (QStringList { QStringLiteral("&Tidak"), QStringLiteral("&Ya") }));
        QTRY_VERIFY(saved.called);
        QCOMPARE(saved.reply.value(), path);
        QTRY_VERIFY(!zt::ui::topLevel<QFileDialog>());

        // A message box made outside the file dialog still says &Yes, so the translation must not
        // be installed for the whole program.
        QMessageBox other(
            QMessageBox::Question, QStringLiteral("t"), QStringLiteral("t"), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(other.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
    }

    void openDialogAnswersTheChosenFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("produk.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("nama;harga\n");
        f.close();
        DialogFileSelector selector(nullptr);
        Captured chosen;
        selector.chooseFiles({ QStringLiteral("Pilih File"), { QStringLiteral("csv") }, false }, chosen.callback());
        auto *dialog = zt::ui::topLevel<QFileDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Buka"));
        QCOMPARE(dialog->labelText(QFileDialog::LookIn), QStringLiteral("Lokasi:"));
        dialog->setDirectory(dir.path());
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
        QTRY_VERIFY(chosen.called);
        // The whole list is compared, so a second path in the reply would fail as well.
        QCOMPARE(chosen.reply.values, QStringList { path });
    }

    void printPreviewShowsThePdf()
    {
        PreviewPrinting printing(nullptr);
        Captured broken;
        printing.layoutPdf("bukan pdf", QStringLiteral("Struk"), broken.callback());
        // Bytes that are not a PDF are answered during the call, with no event loop turn, and no
        // preview is opened.
        QVERIFY(broken.called);
        QCOMPARE(broken.reply.status, PluginReply::Status::Failed);
        QVERIFY(!zt::ui::topLevel<QPrintPreviewDialog>());

        Captured closed;
        const QByteArray pdf = onePagePdf();
        // onePagePdf() returns nothing when it fails, so this keeps a fault in the sample from
        // looking like one in the preview.
        QVERIFY(pdf.startsWith("%PDF"));
        printing.layoutPdf(pdf, QStringLiteral("Struk"), closed.callback());
        auto *dialog = zt::ui::topLevel<QPrintPreviewDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->printer()->docName(), QStringLiteral("Struk"));
        dialog->reject();
        QTRY_VERIFY(closed.called);
        // Closing the preview without printing counts as cancelled.
        QVERIFY(closed.reply.isCancelled());
    }

    void printPreviewUsesAHighResolutionPrinter()
    {
        PreviewPrinting printing(nullptr);
        Captured closed;
        printing.layoutPdf(onePagePdf(), QStringLiteral("Laporan"), closed.callback());
        auto *dialog = zt::ui::topLevel<QPrintPreviewDialog>();
        QVERIFY(dialog);
        // The screen-resolution default printer made soft ~100 ppi pages.
        QVERIFY2(dialog->printer()->resolution() >= 300, qPrintable(QString::number(dialog->printer()->resolution())));
        dialog->reject();
        QTRY_VERIFY(closed.called);
    }

    void printedPagesMatchTheDocumentAtThePrintersResolution_data()
    {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("pageDpi"); // the resolution of the page images sent
        QTest::newRow("300 dpi printer") << 300 << 300;
        // The page images stop at 600 dpi although the printer runs at 1200, while the 300 dpi
        // printer gets images at its full resolution.
        QTest::newRow("1200 dpi file printer") << 1200 << 600;
    }

    void printedPagesMatchTheDocumentAtThePrintersResolution()
    {
        QFETCH(int, resolution);
        QFETCH(int, pageDpi);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("laporan.pdf"));
        {
            // The inner block closes the file, which writes out its contents before the document
            // is loaded from it.
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(onePagePdf());
        }
        QPdfDocument document;
        QCOMPARE(document.load(source), QPdfDocument::Error::None);
        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        printer.setResolution(resolution);
        // Without margins the page is printed at its original place, so both renderings can be
        // compared pixel by pixel.
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        paintPdfPages(document, &printer);

        QPdfDocument result;
        QCOMPARE(result.load(printed), QPdfDocument::Error::None);
        QCOMPARE(result.pageCount(), 1);
        // The bands meet where they should: the print looks like the document.
        const QSize size(595, 842);
        const QImage want = document.render(0, size).convertToFormat(QImage::Format_Grayscale8);
        const QImage got = result.render(0, size).convertToFormat(QImage::Format_Grayscale8);
        qint64 dark = 0;
        qint64 differ = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int a = qGray(want.pixel(x, y));
                const int b = qGray(got.pixel(x, y));
                dark += a < 128;
                // Only a grey difference above 96 of 255 counts, which lets through the soft edges
                // that differ when text has been turned into an image.
                differ += qAbs(a - b) > 96;
            }
        // A blank page would make the comparison below worthless, so the original has to show some
        // text first.
        QVERIFY(dark > 50);
        // Fewer than a tenth as many pixels may differ as are dark in the original: with 200 dark
        // pixels, 19 may differ and 20 fail.
        QVERIFY2(differ * 10 < dark, qPrintable(QStringLiteral("%1 of %2").arg(differ).arg(dark)));
        // The page images carry the printer's resolution, not the screen's.
        QProcess tool;
        tool.start(QStringLiteral("pdfimages"), { QStringLiteral("-list"), printed });
        // The list stays empty if the tool cannot start, does not finish in time or returns an
        // error. The test is then skipped at this point, after the pixel comparison has already
        // been made.
        const QString list = tool.waitForStarted(5000) && tool.waitForFinished(30000) && tool.exitCode() == 0
            ? QString::fromUtf8(tool.readAllStandardOutput())
            : QString();
        if (list.isEmpty())
            QSKIP("pdfimages is not installed");
        // Drops the two heading lines that pdfimages prints, the column names and the dashes, so
        // that one line per image is left.
        const QStringList lines = list.split(u'\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!lines.isEmpty());
        for (const QString &line : lines) {
            const QStringList cells = line.simplified().split(u' ');
            QVERIFY2(cells.size() > 13, qPrintable(line));
            // Cell 12, counted from 0, is the horizontal resolution. The allowance of 2 covers
            // rounding of the image size, so 598 to 602 pass for 600.
            QVERIFY2(qAbs(cells.at(12).toInt() - pageDpi) <= 2, qPrintable(line));
        }
    }

    void windowStaysHiddenWhenTheApplicationCannotStart_data()
    {
        QTest::addColumn<QString>("content"); // of data/libapp.so; empty: no file
        QTest::newRow("library missing") << QString();
        QTest::newRow("library broken") << QStringLiteral("junk");
    }

    void windowStaysHiddenWhenTheApplicationCannotStart()
    {
        QFETCH(QString, content);
        QTemporaryDir dir;
        EngineProject project = EngineProject::fromProgramFolder(dir.path(), {});
        QCOMPARE(project.dataFolder, dir.filePath(QStringLiteral("data")));
        QCOMPARE(project.appLibrary, dir.filePath(QStringLiteral("data/libapp.so")));
        // Only the row with content creates the data folder and the library, so the other row also
        // covers a program folder without data.
        if (!content.isEmpty()) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
            QFile f(project.appLibrary);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content.toUtf8());
        }
        AppWindow window(project);
        // create() has to report both cases by returning false and leaving an error text, not by
        // showing an empty window.
        QVERIFY(!window.create(QStringLiteral("Zorvo Offline Pro"), QRect(10, 10, 1280, 720)));
        QVERIFY(!window.errorString().isEmpty());
        // Gives the event loop 50 ms, so that a show queued during create() would have taken
        // effect before the window is checked.
        QTest::qWait(50);
        QVERIFY(!window.isVisible());
        QVERIFY(!window.hasShownFirstFrame());
        // No plugin may be left registered in a window whose application did not start.
        QVERIFY(window.plugins().isEmpty());
    }
};

ZORVO_TEST(TstHostPlugins)
#include "tst_host_plugins.moc"
