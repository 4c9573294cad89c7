/*
 * Checks what an import says before it replaces a branch's copy: nothing for a newer copy, a
 * question for an older one or one of a newer schema, and a refusal for a shop that another branch
 * already holds. The helpers write a shop's database, tie it to a branch row as the copy held, and
 * can give it an identity. Two tests drive DetailCabangPage and read its dialog, toast and row;
 * the last calls BranchCopies::checkImport directly. init() installs a file selector with a preset
 * answer, and cleanup() removes it.
 */
#include "../shell/menu_fixture.h"
#include "branch_fixture.h"
#include "branches/branch_copies.h"
#include "database/schema.h"
#include "database/sqlite_database.h"
#include "helpers/branch_db_helper.h"
#include "platform/platform_plugins.h"
#include "platform/plugin_interfaces.h"
#include "repositories/base/base_cabang_repository.h"
#include "screens/branches/detail_cabang_page.h"
#include "screenshot_ui.h"
#include "services/app_registry.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"
#include "widgets/app_navigator.h"
#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using zt_shell::MenuSession;

namespace {

// Answers inside chooseFiles itself, without a dialog, so a test sets answer before it starts the
// import. Left alone, it reports a cancelled choice.
class ImportSelector : public FileSelectorPlugin {
public:
    void chooseFiles(const Request &, PluginCallback done) override { done(answer); }
    PluginReply answer = PluginReply::cancelled();
};

// Gives the path only and creates nothing; writeShopCopy makes the folder when it writes there.
QString importDocsPath(const QString &name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(name);
}

// Looked up at each call and not kept, so a test gets the repository of the registry that is
// current at that moment.
BaseCabangRepository &importRepo()
{
    return AppRegistry::current()->get<BaseCabangRepository>();
}

// A picture of one shop: its sales begin on 1 December (the same first sale
// in every picture of it); `lastDay` adds a later sale; `version` is the
// schema version that wrote it. Written to `path`.
void writeShopCopy(const QString &path, const QString &dir, int sales, const QString &lastDay = {}, int version = 0,
    const QString &firstDay = QStringLiteral("2026-12-01"))
{
    QDir().mkpath(QFileInfo(path).path());
    {
        // The block ends the QFile before SQLite opens the same path; otherwise bytes still in its
        // buffer could be missing from the database.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bt::branchDatabase(dir, sales, 43400, firstDay));
    }
    std::unique_ptr<SqliteDatabase> db = SqliteDatabase::open(path);
    // The added sale is always at 15:00, which is why the expected question reads "08/12/2026
    // 15:00" for the day 2026-12-08.
    if (!lastDay.isEmpty())
        db->exec(QStringLiteral("INSERT INTO penjualan (no_faktur, tanggal, total, status) VALUES ('L', ?, 43400, "
                                "'completed')"),
            { QString(lastDay + QStringLiteral("T15:00:00.000")) });
    // Version 0 stands for the schema this program writes. Another number, such as 99, marks the
    // copy as written by a different one.
    db->setUserVersion(version > 0 ? version : schema::kVersion);
}

// The row has no db_filepath yet, so the branch holds no copy until holdCopy or an import gives it
// one.
qint64 addImportBranch(const QString &name)
{
    return importRepo().insertCabang({ { QStringLiteral("nama_cabang"), name },
        { QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00") } });
}

// The branch's copy as a file the head office imported before.
QString holdCopy(qint64 id, const QString &dir, int sales, const QString &lastDay,
    const QString &firstDay = QStringLiteral("2026-12-01"))
{
    // The branch id is part of the name, so the copies of two branches do not overwrite each
    // other. The row stores this bare name, not a path.
    const QString name = QStringLiteral("cabang_%1_1700000000000.db").arg(id);
    writeShopCopy(importDocsPath(name), dir, sales, lastDay, 0, firstDay);
    importRepo().updateCabang(id,
        { { QStringLiteral("db_filepath"), name },
            { QStringLiteral("terakhir_import"), QStringLiteral("05 Des 2026, 14:30") } });
    return name;
}

// Writes the shop's identity into a copy (a copy of this version holds one).
void giveIdentity(const QString &path, const QString &identity)
{
    std::unique_ptr<SqliteDatabase> db = SqliteDatabase::open(path);
    // Works whether or not the copy already has the table. The key is unique, so writing the same
    // identity into one copy twice would fail.
    db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS lan_sinkron (id INTEGER PRIMARY KEY, kunci TEXT UNIQUE, "
                            "id_lokal INTEGER, created_at TEXT)"));
    db->exec(QStringLiteral("INSERT INTO lan_sinkron (kunci) VALUES (?)"),
        { QString(QStringLiteral("toko/identitas/") + identity) });
}

// No toast gives an empty string, so a comparison with the expected text fails with a readable
// difference instead of a null pointer.
QString importToast(QWidget *w)
{
    AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(w));
    return t ? t->message() : QString();
}

} // namespace

// A branch copy is a picture of one day of one shop: an import that would go
// back in time, or count a shop a second time, says so first.
class TstBranchImport : public zt::TestCase {
    Q_OBJECT

private slots:
    void init()
    {
        zt::TestCase::init();
        auto selector = std::make_unique<ImportSelector>();
        // The pointer is taken before the move: m_plugins owns the selector from then on, and the
        // tests still need to set its answer.
        m_selector = selector.get();
        m_plugins.add(std::move(selector));
        PlatformPlugins::install(&m_plugins);
    }
    void cleanup()
    {
        // The installed registry is a member of this object, so it is taken out before the base
        // class cleans up.
        PlatformPlugins::install(nullptr);
        BranchDbHelper::closeDb();
        zt::TestCase::cleanup();
    }

    // The held copy ends on 10 December. The 12th is newer and goes through, the 8th would lose
    // two days and asks, and the last row is newer by date so that its schema 99 is the one reason
    // to ask.
    void anImportSaysWhatItWouldDo_data()
    {
        QTest::addColumn<QString>("lastDay"); // of the chosen copy; the held one runs to 10 Dec
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("asked"); // empty: imported without a question
        QTest::newRow("newer than the copy held") << QStringLiteral("2026-12-12") << 0 << QString();
        QTest::newRow("older than the copy held")
            << QStringLiteral("2026-12-08") << 0
            << QStringLiteral("Salinan ini lebih lama dari data cabang sekarang: penjualan terakhirnya 08/12/2026 "
                              "15:00, sedangkan data sekarang sampai 10/12/2026 15:00. Penjualan sesudah 08/12/2026 "
                              "15:00 akan hilang dari laporan cabang.");
        QTest::newRow("from a newer version")
            << QStringLiteral("2026-12-12") << 99
            << QStringLiteral("Salinan ini dibuat oleh versi aplikasi yang lebih baru (skema 99, aplikasi ini skema "
                              "%1): sebagian data mungkin tidak terbaca. Perbarui aplikasi di kantor pusat.")
                   .arg(schema::kVersion);
    }
    void anImportSaysWhatItWouldDo()
    {
        QFETCH(QString, lastDay);
        QFETCH(int, version);
        QFETCH(QString, asked);
        MenuSession s;
        const qint64 depok = addImportBranch(QStringLiteral("Depok"));
        const QString held = holdCopy(depok, home().path(), 5, QStringLiteral("2026-12-10"));
        const QString chosen = QDir(home().path()).filePath(QStringLiteral("kiriman.db"));
        writeShopCopy(chosen, home().path(), 4, lastDay, version);
        AppNavigator::of(s.page())->push(new DetailCabangPage(*importRepo().getCabangById(depok)));
        zt::ui::settle();
        auto *page = qobject_cast<DetailCabangPage *>(s.app.currentScreen());
        QVERIFY(page);

        // Reads the row from the database each time, so it shows what was saved and not what the
        // page still has in memory.
        const auto heldNow
            = [&] { return importRepo().getCabangById(depok)->value(QStringLiteral("db_filepath")).toString(); };
        m_selector->answer = PluginReply::done({ chosen });
        // The first pass cancels the question and the second accepts it, with the same file and
        // the same page. This also proves that a cancelled import can be started again. A row
        // without a question ends in the first pass.
        for (const bool keep : { false, true }) {
            page->importFromLocal();
            if (asked.isEmpty()) {
                QVERIFY(zt::ui::waitUntil([&] { return !page->isBusy(); }));
                QCOMPARE(importToast(page), QStringLiteral("Data cabang berhasil disinkronisasi!"));
                QVERIFY(heldNow() != held);
                return;
            }
            QDialog *question = nullptr;
            // importFromLocal returns while the question is still open, so the dialog has to be
            // waited for. The predicate stores it in question as it finds it.
            QVERIFY(zt::ui::waitUntil(
                [&] { return (question = zt::ui::topLevel<QDialog>(QStringLiteral("confirmDialog"))); }));
            QCOMPARE(zt::ui::need<QLabel>(question, "confirmMessage")->text(), asked);
            if (!keep)
                zt::saveScreenshot(question, QStringLiteral("branch_import_asked"));
            zt::ui::click(question, keep ? "confirmContinueButton" : "confirmCancelButton");
            // The page stays busy until the question is answered and the import has ended; the row
            // and folder are settled only after that.
            QVERIFY(zt::ui::waitUntil([&] { return !page->isBusy(); }));
            if (!keep) {
                // Nothing changes: the row keeps its copy, the new file is gone.
                QCOMPARE(heldNow(), held);
                // One file is left, the held copy: the one brought in for the question was removed
                // again on cancel.
                QCOMPARE(
                    QDir(QFileInfo(importDocsPath(held)).path()).entryList({ QStringLiteral("cabang_*") }).size(), 1);
            }
        }
        // Reached by the rows that ask, after the second pass accepted: the branch now points to
        // another copy.
        QVERIFY(heldNow() != held);
    }

    // The same shop's copy under a second branch would count its sales twice.
    void aShopAlreadyAnotherBranchIsRefused()
    {
        // Depok holds a shop whose sales start on 1 December. Bogor first takes a shop that starts
        // on 2 November, then is offered Depok's shop one day further on, to 11 December.
        MenuSession s;
        const qint64 depok = addImportBranch(QStringLiteral("Depok"));
        const qint64 bogor = addImportBranch(QStringLiteral("Bogor"));
        holdCopy(depok, home().path(), 6, QStringLiteral("2026-12-10"));
        // Another shop's copy is taken.
        const QString other = QDir(home().path()).filePath(QStringLiteral("bogor.db"));
        // The different first day is what makes this another shop; with the default day it would
        // begin like Depok's.
        writeShopCopy(other, home().path(), 3, QString(), 0, QStringLiteral("2026-11-02"));
        AppNavigator::of(s.page())->push(new DetailCabangPage(*importRepo().getCabangById(bogor)));
        zt::ui::settle();
        auto *page = qobject_cast<DetailCabangPage *>(s.app.currentScreen());
        QVERIFY(page);
        page->importFile(other);
        QVERIFY(zt::ui::waitUntil([&] { return !page->isBusy(); }));
        QCOMPARE(importToast(page), QStringLiteral("Data cabang berhasil disinkronisasi!"));

        const QString depokAgain = QDir(home().path()).filePath(QStringLiteral("depok.db"));
        writeShopCopy(depokAgain, home().path(), 6, QStringLiteral("2026-12-11"));
        // Read after the first import, so the check below compares with the copy Bogor really got.
        const QString bogorHeld = importRepo().getCabangById(bogor)->value(QStringLiteral("db_filepath")).toString();
        page->importFile(depokAgain);
        QVERIFY(zt::ui::waitUntil([&] { return !page->isBusy(); }));
        QCOMPARE(importToast(page),
            QStringLiteral("Gagal mengimpor dari memori: Salinan ini dari toko yang sama dengan cabang \"Depok\": "
                           "penjualannya akan terhitung dua kali. Import salinan itu di cabang \"Depok\", atau hapus "
                           "cabang itu dulu."));
        QCOMPARE(importRepo().getCabangById(bogor)->value(QStringLiteral("db_filepath")).toString(), bogorHeld);
        // Two files remain, one for each branch. A third would be the refused copy left in the
        // folder.
        QCOMPARE(QDir(QFileInfo(importDocsPath(bogorHeld)).path()).entryList({ QStringLiteral("cabang_*") }).size(), 2);
    }

    // A shop is known by its own identity, which no deleted sale changes; a
    // copy held from an earlier version (without one) by its first sale.
    void aCopyIsKnownByItsShopsIdentity_data()
    {
        // The identity decides when both copies have one: equal values refuse even with the first
        // sale gone, and bb22 against aa11 passes despite the same first sale. With none in the
        // held copy, the first sale decides.
        QTest::addColumn<QString>("heldIdentity");
        QTest::addColumn<QString>("incomingIdentity");
        QTest::addColumn<bool>("firstSaleDeleted");
        QTest::addColumn<bool>("refused");
        QTest::newRow("its first sale deleted since")
            << QStringLiteral("aa11") << QStringLiteral("aa11") << true << true;
        QTest::newRow("held from an earlier version") << QString() << QStringLiteral("aa11") << false << true;
        QTest::newRow("another shop, the same first sale")
            << QStringLiteral("bb22") << QStringLiteral("aa11") << false << false;
    }
    void aCopyIsKnownByItsShopsIdentity()
    {
        QFETCH(QString, heldIdentity);
        QFETCH(QString, incomingIdentity);
        QFETCH(bool, firstSaleDeleted);
        QFETCH(bool, refused);
        MenuSession s;
        const qint64 depok = addImportBranch(QStringLiteral("Depok"));
        const qint64 bogor = addImportBranch(QStringLiteral("Bogor"));
        const QString held = holdCopy(depok, home().path(), 6, QStringLiteral("2026-12-10"));
        if (!heldIdentity.isEmpty())
            giveIdentity(importDocsPath(held), heldIdentity);
        // checkImport is given a bare file name, so the incoming copy is placed in the documents
        // folder, under the id of the branch that would receive it.
        const QString incoming = QStringLiteral("cabang_%1_1700000000001.db").arg(bogor);
        writeShopCopy(importDocsPath(incoming), home().path(), 6, QStringLiteral("2026-12-11"));
        giveIdentity(importDocsPath(incoming), incomingIdentity);
        if (firstSaleDeleted) {
            // The connection lives in this block alone, so the deletion is finished before
            // checkImport looks at the file.
            std::unique_ptr<SqliteDatabase> db = SqliteDatabase::open(importDocsPath(incoming));
            db->exec(QStringLiteral("DELETE FROM penjualan WHERE id = (SELECT MIN(id) FROM penjualan)"));
        }
        // The receiving branch is left out of the list, as a newer copy of its own shop must not
        // count as a clash. Here that leaves Depok alone.
        Rows others;
        for (const Row &row : importRepo().getAllCabang()) {
            if (row.value(QStringLiteral("id")).toLongLong() != bogor)
                others.append(row);
        }
        const BranchCopies::ImportCheck check
            = BranchCopies::checkImport(*importRepo().getCabangById(bogor), others, incoming);
        // The refusal names the branch that already holds the shop, so the check covers both the
        // reason and the right name.
        QCOMPARE(check.refusal.contains(QStringLiteral("toko yang sama dengan cabang \"Depok\"")), refused);
    }

private:
    // Installed by address in init(), so it has to live as long as it is installed; cleanup() ends
    // that.
    PluginRegistry m_plugins;
    // Points into m_plugins, which owns the selector, and is set anew by each init().
    ImportSelector *m_selector = nullptr;
};

ZORVO_TEST(TstBranchImport)
#include "tst_branch_import.moc"
