/*
 * Drives the export screens from choice to result: sheet, save dialog, background writing, then a
 * success dialog, snack bar or error toast. Each case gets a fresh FakePlatform and a shown 900 by
 * 640 window from init(). A case sets the fake saver's answer first, because the fake replies as
 * soon as it is asked, and then starts an export through ExportHelper. Results that come from the
 * writing thread are awaited with waitUntil, while those that follow directly from the saver's
 * reply are looked up at once.
 */
#include "export/export_job.h"
#include "export/pdf_helper.h"
#include "export/xlsx_table.h"
#include "export_fakes.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/elided_label.h"
#include "widgets/export_helper.h"
#include "widgets/export_progress_dialog.h"
#include "widgets/export_sheet.h"
#include "widgets/save_success_dialog.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace zt_export;

namespace {

ExportTable reportTable()
{
    // Five rows, the third of them empty, with numbers as well as text in the last. The title is
    // the first cell, which the CSV check relies on when it expects the file to begin with
    // "LAPORAN BIAYA" and a line break.
    return { { QStringLiteral("LAPORAN BIAYA") }, { QStringLiteral("Periode: 01/12/2026 s/d 15/12/2026") }, {},
        { QStringLiteral("No"), QStringLiteral("Jumlah") }, { 1, 15000.0 } };
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that can't be opened gives empty bytes, so the callers' startsWith checks fail for
    // it.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstExportScreens : public zt::TestCase {
    Q_OBJECT

private slots:
    void init()
    {
        // The base init() is called by hand because this slot hides it. The platform is installed
        // before the window exists, so nothing shown can reach for a missing plugin.
        zt::TestCase::init();
        m_platform = std::make_unique<FakePlatform>();
        m_screen = std::make_unique<QWidget>();
        m_screen->setObjectName(QStringLiteral("reportScreen"));
        m_screen->resize(900, 640);
        m_screen->show();
    }
    void cleanup()
    {
        // Reverse order of init(): the window goes while the fakes are still installed, and the
        // base cleans up last.
        m_screen.reset();
        m_platform.reset();
        zt::TestCase::cleanup();
    }

    // The sheet's cards run the export of their format; the success dialog
    // shows the suggested name and the real path, and copies the path.
    void sheetExportsChosenFormat_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("extension");
        QTest::newRow("excel") << QStringLiteral("exportExcelCard") << QStringLiteral("xlsx");
        QTest::newRow("csv") << QStringLiteral("exportCsvCard") << QStringLiteral("csv");
    }
    void sheetExportsChosenFormat()
    {
        QFETCH(QString, card);
        QFETCH(QString, extension);
        QTemporaryDir dir;
        // Differs from the suggested name on purpose. The saver is offered
        // Laporan_Biaya_2026-12-01.xlsx but answers nama_lain.xlsx, so the later checks can tell
        // which of the two the dialog shows.
        const QString chosen = dir.filePath(QStringLiteral("nama_lain.") + extension);
        m_platform->saver->answerPath = chosen;
        ExportSheet *sheet = ExportHelper::showExportOptions(
            QStringLiteral("Laporan_Biaya_2026-12-01"), m_screen.get(), reportTable(), QStringLiteral("Export Biaya"));
        QVERIFY(zt::ui::waitVisible(sheet));
        zt::ui::need<QLabel>(sheet, "exportSheetTitle");
        QCOMPARE(zt::ui::need<QLabel>(sheet, "exportSheetTitle")->text(), QStringLiteral("Export Biaya"));
        // Both data rows would save under the same picture name, so just the xlsx row takes
        // screenshots.
        if (extension == QLatin1String("xlsx"))
            zt::saveScreenshot(sheet, QStringLiteral("export_sheet"));
        QPointer<ExportSheet> guard(sheet);
        zt::ui::click(zt::ui::need<QPushButton>(sheet, qPrintable(card)));
        QVERIFY(zt::ui::waitUntil([&] { return !guard || !guard->isVisible(); }));

        // value(0) gives a default request when none was recorded, so the comparisons below fail
        // instead of reading past the end of the list.
        const auto request = m_platform->saver->requests.value(0);
        QCOMPARE(request.title, QStringLiteral("Pilih folder dan lokasi penyimpanan:"));
        QCOMPARE(QFileInfo(request.suggestedName).fileName(), QStringLiteral("Laporan_Biaya_2026-12-01.") + extension);
        QCOMPARE(request.extensions, QStringList { extension });
        // Written off the window's thread once the place was chosen.
        QVERIFY(zt::ui::waitUntil(
            [&] { return zt::ui::topLevel<SaveSuccessDialog>(QStringLiteral("saveSuccessDialog")) != nullptr; }));
        const QByteArray bytes = readFile(chosen);
        // An xlsx file is a ZIP archive and starts with "PK". The CSV must start with the title
        // itself, so a byte order mark in front of it would fail here.
        QVERIFY(extension == QLatin1String("xlsx") ? bytes.startsWith("PK") : bytes.startsWith("LAPORAN BIAYA\r\n"));

        auto *success = zt::ui::topLevel<SaveSuccessDialog>(QStringLiteral("saveSuccessDialog"));
        QVERIFY(success);
        QVERIFY(zt::ui::waitVisible(success));
        QCOMPARE(zt::ui::need<QLabel>(success, "saveSuccessPath")->text(), chosen);
        // The name she typed over the suggestion: the file that was written.
        QCOMPARE(zt::ui::need<ElidedLabel>(success, "saveSuccessFileName")->fullText(),
            QStringLiteral("nama_lain.") + extension);
        if (extension == QLatin1String("xlsx"))
            zt::saveScreenshot(success, QStringLiteral("export_success_dialog"));
        zt::ui::click(zt::ui::need<QPushButton>(success, "saveSuccessCopyButton"));
        QCOMPARE(QApplication::clipboard()->text(), chosen);
        QVERIFY(success->isVisible());
        // The snack bar is looked up on the dialog, not on the screen behind it, and the dialog
        // has to stay open after copying.
        SnackBar *snack = SnackBar::current(success);
        QVERIFY(snack);
        QCOMPARE(snack->text(), QStringLiteral("Lokasi file disalin ke clipboard!"));
        QCOMPARE(snack->durationMs(), 2000);
        QPointer<SaveSuccessDialog> alive(success);
        zt::ui::click(zt::ui::need<QPushButton>(success, "saveSuccessCloseButton"));
        QVERIFY(zt::ui::waitUntil([&] { return !alive || !alive->isVisible(); }));
    }

    // The sheet lies along the bottom edge of the window, centred, sized to
    // its content, and follows the window when it is resized while open.
    void sheetIsAnchoredToWindowBottom()
    {
        ExportSheet *sheet = ExportHelper::showExportOptions(
            QStringLiteral("Laporan"), m_screen.get(), reportTable(), QStringLiteral("Export Biaya"));
        QPointer<ExportSheet> guard(sheet);
        QVERIFY(zt::ui::waitVisible(sheet));
        QVERIFY(sheet->isModal());
        QVERIFY(sheet->windowFlags() & Qt::FramelessWindowHint);
        // Run once at each window size. The width may equal the window's but the height must stay
        // below it. A failed check returns from the lambda alone; the case is still marked as
        // failed, but its later steps run on.
        const auto checkAnchored = [&] {
            const QRect window = m_screen->geometry();
            const QRect box = sheet->geometry();
            QCOMPARE(box.bottom(), window.bottom());
            QCOMPARE(box.center().x(), window.center().x());
            QVERIFY(box.width() <= window.width());
            QVERIFY(box.height() < window.height());
            QVERIFY(box.height() >= sheet->minimumSizeHint().height());
        };
        checkAnchored();
        QCOMPARE(sheet->width(), 720);

        // The window shrinks from 900 to 600, below the sheet's 720, so the sheet must narrow to
        // 600 as well as move to the new bottom edge. The move is awaited because it may come
        // through the event loop.
        m_screen->resize(600, 800);
        QVERIFY(zt::ui::waitUntil([&] { return sheet->geometry().bottom() == m_screen->geometry().bottom(); }));
        checkAnchored();
        QCOMPARE(sheet->width(), 600);
        zt::ui::click(zt::ui::need<QWidget>(sheet, "exportSheetCloseButton"));
        QVERIFY(zt::ui::waitUntil([&] { return !guard || !guard->isVisible(); }));
    }

    void closeButtonExportsNothing()
    {
        ExportSheet *sheet = ExportHelper::showExportOptions(
            QStringLiteral("Laporan"), m_screen.get(), reportTable(), QStringLiteral("Export Biaya"));
        QPointer<ExportSheet> guard(sheet);
        zt::ui::click(zt::ui::need<QWidget>(sheet, "exportSheetCloseButton"));
        QVERIFY(zt::ui::waitUntil([&] { return !guard || !guard->isVisible(); }));
        // With no request recorded, the sheet closed without even asking for a place to save.
        QVERIFY(m_platform->saver->requests.isEmpty());
    }

    // A cancelled dialog is reported as cancelled, never as a saved file.
    void cancelledSaveIsReported()
    {
        m_platform->saver->cancel = true;
        ExportHelper::executeExport(m_screen.get(), reportTable(), QStringLiteral("Laporan"), QStringLiteral("csv"));
        // No waiting is needed: the fake cancels inside executeExport, before any writing starts.
        SnackBar *snack = SnackBar::current(m_screen.get());
        QVERIFY(snack);
        QCOMPARE(snack->text(), QStringLiteral("Penyimpanan file dibatalkan."));
        QCOMPARE(snack->durationMs(), 2000);
        QVERIFY(!zt::ui::topLevel<SaveSuccessDialog>(QStringLiteral("saveSuccessDialog")));
    }

    void failuresShowExportError_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("tooManyRows");
        QTest::addColumn<QString>("dialogFailure");
        QTest::addColumn<QString>("detail");
        // detail is the part of the toast's message that names the cause. The first row fails on
        // table size, the second on the dialog's own error, and the third has no dialog failure,
        // so the export goes on to a folder that doesn't exist.
        QTest::newRow("rows above the sheet limit")
            << QStringLiteral("excel") << true << QString() << QStringLiteral("1.048.576");
        QTest::newRow("dialog failed") << QStringLiteral("csv") << false << QStringLiteral("Folder tidak dapat dibuka")
                                       << QStringLiteral("Folder tidak dapat dibuka");
        QTest::newRow("unwritable path") << QStringLiteral("csv") << false << QString()
                                         << QStringLiteral("File tidak dapat ditulis");
    }
    void failuresShowExportError()
    {
        QFETCH(QString, format);
        QFETCH(bool, tooManyRows);
        QFETCH(QString, dialogFailure);
        QFETCH(QString, detail);
        ExportTable table = reportTable();
        // Pads the five report rows with empty ones to one row more than a sheet can hold.
        if (tooManyRows)
            table.resize(XlsxTable::maxRows + 1);
        // Empty for two of the data rows, which leaves the fake on its answerPath branch. Where it
        // is set, it wins over the path given next.
        m_platform->saver->failure = dialogFailure;
        m_platform->saver->answerPath = QStringLiteral("/nonexistent-folder/laporan.csv");
        ExportHelper::executeExport(m_screen.get(), table, QStringLiteral("Laporan"), format);
        AwesomeToast *toast = nullptr;
        QVERIFY(zt::ui::waitUntil([&] {
            toast = AwesomeHelper::currentToast(AwesomeHelper::toastHost(m_screen.get()));
            return toast != nullptr;
        }));
        QVERIFY2(toast->message().startsWith(QStringLiteral("Gagal export file:\n")), qPrintable(toast->message()));
        QVERIFY2(toast->message().contains(detail), qPrintable(toast->message()));
        QVERIFY(!zt::ui::topLevel<SaveSuccessDialog>(QStringLiteral("saveSuccessDialog")));
        // An oversized table must be refused before the user is asked for a path.
        if (tooManyRows)
            QVERIFY(m_platform->saver->requests.isEmpty());
    }

    // A long document is built only once she chose where it goes, off the
    // window's thread with its progress; "Batal" stops it and keeps nothing.
    void longPdfIsBuiltAfterThePlaceAndCanBeStopped_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("built") << false;
        QTest::newRow("stopped") << true;
    }
    void longPdfIsBuiltAfterThePlaceAndCanBeStopped()
    {
        QFETCH(bool, stop);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("panjang.pdf"));
        m_platform->saver->answerPath = path;
        QList<QStringList> rows;
        // Enough rows to keep the build running while the test finds the progress dialog and
        // presses its cancel button.
        for (int i = 0; i < 6000; ++i)
            rows << QStringList { QString::number(i + 1), QStringLiteral("Produk contoh ") + QString::number(i),
                QStringLiteral("Rp 15.000") };
        // Atomic because the build callback sets them on another thread while the test reads them
        // here.
        std::atomic<int> builds { 0 };
        std::atomic<bool> beforeThePlace { false };
        // Captures locals by reference, so the case must not return while a build is still
        // running. An empty request list at this point would mean that the build began before the
        // saver was asked.
        ExportHelper::PdfBuild build = [&](QIODevice &out, ExportProgress *progress) {
            beforeThePlace = m_platform->saver->requests.isEmpty();
            ++builds;
            PDFHelper::writePDF(out, rows, { QStringLiteral("No"), QStringLiteral("Nama"), QStringLiteral("Harga") },
                QStringLiteral("Laporan Panjang"), QStringLiteral("2026"), std::nullopt, progress);
        };
        ExportHelper::showPdfOptions(QStringLiteral("Laporan_Panjang"), m_screen.get(), build);
        QVERIFY(zt_export::chooseOnExportSheet("exportPdfCard"));
        QCOMPARE(m_platform->saver->requests.size(), 1);
        auto *progress = zt::ui::topLevel<ExportProgressDialog>(QStringLiteral("exportProgressDialog"));
        QVERIFY(progress);
        QPointer<ExportProgressDialog> alive(progress);
        if (stop) {
            zt::ui::click(zt::ui::need<QPushButton>(progress, "exportCancel"));
            // Waits for the dialog to be destroyed, not just hidden, and allows 30 seconds because
            // the build has to notice the stop first.
            QVERIFY(zt::ui::waitUntil([&] { return !alive; }, 30000));
            SnackBar *bar = SnackBar::current(m_screen.get());
            QVERIFY(bar);
            QCOMPARE(zt::ui::need<QLabel>(bar, "snackBarText")->text(), QStringLiteral("Export dibatalkan."));
            QVERIFY(!QFile::exists(path));
            // Looks at the whole folder, so a partly written file left under another name would
            // fail too.
            QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
            QVERIFY(!zt::ui::topLevel<SaveSuccessDialog>(QStringLiteral("saveSuccessDialog")));
        } else {
            // Waits for progress text containing " dari ". A build that ends before such text is
            // seen is accepted through the !alive part, which is why the screenshot below checks
            // alive again.
            QVERIFY(zt::ui::waitUntil(
                        [&] {
                            return alive
                                && alive->findChild<QLabel *>(QStringLiteral("exportProgressText"))
                                       ->text()
                                       .contains(QStringLiteral(" dari "));
                        },
                        30000)
                || !alive);
            if (alive)
                zt::saveScreenshot(alive, QStringLiteral("export_progress"));
            QVERIFY(zt::ui::waitUntil(
                [&] { return zt::ui::topLevel<SaveSuccessDialog>(QStringLiteral("saveSuccessDialog")) != nullptr; },
                60000));
            QVERIFY(readFile(path).startsWith("%PDF-"));
            // One build for one export: the document isn't made a second time for the progress or
            // the file.
            QCOMPARE(builds.load(), 1);
            QVERIFY2(!beforeThePlace, "the document was built before the place was chosen");
        }
    }

    // The screen closed while the dialog was open: the file is written, nothing shown.
    void closedScreenShowsNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.csv"));
        QWidget *screen = m_screen.get();
        // The saver answers only after the screen is gone.
        struct LateSaver : FileSaverPlugin {
            PluginCallback pending;
            void chooseSavePath(const Request &, PluginCallback done) override { pending = std::move(done); }
        };
        auto late = std::make_unique<LateSaver>();
        LateSaver *saver = late.get();
        // Added after the saver that FakePlatform registered; the check on pending below shows
        // that this one received the request.
        m_platform->registry.add(std::move(late));
        ExportHelper::executeExport(screen, reportTable(), QStringLiteral("Laporan"), QStringLiteral("csv"));
        QVERIFY(saver->pending);
        m_screen.reset();
        // By now the screen is destroyed and the temporary table passed to executeExport is gone,
        // so the export has to work from rows of its own and must not touch the window.
        saver->pending(PluginReply::done({ path }));
        QVERIFY(zt::ui::waitUntil([&] { return QFile::exists(path); }));
        QVERIFY(!zt::ui::topLevel<SaveSuccessDialog>(QStringLiteral("saveSuccessDialog")));
    }

private:
    // Declared before m_screen, so that it is destroyed after it even without cleanup().
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<QWidget> m_screen;
};

ZORVO_TEST(TstExportScreens)
#include "tst_export_screens.moc"
