/*
 * Walks the product import from its dialog to the stored rows, checking toasts, dialogs and the
 * produk table on the way. Each test works on a page widget over the local database file, with
 * ImportHelper pointed at a repository on that file and the file dialogs answered by fakes. A
 * fake's answer has to be set before the click that asks for it. The tests that store rows press
 * the preview's import button, wait until the preview is gone, then read the counts and refused
 * lines from the result dialog.
 */
#include "database/db_helper.h"
#include "engines.h"
#include "export_fakes.h"
#include "helpers/import_helper.h"
#include "repositories/sqlite/sqlite_produk_repository.h"
#include "screens/products/import_preview_dialog.h"
#include "screens/products/import_produk.h"
#include "screens/products/import_result_dialog.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"
#include "widgets/awesome_helper.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace zt_export;

class TstImportScreens : public zt::TestCase {
    Q_OBJECT

private slots:
    void init()
    {
        zt::TestCase::init();
        // The shop's own file, as the page stores to it: the import's own
        // thread opens a connection to the same file.
        DBHelper::closeForTests();
        // Borrowed from DBHelper, which owns the database. It is fetched after the close above so
        // that the pointer belongs to this test's opening and not to an earlier one.
        m_db = &DBHelper::database();
        m_source = localDatabaseSource();
        m_repo = std::make_unique<SqliteProdukRepository>(m_source);
        // ImportHelper gets a plain pointer while the fixture keeps ownership, so the repository
        // has to stay alive until cleanup() sets the helper back to null.
        ImportHelper::setRepo(m_repo.get());
        m_platform = std::make_unique<FakePlatform>();
        m_screen = std::make_unique<QWidget>();
        m_screen->setObjectName(QStringLiteral("produkPage"));
        m_screen->resize(1100, 700);
        m_screen->show();
    }
    // Takes things down in dependency order. The page goes while the fakes and the repository
    // still exist, ImportHelper lets go of the repository before it is destroyed, and m_db is
    // cleared before the database it points to is closed.
    void cleanup()
    {
        m_screen.reset();
        m_platform.reset();
        ImportHelper::setRepo(nullptr);
        m_repo.reset();
        m_db = nullptr;
        DBHelper::closeForTests();
        zt::TestCase::cleanup();
    }

    void refusedWithoutPermission()
    {
        // The second argument is the permission. With false the call ends in a toast on the page's
        // toast host, and the import dialog is never opened.
        ImportProduk::showImportDialog(m_screen.get(), false, QStringLiteral("pelanggan"), {});
        AwesomeToast *toast = AwesomeHelper::currentToast(AwesomeHelper::toastHost(m_screen.get()));
        QVERIFY(toast);
        QCOMPARE(toast->message(), QStringLiteral("Akses ditolak! Anda tidak memiliki izin import produk."));
        QVERIFY(!zt::ui::topLevel(QStringLiteral("importProdukDialog")));
    }

    // The template goes out as CSV under its .csv name; a cancelled dialog
    // says so instead of claiming a download.
    void templateDownload_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("toast");
        // "<path>": the place the user chose, named in the toast.
        QTest::newRow("pelanggan") << QStringLiteral("pelanggan") << false
                                   << QStringLiteral("Template berhasil didownload!\nTersimpan di: <path>");
        QTest::newRow("qty") << QStringLiteral("qty") << false
                             << QStringLiteral("Template berhasil didownload!\nTersimpan di: <path>");
        // The saver still holds a target path in this row, so the missing file shows that the
        // cancel was respected and not that there was nowhere to write.
        QTest::newRow("cancelled") << QStringLiteral("qty") << true << QStringLiteral("Penyimpanan file dibatalkan.");
    }
    void templateDownload()
    {
        QFETCH(QString, mode);
        QFETCH(bool, cancel);
        QFETCH(QString, toast);
        QTemporaryDir dir;
        // Only a path; nothing is created here. The file exists later only if the download wrote
        // it.
        const QString target = dir.filePath(QStringLiteral("t.csv"));
        m_platform->saver->answerPath = target;
        m_platform->saver->cancel = cancel;
        ImportProduk::showImportDialog(m_screen.get(), true, mode, {});
        auto *dialog = zt::ui::topLevel(QStringLiteral("importProdukDialog"));
        QVERIFY(dialog);
        zt::ui::click(zt::ui::need<QPushButton>(dialog, "importDownloadTemplateButton"));
        QVERIFY(dialog->isVisible()); // stays open
        // value(0) gives an empty request when the saver was never asked, so the comparison below
        // fails cleanly where at(0) would assert.
        const auto request = m_platform->saver->requests.value(0);
        // fileName() drops any folder in front of the suggested name. In mode "qty" the expected
        // name is template_produk_qty.csv.
        QCOMPARE(QFileInfo(request.suggestedName).fileName(),
            QStringLiteral("template_produk_") + mode + QStringLiteral(".csv"));
        QCOMPARE(request.extensions, QStringList { QStringLiteral("csv") });
        QCOMPARE(QFile::exists(target), !cancel);
        AwesomeToast *shown = AwesomeHelper::currentToast(AwesomeHelper::toastHost(m_screen.get()));
        QVERIFY(shown);
        // The toast gives the path with the platform's own separators. The cancelled text has no
        // "<path>", so replace() leaves it as it is.
        QCOMPARE(shown->message(), toast.replace(QStringLiteral("<path>"), QDir::toNativeSeparators(target)));
    }

    // A quantity template is picked while the dialog is in "pelanggan" mode. The mismatch has to
    // end in the failure dialog with the mode's name, and no preview may open.
    void wrongTemplateShowsImportFailed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("q.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ImportHelper::templateQuantityText().toUtf8());
        // Closed before the dialog reads the path, so that the buffered text is on disk by then.
        f.close();
        m_platform->selector->answerPath = path;
        ImportProduk::showImportDialog(m_screen.get(), true, QStringLiteral("pelanggan"), {});
        zt::ui::click(
            zt::ui::need<QPushButton>(zt::ui::topLevel(QStringLiteral("importProdukDialog")), "importPickFileButton"));
        QCOMPARE(m_platform->selector->requests.value(0).extensions, QStringList { QStringLiteral("csv") });
        auto *failed = zt::ui::topLevel<ImportFailedDialog>(QStringLiteral("importFailedDialog"));
        QVERIFY(failed);
        QCOMPARE(zt::ui::need<QLabel>(failed, "importFailedText")->text(),
            QStringLiteral("Template tidak sesuai mode! Gunakan template PELANGGAN."));
        QVERIFY(!zt::ui::topLevel(QStringLiteral("importPreviewDialog")));
    }

    // The owner's own file, as a spreadsheet on Windows saves it (";",
    // Windows-1252, a shortened barcode), picked through the dialog: read,
    // and the shortened barcode refused by its line with what to do.
    void windowsSpreadsheetFileThroughThePage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("produk.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Barcode;Nama Produk;Harga Jual\r\n899100;Cr\xE8me Kopi;12.500\r\n8,99E+12;Teh;\"15.000,-\"\r\n");
        f.close();
        m_platform->selector->answerPath = path;
        ImportProduk::showImportDialog(m_screen.get(), true, QStringLiteral("pelanggan"), {});
        zt::ui::click(
            zt::ui::need<QPushButton>(zt::ui::topLevel(QStringLiteral("importProdukDialog")), "importPickFileButton"));
        QVERIFY(!zt::ui::topLevel(QStringLiteral("importFailedDialog")));
        // The preview is waited for, not expected at once after the click. The failure dialog was
        // ruled out first, so a refused file is reported as such and not as a timeout.
        QVERIFY(zt::ui::waitUntil(
            [] { return zt::ui::topLevel<ImportPreviewDialog>(QStringLiteral("importPreviewDialog")) != nullptr; }));
        auto *preview = zt::ui::topLevel<ImportPreviewDialog>(QStringLiteral("importPreviewDialog"));
        auto *table = zt::ui::need<QTableView>(preview, "importPreviewTable");
        // Column 1 of the first row is the product name. The accent arriving intact shows that the
        // bytes were decoded as Windows-1252.
        QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("Cr\u00E8me Kopi"));
        // The dialog may be deleted when it closes. QPointer turns null in that case, so the wait
        // below can test for "gone or hidden" without touching a dead object.
        QPointer<ImportPreviewDialog> alive(preview);
        zt::ui::click(zt::ui::need<QPushButton>(preview, "importPreviewImportButton"));
        QVERIFY(zt::ui::waitUntil([&] { return !alive || !alive->isVisible(); }, 10000));
        auto *summary = zt::ui::topLevel<ImportResultDialog>(QStringLiteral("importResultDialog"));
        QVERIFY(summary);
        auto *errors = zt::ui::need<QAbstractItemView>(summary, "importResultErrors");
        // One refused row does not stop the import: it is listed here, and the other product is
        // looked up in the database below.
        QCOMPARE(errors->model()->rowCount(), 1);
        QVERIFY2(errors->model()->index(0, 0).data().toString().startsWith(
                     QStringLiteral("Baris 3: Barcode \"8,99E+12\" diubah spreadsheet")),
            qPrintable(errors->model()->index(0, 0).data().toString()));
        zt::saveScreenshot(summary, QStringLiteral("import_summary_windows_file"));
        QCOMPARE(m_repo->getProdukByBarcode(QStringLiteral("899100"))->value(QStringLiteral("nama")).toString(),
            QStringLiteral("Cr\u00E8me Kopi"));
    }

    // 120 rows: 50 lines shown, the rest counted; all imported with
    // progress; the summary's OK reloads the list.
    void previewImportAndSummary()
    {
        QTemporaryDir dir;
        QByteArray csv = "Barcode,Nama Produk,Harga Jual,Harga Level 2,Harga Level 3\r\n";
        // Each row has a quoted price with a thousands dot, a level 2 price, and an empty fifth
        // cell after the last comma. Row i carries barcode BRi, so the 120 barcodes are all
        // different.
        for (int i = 1; i <= 120; ++i)
            csv += "BR" + QByteArray::number(i) + ",Produk " + QByteArray::number(i) + ",\"1.500\",1400,\r\n";
        csv += "BR1,Kembar,2000\r\n";
        const QString path = dir.filePath(QStringLiteral("p.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(csv);
        f.close();
        int reloads = 0;
        // openFile() takes the path directly, so no picker is involved. The callback stands for
        // the list's reload and only counts its calls.
        ImportPreviewDialog *preview
            = ImportProduk::openFile(m_screen.get(), path, QStringLiteral("pelanggan"), [&] { ++reloads; });
        QVERIFY(preview);
        QVERIFY(zt::ui::waitVisible(preview));
        // The repeated BR1 is counted too: 120 + 1 = 121. It is turned away when the rows are
        // stored, not in the preview.
        QCOMPARE(
            zt::ui::need<QLabel>(preview, "importPreviewCount")->text(), QStringLiteral("121 produk akan diimport"));
        QCOMPARE(zt::ui::need<QLabel>(preview, "importPreviewMode")->text(), QStringLiteral("Mode: PELANGGAN"));
        QCOMPARE(zt::ui::need<QLabel>(preview, "importPreviewColumns")->text(), QStringLiteral("5 kolom"));
        auto *table = zt::ui::need<QTableView>(preview, "importPreviewTable");
        // The table stops at 50 rows; the label further down gives the remainder, 121 - 50 = 71.
        QCOMPARE(table->model()->rowCount(), 50);
        QCOMPARE(table->model()->columnCount(), 5);
        // The row lacks the cell: shown as the 0 it will be stored as.
        QCOMPARE(table->model()->index(0, 4).data().toString(), QStringLiteral("0"));
        // Prices as they will be stored, not as the sheet wrote them.
        QCOMPARE(table->model()->index(0, 2).data().toString(), QStringLiteral("1500"));
        QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nama Produk"));
        auto *more = zt::ui::need<QLabel>(preview, "importPreviewMore");
        QVERIFY(more->isVisible());
        QCOMPARE(more->text(), QStringLiteral("... dan 71 produk lainnya"));
        zt::saveScreenshot(preview, QStringLiteral("import_preview"));

        QPointer<ImportPreviewDialog> alive(preview);
        zt::ui::click(zt::ui::need<QPushButton>(preview, "importPreviewImportButton"));
        // Checked directly after the click, with no waiting, so the import must be marked as
        // running and its buttons locked before the click returns.
        QVERIFY(preview->isImporting());
        QVERIFY(!zt::ui::need<QPushButton>(preview, "importPreviewCancelButton")->isEnabled());
        QCOMPARE(
            zt::ui::need<QPushButton>(preview, "importPreviewImportButton")->text(), QStringLiteral("Importing..."));
        preview->reject(); // cannot be left while importing
        QVERIFY(preview->isVisible());
        QVERIFY(zt::ui::waitUntil([&] { return !alive || !alive->isVisible(); }, 10000));

        auto *summary = zt::ui::topLevel<ImportResultDialog>(QStringLiteral("importResultDialog"));
        QVERIFY(summary);
        // The three numbers have to add up: 120 stored + 1 refused = 121 in all.
        QCOMPARE(zt::ui::need<QLabel>(summary, "importResultTotal")->text(), QStringLiteral("121"));
        QCOMPARE(zt::ui::need<QLabel>(summary, "importResultSuccess")->text(), QStringLiteral("120"));
        QCOMPARE(zt::ui::need<QLabel>(summary, "importResultFailed")->text(), QStringLiteral("1"));
        auto *errors = zt::ui::need<QAbstractItemView>(summary, "importResultErrors");
        QCOMPARE(errors->model()->rowCount(), 1);
        QVERIFY(errors->model()->index(0, 0).data().toString().startsWith(
            QStringLiteral("Baris 122: Barcode sudah terdaftar")));
        zt::saveScreenshot(summary, QStringLiteral("import_summary"));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM produk")).toInt(), 120);
        // "1.500" in the file is one thousand five hundred, since the dot separates thousands.
        // Read as a decimal point it would have been stored as 1.5.
        QCOMPARE(
            m_repo->getProdukByBarcode(QStringLiteral("BR7"))->value(QStringLiteral("harga_jual")).toDouble(), 1500.0);
        // Closing the preview does not reload the list. The callback waits for the summary's OK
        // and then runs exactly once.
        QCOMPARE(reloads, 0);
        zt::ui::click(zt::ui::need<QPushButton>(summary, "importResultOkButton"));
        QCOMPARE(reloads, 1);
    }

    // 3,000 rows stored while the window's own timer keeps firing: the
    // press returns at once, the progress bar moves, the dialog cannot be
    // left or pressed again, and every row is stored once.
    void aLongImportRunsOffTheWindow()
    {
        QTemporaryDir dir;
        constexpr int kRows = 3000;
        QByteArray csv = "Barcode,Nama Produk,Harga Jual,Harga Level 2,Harga Level 3\r\n";
        // The barcodes LB1 to LB3000 are all different, and both level prices are empty, so no row
        // is expected to fail.
        for (int i = 1; i <= kRows; ++i)
            csv += "LB" + QByteArray::number(i) + ",Barang " + QByteArray::number(i) + ",2500,,\r\n";
        const QString path = dir.filePath(QStringLiteral("besar.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(csv);
        f.close();
        ImportPreviewDialog *preview = ImportProduk::openFile(m_screen.get(), path, QStringLiteral("pelanggan"), {});
        QVERIFY(preview);
        QVERIFY(zt::ui::waitVisible(preview));
        auto *bar = zt::ui::need<QProgressBar>(preview, "importPreviewProgress");
        // Keeps the bar's values as they change; a value equal to the last one kept is not added
        // again.
        QList<int> seen;
        int ticks = 0;
        QTimer tick;
        tick.setInterval(1);
        // Runs in the window's event loop, so it can only fire while that loop is free. If storing
        // blocked the loop, neither the tick count nor the list of values would grow during the
        // import.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            ++ticks;
            if (seen.isEmpty() || seen.last() != bar->value())
                seen << bar->value();
        });
        tick.start();
        QPointer<ImportPreviewDialog> alive(preview);
        QPushButton *import = zt::ui::need<QPushButton>(preview, "importPreviewImportButton");
        // Taken just before the click, so that the comparison after the import covers the storing
        // alone and not the page's or the preview's earlier statements.
        const qint64 onTheWindow = m_db->statementCount();
        zt::ui::click(import);
        QVERIFY(preview->isImporting());
        QVERIFY(!import->isEnabled());
        import->click(); // disabled: nothing twice
        // The wait keeps the event loop turning, which lets the timer fire and the progress reach
        // the bar. The limit is a minute because of the 3,000 rows.
        QVERIFY(zt::ui::waitUntil([&] { return !alive || !alive->isVisible(); }, 60000));
        tick.stop();
        // Stored over the import's own connection: the window's ran nothing.
        QCOMPARE(m_db->statementCount(), onTheWindow);
        QVERIFY2(ticks > 1, qPrintable(QString::number(ticks)));
        // Painted on the way, not only at the end.
        QVERIFY2(std::any_of(seen.cbegin(), seen.cend(), [](int v) { return v > 0 && v < kRows - 1; }),
            qPrintable(QString::number(seen.size())));
        auto *summary = zt::ui::topLevel<ImportResultDialog>(QStringLiteral("importResultDialog"));
        QVERIFY(summary);
        QCOMPARE(zt::ui::need<QLabel>(summary, "importResultSuccess")->text(), QString::number(kRows));
        // This query runs on the window's own connection, so it comes after the statement counts
        // have been compared. Exactly 3,000 rows also shows that the second press stored nothing.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM produk WHERE barcode LIKE 'LB%'")).toInt(), kRows);
    }

private:
    Database *m_db = nullptr;
    DatabaseSource m_source;
    // Built on m_source and lent to ImportHelper as a plain pointer; the fixture is the owner.
    std::unique_ptr<SqliteProdukRepository> m_repo;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<QWidget> m_screen;
};

// The .moc include after this is needed because the Q_OBJECT class is declared in a source file
// and not in a header.
ZORVO_TEST(TstImportScreens)
#include "tst_import_screens.moc"
