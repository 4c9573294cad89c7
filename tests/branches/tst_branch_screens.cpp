/*
 * Drives the branch pages from end to end: the head office's overview, form and detail page, and
 * the branch's own page for pairing and sending. Each test opens a MenuSession or builds the page
 * itself, puts rows and copies in place through the helpers, scripts the replies of a local
 * SyncStub, and then checks texts, toasts, stored rows, files and the requests sent. Scripts, rows
 * and the selector's answer have to be ready before the click that uses them. Work runs in the
 * background, so a test waits for the page's busy, pulling or loading flag to drop before it looks
 * at results.
 */
#include "../shell/menu_fixture.h"
#include "branch_fixture.h"
#include "database/db_helper.h"
#include "database/secret_store.h"
#include "helpers/branch_db_helper.h"
#include "platform/platform_plugins.h"
#include "platform/plugin_interfaces.h"
#include "repositories/base/base_cabang_repository.h"
#include "screens/branch_reports/laporan_cabang_menu_page.h"
#include "screens/branches/detail_cabang_page.h"
#include "screens/branches/form_cabang_page.h"
#include "screens/branches/kirim_data_pusat_page.h"
#include "screens/branches/pantau_cabang_page.h"
#include "screenshot_ui.h"
#include "services/app_registry.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/elided_label.h"
#include "widgets/service_notice.h"
#include "widgets/snack_bar.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using zt_shell::MenuSession;

namespace {

// Calls back at once with the preset answer, so no real file dialog opens. A test that chooses a
// file sets answer first; the default is a cancelled choice.
class FakeSelector : public FileSelectorPlugin {
public:
    void chooseFiles(const Request &, PluginCallback done) override { done(answer); }
    PluginReply answer = PluginReply::cancelled();
};

// Returns the path without creating the folder; writeFile does that when a copy is written.
QString docsPathBranchScreens(const QString &name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(name);
}

// Makes the parent folder and replaces a file already there. The QFile closes on return, so the
// bytes are on hand for whoever opens the path next.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Gives an empty string when no toast is shown, so a failed comparison prints the expected text
// instead of ending in a null pointer.
QString toastOn(QWidget *w)
{
    AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(w));
    return t ? t->message() : QString();
}

// Asks the current registry each time instead of keeping a reference from one test to the next.
BaseCabangRepository &repo()
{
    return AppRegistry::current()->get<BaseCabangRepository>();
}

qint64 addBranch(const QString &name, const QVariantMap &more = {})
{
    QVariantMap row { { QStringLiteral("nama_cabang"), name },
        { QStringLiteral("created_at"), QStringLiteral("2025-01-01T00:00:00") } };
    // Inserted after the defaults, and an equal key replaces the earlier value, so a test can
    // override the name or the creation time as well as add columns.
    for (auto it = more.begin(); it != more.end(); ++it)
        row.insert(it.key(), it.value());
    return repo().insertCabang(row);
}

// A copy of a branch in the documents folder, named as the row says.
QString addCopy(qint64 id, int sales, double amount, const QString &dir)
{
    // The name follows the pattern cabang_, branch id, digits. With a fixed number, a second call
    // for the same branch would overwrite its first copy.
    const QString name = QStringLiteral("cabang_%1_1700000000000.db").arg(id);
    // The sales are dated today, so they fall within the current month that the pages show when
    // they open.
    writeFile(docsPathBranchScreens(name),
        bt::branchDatabase(dir, sales, amount, QDate::currentDate().toString(Qt::ISODate)));
    repo().updateCabang(id,
        { { QStringLiteral("db_filepath"), name },
            { QStringLiteral("terakhir_import"), QStringLiteral("05 Mar 2025, 14:30") } });
    return name;
}

// Returns the screen that is on top after the push, cast to T, and null if that is another kind of
// page. settle() comes first so that the navigator has finished the change.
template<class T> T *pushPage(MenuSession &s, QWidget *page)
{
    AppNavigator::of(s.page())->push(page);
    zt::ui::settle();
    return qobject_cast<T *>(s.app.currentScreen());
}

QStringList texts(QWidget *root, const QString &name)
{
    QStringList out;
    // Collects all labels of that name below root in the order of the widget tree, so the result
    // can be compared with the cards from top to bottom.
    for (QLabel *l : root->findChildren<QLabel *>(name)) {
        // An ElidedLabel may show a shortened text on a narrow card; fullText() keeps the
        // comparison independent of the width.
        if (auto *e = qobject_cast<ElidedLabel *>(l))
            out << e->fullText();
        else
            out << l->text();
    }
    return out;
}

} // namespace

class TstBranchScreens : public zt::TestCase {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void monitoringOverThreeCopies();
    void monitoringWithoutBranches();
    void pullOneAndAll();
    void deleteKeepsTheCopyFile();
    void branchSidePairPushUnpair();
    void branchSideWarnsOnMysql();
    void formCreatesSlotAndShowsPairing();
    void formManualAndRefusals();
    void detailImportRefusesNonDatabase();
    void detailImportAndFigures();

private:
    // Made anew for each test, so scripted replies and recorded requests do not carry over.
    std::unique_ptr<SyncStub> m_stub;
    PluginRegistry m_plugins;
    // Not owned: m_plugins holds the selector, and this pointer is for setting its answer.
    FakeSelector *m_selector = nullptr;
};

// The base class sets up first. The stub is then made the service to talk to before a test opens a
// page, so no request goes anywhere else.
void TstBranchScreens::init()
{
    zt::TestCase::init();
    m_stub = std::make_unique<SyncStub>();
    bt::useStub(*m_stub);
    auto selector = std::make_unique<FakeSelector>();
    // Taken before the move, because the unique_ptr is empty afterwards.
    m_selector = selector.get();
    m_plugins.add(std::move(selector));
    PlatformPlugins::install(&m_plugins);
}

// Undoes init() in reverse: the plugins go first, then the shared copy and the stub, and the base
// class cleans up last.
void TstBranchScreens::cleanup()
{
    PlatformPlugins::install(nullptr);
    BranchDbHelper::closeDb();
    m_stub.reset();
    zt::TestCase::cleanup();
}

// Three branches have copies and the fourth has none. The totals are 3 × 1000.25 + 2 × 1250000 + 1
// × 99.5 = 2503100.25 over 3 + 2 + 1 = 6 sales.
void TstBranchScreens::monitoringOverThreeCopies()
{
    MenuSession s;
    bt::registerHeadOffice();
    // Scripted before the page opens, as the page asks for the list by itself. Just B-2 is in it,
    // which is why a single push time is expected below.
    m_stub->scriptJson(QStringLiteral("list_snapshots.php"),
        R"({"status":"ok","branches":[{"branch_id":"B-2","status":"paired","last_push_at_iso":"2025-03-05T14:30:00"}]})");
    const qint64 a = addBranch(
        QStringLiteral("Cabang Alamsari"), { { QStringLiteral("keterangan"), QStringLiteral("Jl. Raya 1") } });
    const qint64 b = addBranch(QStringLiteral("Cabang Babakan"),
        { { QStringLiteral("sync_mode"), QStringLiteral("cloud") },
            { QStringLiteral("cloud_branch_id"), QStringLiteral("B-2") } });
    const qint64 c = addBranch(QStringLiteral("Cabang Cendana"));
    // No copy is added for this one, so it has a status line but no strip with figures.
    addBranch(QStringLiteral("Cabang Dago"));
    addCopy(a, 3, 1000.25, home().path());
    addCopy(b, 2, 1250000, home().path());
    addCopy(c, 1, 99.5, home().path());

    auto *page = pushPage<PantauCabangPage>(s, ScreenCatalog::create(QStringLiteral("PantauCabangPage")));
    QVERIFY(page);
    QVERIFY(zt::ui::waitUntil([&] { return !page->isLoading(); }));
    QCOMPARE(page->aggregateTrx(), 6);
    // The overview shows the cents, while the cards below round to whole rupiah: 3000.75 becomes
    // 3.001 and 99.5 becomes 100.
    QCOMPARE(zt::ui::need<ElidedLabel>(page, "pantauOmzet")->fullText(), QStringLiteral("Rp 2.503.100,25"));
    QCOMPARE(zt::ui::need<QLabel>(page, "pantauTrx")->text(), QStringLiteral("6"));
    QCOMPARE(zt::ui::need<QPushButton>(page, "pantauPeriodChip")->text(),
        BranchCopies::periodChip(BranchCopies::currentMonth()));
    QCOMPARE(texts(page, QStringLiteral("pantauCardStrip")),
        QStringList({ QStringLiteral("Omzet: Rp 3.001  •  3 Transaksi"),
            QStringLiteral("Omzet: Rp 2.500.000  •  2 Transaksi"), QStringLiteral("Omzet: Rp 100  •  1 Transaksi") }));
    // Four entries against three strips: the last is Dago, which still has no data.
    QCOMPARE(texts(page, QStringLiteral("pantauCardStatus")),
        QStringList({ QStringLiteral("Status: Terdapat Data Import"), QStringLiteral("Status: Terdapat Data Import"),
            QStringLiteral("Status: Terdapat Data Import"), QStringLiteral("Status: Belum Ada Data") }));
    // The cloud state comes with the service's reply and may arrive after the figures have loaded,
    // so it needs a wait of its own.
    QVERIFY(zt::ui::waitUntil(
        [&] { return texts(page, QStringLiteral("pantauCardBadge")) == QStringList { QStringLiteral("CLOUD") }; }));
    QCOMPARE(texts(page, QStringLiteral("pantauCardPushed")),
        QStringList { QStringLiteral("Push Cloud cabang: 05 Mar 2025, 14:30") });
    QVERIFY(zt::ui::need<QWidget>(page, "pantauPullAll")->isVisible());
    // Google Drive is not part of this build: the card says so.
    QCOMPARE(
        zt::ui::need<QLabel>(page, "pantauStorageText")->text(), notInThisBuildText(LeftOutFeature::GoogleAccount));
    QVERIFY(
        zt::ui::need<QLabel>(page, "pantauStorageText")
            ->text()
            .startsWith(QStringLiteral("Akun Google (Gmail dan Google Drive) tidak tersedia di versi program ini.")));
    // Reading three copies for the overview must not leave one of them open as the shared copy,
    // which the report pages would then find.
    QVERIFY(!BranchDbHelper::isOpen());
    zt::saveScreenshot(&s.app, QStringLiteral("branches_pantau_cabang"));

    // A period outside the sales leaves every branch at 0, the totals too.
    page->applyPeriod(QDate(2024, 12, 15), QDate(2025, 1, 10));
    QVERIFY(zt::ui::waitUntil([&] { return !page->isLoading(); }));
    // The period crosses the turn of the year, and the chip gives the year of its end alone.
    QCOMPARE(zt::ui::need<QPushButton>(page, "pantauPeriodChip")->text(), QStringLiteral("15 Des - 10 Jan 2025"));
    QCOMPARE(zt::ui::need<ElidedLabel>(page, "pantauOmzet")->fullText(), QStringLiteral("Rp 0,00"));
    // The card keeps its strip and shows zeros, since the branch has a copy; it does not fall back
    // to the look of a branch without data.
    QCOMPARE(texts(page, QStringLiteral("pantauCardStrip")).first(), QStringLiteral("Omzet: Rp 0  •  0 Transaksi"));

    // The help text, opened from the bar.
    zt::ui::click(page, "pantauInfo");
    // The dialog does not block the click that opens it, so the test can look it up, read it and
    // close it with its button.
    auto *info = zt_shell::ShellSession::openDialog(QStringLiteral("pantauInfoDialog"));
    QVERIFY(info);
    const QStringList lines = zt::ui::need<QLabel>(info, "pantauInfoText")->text().split(u'\n');
    QCOMPARE(lines.size(), 34); // 33 lines and the closing line break
    QCOMPARE(lines.at(4), QString(40, u'='));
    QVERIFY(lines.at(15).endsWith(QStringLiteral("(misal: A1B2C3). Ulangi untuk C2–C5.")));
    zt::saveScreenshot(info, QStringLiteral("branches_pantau_info"));
    zt::ui::click(info, "pantauInfoOk");
}

// With no branch the overview is not built at all, so find() is used for it. The pull button is
// built but hidden, so it is looked up and asked for its visibility.
void TstBranchScreens::monitoringWithoutBranches()
{
    MenuSession s;
    auto *page = pushPage<PantauCabangPage>(s, ScreenCatalog::create(QStringLiteral("PantauCabangPage")));
    QVERIFY(zt::ui::waitUntil([&] { return !page->isLoading(); }));
    QVERIFY(!zt::ui::find(page, "pantauOverview"));
    QVERIFY(!zt::ui::need<QWidget>(page, "pantauPullAll")->isVisible());
    QCOMPARE(zt::ui::need<QLabel>(page, "pantauEmptyTitle")->text(), QStringLiteral("Belum Ada Cabang"));
    QVERIFY(zt::ui::need<QWidget>(page, "pantauStorage")->isVisible());
    // No cloud branch: no request at all.
    QTest::qWait(50);
    // The short wait before this gives a request sent late the time to arrive; an immediate check
    // could pass too early.
    QVERIFY(m_stub->requests().isEmpty());
    zt::saveScreenshot(&s.app, QStringLiteral("branches_pantau_empty"));
    // Opened through the navigator, the page has a screen below it and shows the back button.
    // Inside the shell, further down, the same button must be hidden.
    QVERIFY(zt::ui::need<QWidget>(page, "pantauCabangBack")->isVisible());

    // The shell's eighth rail entry shows the page itself, with nothing to go back to.
    s.app.pop();
    zt::ui::settle();
    // The index counts from zero, so 7 is the eighth entry.
    s.nav()->shell()->select(7);
    zt::ui::settle();
    auto *inShell = s.nav()->shell()->findChild<PantauCabangPage *>();
    QVERIFY(inShell);
    // Both conditions are needed: the page may exist in the shell before it is shown, and it loads
    // its branches after that.
    QVERIFY(zt::ui::waitUntil([&] { return inShell->isVisible() && !inShell->isLoading(); }));
    QVERIFY(!zt::ui::need<QWidget>(inShell, "pantauCabangBack")->isVisible());
    zt::saveScreenshot(&s.app, QStringLiteral("branches_pantau_in_shell"));
}

// Three cloud branches: Babakan and Fajar are linked, and Eka has no cloud id yet. Pulling all
// must therefore ask for two of them.
void TstBranchScreens::pullOneAndAll()
{
    MenuSession s;
    bt::registerHeadOffice();
    const qint64 b = addBranch(QStringLiteral("Cabang Babakan"),
        { { QStringLiteral("sync_mode"), QStringLiteral("cloud") },
            { QStringLiteral("cloud_branch_id"), QStringLiteral("B-2") } });
    addBranch(QStringLiteral("Cabang Eka"), { { QStringLiteral("sync_mode"), QStringLiteral("cloud") } });
    addBranch(QStringLiteral("Cabang Fajar"),
        { { QStringLiteral("sync_mode"), QStringLiteral("cloud") },
            { QStringLiteral("cloud_branch_id"), QStringLiteral("F-6") } });
    m_stub->scriptJson(QStringLiteral("list_snapshots.php"), R"({"status":"ok","branches":[]})");
    // One database of 4 sales serves both ways of delivery: compressed for the pull of all, and as
    // it is for the single pull at the end.
    const QByteArray db = bt::branchDatabase(home().path(), 4, 2500, QDate::currentDate().toString(Qt::ISODate));
    auto *page = pushPage<PantauCabangPage>(s, ScreenCatalog::create(QStringLiteral("PantauCabangPage")));
    QVERIFY(zt::ui::waitUntil([&] { return !page->isLoading(); }));
    // A badge shows for each cloud branch even though the service's list is empty; the waiting
    // form belongs to a branch that is not linked yet.
    QCOMPARE(texts(page, QStringLiteral("pantauCardBadge")).size(), 3);
    QVERIFY(texts(page, QStringLiteral("pantauCardBadge")).contains(QStringLiteral("CLOUD (WAIT)")));

    // The branch without a cloud id: its own "Tarik" says it is not linked.
    QWidget *eka = zt::ui::need<QWidget>(page, QStringLiteral("pantauCard_%1").arg(b + 1));
    // The card is found by row id. Eka was added right after Babakan, so its id is b + 1; a branch
    // added between the two would break this.
    zt::ui::click(zt::ui::need<QPushButton>(eka, "pantauCardTarik"));
    QVERIFY(zt::ui::waitUntil([&] { return !page->isPulling(); }));
    QCOMPARE(
        toastOn(page), QStringLiteral("Gagal tarik data Cloud: Exception: Cabang ini belum tertaut ke Cloud Sync"));

    // All: the first target comes, the second is refused; only the success shows.
    m_stub->script(QStringLiteral("pull_snapshot.php"), { 200, "application/octet-stream", bt::gzip(db), {} });
    // The replies are used in the order they were scripted: Babakan gets the database and Fajar
    // the 404.
    m_stub->script(QStringLiteral("pull_snapshot.php"), { 404, "text/plain", "tidak ada", {} });
    zt::ui::click(page, "pantauPullAll");
    // Looked at directly after the click, before the event loop runs again: the page must mark
    // itself as pulling at once, not when the first reply comes.
    QVERIFY(page->isPulling());
    QVERIFY(zt::ui::need<QWidget>(page, "pantauPullSpinner")->isVisible());
    // Pulling ends first and the page then reads the new copies again, so the total is right only
    // when both flags are down.
    QVERIFY(zt::ui::waitUntil([&] { return !page->isPulling() && !page->isLoading(); }));
    QCOMPARE(toastOn(page), QStringLiteral("1 cabang Cloud berhasil disinkronkan!"));
    // Two requests for three cloud branches: Eka is skipped, not asked for without an id.
    QCOMPARE(m_stub->requestsFor(QStringLiteral("pull_snapshot.php")).size(), 2);
    // The 4 sales in Babakan's new copy are all there is, as no other branch has one.
    QCOMPARE(page->aggregateTrx(), 4);
    QVERIFY(BranchDbHelper::isCopyFileName(repo().getCabangById(b)->value(QStringLiteral("db_filepath")).toString()));
    zt::saveScreenshot(&s.app, QStringLiteral("branches_pantau_pulled"));

    // Every pull refused: the last failure is told.
    zt::ui::click(page, "pantauPullAll");
    // Nothing new was scripted for this round and both targets are refused. The message names
    // Fajar, the later of the two.
    QVERIFY(zt::ui::waitUntil([&] { return !page->isPulling(); }));
    QCOMPARE(toastOn(page),
        QStringLiteral("Belum ada data ditarik (Cabang Fajar: Exception: Gagal mengunduh snapshot cabang (404))"));

    // One card's pull.
    m_stub->clearScript(QStringLiteral("pull_snapshot.php"));
    // The same database without compression: the page has to take a snapshot in either form.
    m_stub->script(QStringLiteral("pull_snapshot.php"), { 200, "application/octet-stream", db, {} });
    // The row is read again, because the pull of all changed its db_filepath since it was added.
    page->pullSingleCloudBranch(*repo().getCabangById(b));
    QVERIFY(zt::ui::waitUntil([&] { return !page->isPulling() && !page->isLoading(); }));
    QCOMPARE(toastOn(page), QStringLiteral("Data Cabang Babakan berhasil ditarik dari Cloud!"));
}

// The question is cancelled first and then accepted, to show that the row goes only on the second
// answer. The file of the copy stays in both cases.
void TstBranchScreens::deleteKeepsTheCopyFile()
{
    MenuSession s;
    const qint64 a = addBranch(QStringLiteral("Cabang Alamsari"));
    const QString copy = addCopy(a, 1, 10, home().path());
    auto *page = pushPage<PantauCabangPage>(s, ScreenCatalog::create(QStringLiteral("PantauCabangPage")));
    QVERIFY(zt::ui::waitUntil([&] { return !page->isLoading(); }));
    QWidget *card = zt::ui::need<QWidget>(page, QStringLiteral("pantauCard_%1").arg(a));
    // The menu action is triggered directly, so no popup menu has to be opened and closed for the
    // test.
    zt::ui::need<QAction>(card, "pantauCardDelete")->trigger();
    auto *dialog = zt_shell::ShellSession::openDialog(QStringLiteral("confirmDialog"));
    QVERIFY(dialog);
    QCOMPARE(zt::ui::need<QLabel>(dialog, "confirmMessage")->text(),
        QStringLiteral(
            "Yakin ingin menghapus \"Cabang Alamsari\"?\nData import cabang ini akan hilang dari aplikasi pusat."));
    zt::saveScreenshot(dialog, QStringLiteral("branches_pantau_delete"));
    zt::ui::click(dialog, "confirmCancelButton");
    QVERIFY(repo().getCabangById(a).has_value());
    // Calls the page itself instead of the card's menu; the same question must come up on this way
    // too.
    page->deleteCabang(a, QStringLiteral("Cabang Alamsari"));
    zt::ui::click(zt_shell::ShellSession::openDialog(QStringLiteral("confirmDialog")), "confirmContinueButton");
    QVERIFY(zt::ui::waitUntil([&] { return !page->isLoading() && page->branches().isEmpty(); }));
    QCOMPARE(toastOn(page), QStringLiteral("Cabang berhasil dihapus"));
    QVERIFY(!repo().getCabangById(a).has_value());
    // The row is gone, but its copy is still in the documents folder. Deleting a branch removes
    // the entry and not the data file.
    QVERIFY(QFile::exists(docsPathBranchScreens(copy)));
}

// One walk through the whole life of a pairing: an empty code, pairing, a push, a refused push, a
// copy that cannot be made, and unpairing. The steps build on each other, so their order cannot be
// changed freely.
void TstBranchScreens::branchSidePairPushUnpair()
{
    MenuSession s;
    auto *page = pushPage<KirimDataPusatPage>(s, ScreenCatalog::create(QStringLiteral("KirimDataPusatPage")));
    QVERIFY(page);
    QVERIFY(!page->isPaired());
    zt::saveScreenshot(&s.app, QStringLiteral("branches_kirim_unpaired"));

    // Nothing typed: a warning and no call.
    zt::ui::type(page, "kirimDataCode", QStringLiteral("   "));
    zt::ui::click(page, "kirimDataConnect");
    QCOMPARE(toastOn(page), QStringLiteral("Masukkan kode pairing terlebih dahulu."));
    // A code of blanks counts as empty, and the check is made before the service is asked.
    QVERIFY(m_stub->requests().isEmpty());

    m_stub->scriptJson(QStringLiteral("pair_branch.php"),
        R"({"status":"ok","branch_id":"BR-9","branch_token":"tok-9","branch_name":"Cabang Utara","store_name":"Toko Induk"})");
    auto *code = zt::ui::need<QLineEdit>(page, "kirimDataCode");
    // The three blanks typed above are still in the field; without clearing it, the code would be
    // typed after them.
    code->clear();
    zt::ui::type(code, QStringLiteral("k9m2p1"));
    // The field turns letters into capitals as they are typed, so k9m2p1 becomes the form in which
    // the head office shows a code.
    QCOMPARE(code->text(), QStringLiteral("K9M2P1"));
    zt::ui::click(page, "kirimDataConnect");
    // Pairing and the reload of the page after it are separate steps, so both are waited for
    // before the texts are read.
    QVERIFY(zt::ui::waitUntil([&] { return page->isPaired() && !page->isLoading(); }));
    // Both names come from the service's reply: store_name first, then branch_name in brackets.
    QCOMPARE(toastOn(page), QStringLiteral("Berhasil terhubung ke Toko Induk (Cabang Utara)!"));
    QCOMPARE(
        zt::ui::need<QLabel>(page, "kirimDataLastPush")->text(), QStringLiteral("Belum pernah mengirim data ke Pusat"));
    QVERIFY(
        texts(page, QStringLiteral("settingsRowTitle")).contains(QStringLiteral("Siapkan Auto-Push (belum tersedia)"))
        || !page->findChildren<QLabel *>().isEmpty());
    bool autoLabel = false;
    for (QLabel *l : page->findChildren<QLabel *>())
        autoLabel |= l->text() == QLatin1String("Siapkan Auto-Push (belum tersedia)");
    QVERIFY(autoLabel);
    // Absent with the default database engine; branchSideWarnsOnMysql covers the case where it
    // must appear.
    QVERIFY(!zt::ui::find(page, "kirimDataMysqlWarning"));

    m_stub->scriptJson(QStringLiteral("push_snapshot.php"), R"({"status":"ok","last_push_at":"2025-03-05 10:00:00"})");
    zt::ui::click(page, "kirimDataPush");
    // Read before the event loop runs again, so the state and the button's text must change within
    // the click itself.
    QVERIFY(page->isPushing());
    QCOMPARE(zt::ui::need<QPushButton>(page, "kirimDataPush")->text(), QStringLiteral("Mengirim Database..."));
    // Unpairing is locked while a push runs, so the pairing cannot be removed under a transfer
    // that is still using it.
    QVERIFY(!zt::ui::need<QPushButton>(page, "kirimDataUnpair")->isEnabled());
    page->pushNow(); // a second press while sending does nothing
    QVERIFY(zt::ui::waitUntil([&] { return !page->isPushing(); }));
    const auto pushes = m_stub->requestsFor(QStringLiteral("push_snapshot.php"));
    // The click and the second call together made one request, so the second was dropped and not
    // queued.
    QCOMPARE(pushes.size(), 1);
    // The second part of the form carries the compressed database. value(1) gives an empty part if
    // it is missing, and the size check below then fails instead of crashing.
    const qsizetype gz = formParts(pushes[0]).value(1).body.size();
    QVERIFY(gz > 0);
    // The size told is the one sent, compressed, in units of 1024 bytes with one decimal: 1536
    // bytes would read "1.5 KB".
    QCOMPARE(toastOn(page),
        QStringLiteral("Database berhasil dikirim ke Pusat (") + QString::number(gz / 1024.0, 'f', 1)
            + QStringLiteral(" KB)!"));
    QVERIFY(zt::ui::need<QLabel>(page, "kirimDataLastPush")->text().startsWith(QLatin1String("Terakhir dikirim: ")));
    zt::saveScreenshot(&s.app, QStringLiteral("branches_kirim_paired"));

    // A refused push keeps the paired view and says why.
    m_stub->clearScript(QStringLiteral("push_snapshot.php"));
    // The old reply was cleared first, or the push would still be answered with "ok". The text
    // after "Exception:" is taken from this reply's message.
    m_stub->scriptJson(
        QStringLiteral("push_snapshot.php"), R"({"status":"error","message":"Token cabang salah"})", 401);
    zt::ui::click(page, "kirimDataPush");
    QVERIFY(zt::ui::waitUntil([&] { return !page->isPushing(); }));
    QCOMPARE(toastOn(page), QStringLiteral("Gagal mengirim data: Exception: Token cabang salah"));

    // A copy that cannot be made (the disk fills up) is said, not claimed as
    // sent, and the button can be pressed again.
    const qsizetype sent = m_stub->requestsFor(QStringLiteral("push_snapshot.php")).size();
    {
        DBHelper::database().exec(QStringLiteral("CREATE TABLE upload_fill (b BLOB)"));
        // 4194304 bytes make the database about 4 MiB, well above the limit of 1 MiB set below, so
        // its copy cannot be completed.
        DBHelper::database().exec(QStringLiteral("INSERT INTO upload_fill (b) VALUES (randomblob(4194304))"));
        bool ended = false;
        {
            // The limit holds while this object lives. The block keeps it to the push alone, since
            // later steps, such as the screenshots, write files as well.
            const bt::FileSizeLimit limit(1024 * 1024);
            zt::ui::click(page, "kirimDataPush");
            ended = zt::ui::waitUntil([&] { return !page->isPushing(); });
        }
        // Checked outside the block, so that a failure is reported after the limit has been
        // lifted.
        QVERIFY(ended);
    }
    QVERIFY2(toastOn(page).startsWith(
                 QLatin1String("Gagal mengirim data: Salinan database tidak dapat dibuat di folder sementara: ")),
        qPrintable(toastOn(page)));
    // The copy is made before anything is sent, so a failed copy must not lead to a request.
    QCOMPARE(m_stub->requestsFor(QStringLiteral("push_snapshot.php")).size(), sent);
    // After a failure the button is enabled again with its first text; otherwise the user could
    // not try again without leaving the page.
    QVERIFY(zt::ui::need<QPushButton>(page, "kirimDataPush")->isEnabled());
    QCOMPARE(zt::ui::need<QPushButton>(page, "kirimDataPush")->text(), QStringLiteral("Push Data ke Pusat Sekarang"));
    zt::saveScreenshot(&s.app, QStringLiteral("branches_kirim_copy_failed"));

    zt::ui::click(page, "kirimDataUnpair");
    auto *dialog = zt_shell::ShellSession::openDialog(QStringLiteral("kirimDataUnpairDialog"));
    QVERIFY(dialog);
    QCOMPARE(zt::ui::need<QLabel>(dialog, "confirmTitle")->text(), QStringLiteral("Putuskan Koneksi Pusat?"));
    QCOMPARE(zt::ui::need<QPushButton>(dialog, "confirmContinueButton")->text(), QStringLiteral("Putuskan"));
    zt::saveScreenshot(dialog, QStringLiteral("branches_kirim_unpair"));
    zt::ui::click(dialog, "confirmCancelButton");
    // Cancelling keeps the pairing. The question is then opened a second time through the page's
    // own method and accepted.
    QVERIFY(page->isPaired());
    page->confirmUnpair();
    zt::ui::click(zt_shell::ShellSession::openDialog(QStringLiteral("kirimDataUnpairDialog")), "confirmContinueButton");
    QVERIFY(zt::ui::waitUntil([&] { return !page->isPaired(); }));
    QCOMPARE(toastOn(page), QStringLiteral("Koneksi ke Pusat telah diputuskan."));
    // Asks the service and not the page: the stored pairing must be gone too, or the page would
    // come up as paired when next opened.
    QVERIFY(!CloudBranchSyncService::isBranch());
}

// The pairing is stored directly, without a call to the service, and the page is built on its own
// without a session.
void TstBranchScreens::branchSideWarnsOnMysql()
{
    bt::pairBranch();
    // Set before the page is constructed, since the warning is looked for right after that, with
    // no event loop run in between.
    QSettings().setValue(QStringLiteral("desktop_db_engine"), QStringLiteral("mysql"));
    KirimDataPusatPage page;
    QVERIFY(page.isPaired());
    QVERIFY(zt::ui::find(&page, "kirimDataMysqlWarning"));
}

// Creates a cloud branch through the form, then edits it to get a new pairing code and saves it
// again. The second part uses the row that the first one stored.
void TstBranchScreens::formCreatesSlotAndShowsPairing()
{
    MenuSession s;
    // This head office is not registered yet, so saving a cloud branch first needs an identity and
    // then a slot; both replies have to be ready.
    m_stub->scriptJson(QStringLiteral("register_hq.php"), R"({"status":"ok","hq_id":"HQ-5","hq_token":"t5"})");
    m_stub->scriptJson(QStringLiteral("create_branch_slot.php"),
        R"({"status":"ok","branch_id":"SLOT-1","pairing_code":"Q7W8E9","qr_payload":"{\"type\":\"zorvooffline_sync_pair\",\"code\":\"Q7W8E9\"}"})");
    auto *form = pushPage<FormCabangPage>(s, new FormCabangPage(std::nullopt));
    QVERIFY(form);
    // A new branch has no slot, so there is no code to renew yet.
    QVERIFY(!zt::ui::need<QWidget>(form, "formCabangRegenerate")->isVisible());
    bool saved = false;
    // The signal marks the end of the form's work. It is watched to show that it waits for the
    // pairing dialog to be closed.
    connect(form, &FormCabangPage::saved, this, [&] { saved = true; });
    // The blanks around the name must be gone in the dialog title, the stored row and the request.
    zt::ui::type(form, "formCabangNama", QStringLiteral("  Cabang Kemuning  "));
    zt::ui::need<QCheckBox>(form, "formCabangCloud")->setChecked(true);
    zt::saveScreenshot(&s.app, QStringLiteral("branches_form_new"));
    zt::ui::click(form, "formCabangSave");
    QDialog *dialog = nullptr;
    // The dialog opens after two replies from the service, so it is waited for; the predicate
    // keeps the pointer once it is there.
    QVERIFY(zt::ui::waitUntil(
        [&] { return (dialog = zt_shell::ShellSession::openDialog(QStringLiteral("pairingCodeDialog"))); }));
    QCOMPARE(zt::ui::need<QLabel>(dialog, "pairingCode")->text(), QStringLiteral("Q7W8E9"));
    QCOMPARE(zt::ui::need<QLabel>(dialog, "pairingTitle")->text(), QStringLiteral("Kode Pairing: Cabang Kemuning"));
    // A QR image must really have been drawn; an empty label would still be found and would pass a
    // check for its existence.
    QVERIFY(!zt::ui::need<QLabel>(dialog, "pairingQr")->pixmap().isNull());
    zt::saveScreenshot(dialog, QStringLiteral("branches_form_pairing"));
    QVERIFY(!saved); // closes only after "Selesai"
    zt::ui::click(dialog, "pairingDone");
    QVERIFY(zt::ui::waitUntil([&] { return saved; }));
    const Rows rows = repo().getAllCabang();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value(QStringLiteral("nama_cabang")).toString(), QStringLiteral("Cabang Kemuning"));
    QCOMPARE(rows[0].value(QStringLiteral("sync_mode")).toString(), QStringLiteral("cloud"));
    QCOMPARE(rows[0].value(QStringLiteral("cloud_branch_id")).toString(), QStringLiteral("SLOT-1"));
    QCOMPARE(rows[0].value(QStringLiteral("pairing_code")).toString(), QStringLiteral("Q7W8E9"));
    // The request holds the trimmed name and nothing else about the branch.
    QCOMPARE(m_stub->requestsFor(QStringLiteral("create_branch_slot.php")).value(0).body,
        QByteArray(R"({"branch_name":"Cabang Kemuning"})"));

    // Editing the linked branch: a new code, its QR built here when none comes.
    m_stub->scriptJson(QStringLiteral("regenerate_pairing.php"), R"({"status":"ok","pairing_code":"N3W4C5"})");
    // Opened with the row as it was stored, whose cloud_branch_id is what makes the button for a
    // new code visible.
    auto *edit = pushPage<FormCabangPage>(s, new FormCabangPage(rows[0]));
    QVERIFY(zt::ui::need<QWidget>(edit, "formCabangRegenerate")->isVisible());
    zt::ui::click(edit, "formCabangRegenerate");
    QVERIFY(zt::ui::waitUntil(
        [&] { return (dialog = zt_shell::ShellSession::openDialog(QStringLiteral("pairingCodeDialog"))); }));
    // The reply had no qr_payload, so the text was made from the new code alone, with the same two
    // fields that the service sent for the first one.
    QCOMPARE(static_cast<PairingCodeDialog *>(dialog)->payload(),
        QStringLiteral(R"({"type":"zorvooffline_sync_pair","code":"N3W4C5"})"));
    zt::ui::click(dialog, "pairingDone");
    // The new code is stored with the branch, so it can be shown again later; the old one is
    // replaced.
    QCOMPARE(repo().getAllCabang()[0].value(QStringLiteral("pairing_code")).toString(), QStringLiteral("N3W4C5"));
    // Saving it again creates no second slot.
    zt::ui::click(edit, "formCabangSave");
    // Leaves time for a wrong second request to arrive before the count is taken.
    QTest::qWait(50);
    QCOMPARE(m_stub->requestsFor(QStringLiteral("create_branch_slot.php")).size(), 1);
}

// The same form is used three times: without a name, with a service that refuses, and with the
// cloud switched off. The name typed for the second try is still there for the third.
void TstBranchScreens::formManualAndRefusals()
{
    MenuSession s;
    auto *form = pushPage<FormCabangPage>(s, new FormCabangPage(std::nullopt));
    zt::ui::click(form, "formCabangSave");
    QCOMPARE(zt::ui::need<auth_ui::FormField>(form, "formCabangNamaBox")->errorText(),
        QStringLiteral("Nama cabang tidak boleh kosong"));
    // The empty name is stopped in the form, before a row is written.
    QVERIFY(repo().getAllCabang().isEmpty());

    // A refused slot stops the save before anything is written.
    m_stub->scriptJson(QStringLiteral("register_hq.php"), R"({"status":"error","message":"Layanan penuh"})", 503);
    zt::ui::type(form, "formCabangNama", QStringLiteral("Cabang Gandamanik"));
    zt::ui::need<QCheckBox>(form, "formCabangCloud")->setChecked(true);
    zt::ui::click(form, "formCabangSave");
    // Both are needed: the message shows that the failure was told, and the flag that the form can
    // be used again for the next try.
    QVERIFY(zt::ui::waitUntil([&] { return !form->isBusy() && SnackBar::current(form); }));
    QCOMPARE(SnackBar::current(form)->text(), QStringLiteral("Terjadi kesalahan: Exception: Layanan penuh"));
    // The slot is asked for before the row is inserted, so a refusal leaves no branch without its
    // cloud id.
    QVERIFY(repo().getAllCabang().isEmpty());

    // Cloud off: a manual branch, no call.
    const int calls = int(m_stub->requests().size());
    zt::ui::need<QCheckBox>(form, "formCabangCloud")->setChecked(false);
    zt::ui::click(form, "formCabangSave");
    QVERIFY(zt::ui::waitUntil([&] { return repo().getAllCabang().size() == 1; }));
    const Row row = repo().getAllCabang()[0];
    QCOMPARE(row.value(QStringLiteral("sync_mode")).toString(), QStringLiteral("manual"));
    // A manual branch stores no value here at all, while the description left empty reads back as
    // an empty text.
    QVERIFY(row.value(QStringLiteral("cloud_branch_id")).isNull());
    QCOMPARE(row.value(QStringLiteral("keterangan")).toString(), QString());
    QCOMPARE(m_stub->requests().size(), calls);
}

// Tries a file that is no database, half a database and a cancelled choice. After the bad files
// the documents folder must look as before; a part of a copy left there would count as a change.
void TstBranchScreens::detailImportRefusesNonDatabase()
{
    MenuSession s;
    const qint64 a = addBranch(QStringLiteral("Cabang Alamsari"));
    auto *page = pushPage<DetailCabangPage>(s, new DetailCabangPage(*repo().getCabangById(a)));
    QCOMPARE(zt::ui::need<QLabel>(page, "detailCabangStatus")->text(),
        QStringLiteral("Belum ada data aplikasi Zorvo yang diimpor untuk cabang ini."));
    // The way to the reports is not built until the branch has a copy for them to read.
    QVERIFY(!zt::ui::find(page, "detailCabangReports"));
    zt::saveScreenshot(&s.app, QStringLiteral("branches_detail_empty"));

    // The import sheet of a manual branch has no cloud tile.
    zt::ui::click(page, "detailCabangImport");
    auto *sheet = zt_shell::ShellSession::openDialog(QStringLiteral("detailCabangImportSheet"));
    QVERIFY(sheet);
    // The row was added without a sync_mode, and the page treats such a branch as manual.
    QVERIFY(!zt::ui::find(sheet, "detailCabangFromCloud"));
    // The Drive source keeps its place, says it is not in this build and
    // cannot be chosen.
    auto *drive = zt::ui::need<QPushButton>(sheet, "detailCabangFromDrive");
    QVERIFY(drive->isVisible());
    QVERIFY(!drive->isEnabled());
    QCOMPARE(zt::ui::need<QLabel>(drive, "detailCabangFromDriveSubtitle")->text(),
        notInThisBuildText(LeftOutFeature::GoogleAccount));
    zt::saveScreenshot(sheet, QStringLiteral("branches_detail_sheet"));

    // The folder's list is taken before the first bad file and serves for both of them.
    const QStringList before = bt::documents();
    const QString fake = QDir(home().path()).filePath(QStringLiteral("bukan.db"));
    // It begins like a real one, but the 16-byte SQLite header ends in a zero byte where this text
    // has a space. Comparing the readable letters alone would let it through.
    writeFile(fake, "SQLite format 3 but only pretending to be one");
    m_selector->answer = PluginReply::done({ fake });
    zt::ui::click(sheet, "detailCabangFromFile");
    QVERIFY(zt::ui::waitUntil([&] { return !page->isBusy(); }));
    QCOMPARE(toastOn(page),
        QStringLiteral("Gagal mengimpor dari memori: File yang dipilih bukan database SQLite yang valid."));
    QCOMPARE(bt::documents(), before);
    // The refused import must not have pointed the branch at a file.
    QVERIFY(repo().getCabangById(a)->value(QStringLiteral("db_filepath")).isNull());

    const QString truncated = QDir(home().path()).filePath(QStringLiteral("potong.db"));
    // 300 sales make the database large enough that half of it still has an intact header but
    // lacks much of its data, so the header alone cannot tell that it is damaged.
    const QByteArray db = bt::branchDatabase(home().path(), 300, 10);
    writeFile(truncated, db.left(db.size() / 2));
    page->importFile(truncated);
    // No wait is needed here: the refusal is told before importFile returns. Only the start of the
    // text is compared, as the reason after it may differ.
    QVERIFY(toastOn(page).startsWith(QLatin1String("Gagal mengimpor dari memori: ")));
    QCOMPARE(bt::documents(), before);

    // The selector still holds the fake file from above, so the cancelled answer has to be set
    // again.
    m_selector->answer = PluginReply::cancelled();
    page->importFromLocal();
    QCOMPARE(toastOn(page), QStringLiteral("Batal memilih file backup cabang."));
}

// Follows one cloud branch from its first copy to a second, imported one, then through a refused
// pull and into its reports, which must use the second.
void TstBranchScreens::detailImportAndFigures()
{
    MenuSession s;
    const qint64 a = addBranch(QStringLiteral("Cabang Alamsari"),
        { { QStringLiteral("sync_mode"), QStringLiteral("cloud") },
            { QStringLiteral("cloud_branch_id"), QStringLiteral("B-1") } });
    const QString first = addCopy(a, 3, 1000.25, home().path());
    auto *page = pushPage<DetailCabangPage>(s, new DetailCabangPage(*repo().getCabangById(a)));
    QVERIFY(zt::ui::waitUntil([&] { return !page->isLoadingFigures(); }));
    QCOMPARE(zt::ui::need<QLabel>(page, "detailCabangTransaksiValue")->text(), QStringLiteral("3"));
    // Three sales of 1000.25 make 3000.75, shown here with its cents.
    QCOMPARE(zt::ui::need<QLabel>(page, "detailCabangOmzetValue")->text(), QStringLiteral("Rp 3.000,75"));
    QCOMPARE(zt::ui::need<QLabel>(page, "detailCabangProdukValue")->text(), QStringLiteral("2"));
    QCOMPARE(zt::ui::need<QLabel>(page, "detailCabangPelangganValue")->text(), QStringLiteral("1"));
    // The figures are read without leaving the shared copy open.
    QVERIFY(!BranchDbHelper::isOpen());
    zt::saveScreenshot(&s.app, QStringLiteral("branches_detail"));

    zt::ui::click(page, "detailCabangImport");
    auto *sheet = zt_shell::ShellSession::openDialog(QStringLiteral("detailCabangImportSheet"));
    // The branch is in cloud mode and has a cloud id, so the sheet offers the cloud as a source;
    // the manual branch in the test before does not get it.
    QVERIFY(zt::ui::find(sheet, "detailCabangFromCloud"));
    const QString file = QDir(home().path()).filePath(QStringLiteral("cabang_kiriman.db"));
    // The numbers differ from the first copy, 5 sales against 3 and 7 products against 2, so
    // figures left over from it would be noticed.
    writeFile(file, bt::branchDatabase(home().path(), 5, 200, QDate::currentDate().toString(Qt::ISODate), 7, 4));
    m_selector->answer = PluginReply::done({ file });
    zt::ui::click(sheet, "detailCabangFromFile");
    QVERIFY(zt::ui::waitUntil([&] { return !page->isBusy(); }));
    QCOMPARE(toastOn(page), QStringLiteral("Data cabang berhasil disinkronisasi!"));
    // Taken from the page and compared with the stored row below: both must have moved on to the
    // new copy.
    const QString second = page->cabangData().value(QStringLiteral("db_filepath")).toString();
    QVERIFY(BranchDbHelper::isCopyFileName(second));
    QCOMPARE(repo().getCabangById(a)->value(QStringLiteral("db_filepath")).toString(), second);
    // The figures load after the import has ended, under a flag of their own; reading them right
    // after the toast could still give the old ones.
    QVERIFY(zt::ui::waitUntil([&] { return !page->isLoadingFigures(); }));
    QCOMPARE(zt::ui::need<QLabel>(page, "detailCabangTransaksiValue")->text(), QStringLiteral("5"));
    QCOMPARE(zt::ui::need<QLabel>(page, "detailCabangProdukValue")->text(), QStringLiteral("7"));
    // Both copies stay; the chosen file too.
    QVERIFY(QFile::exists(docsPathBranchScreens(first)));
    QVERIFY(QFile::exists(file));

    // A pull that is refused leaves the row and the page as they were.
    bt::registerHeadOffice();
    // The service answers 200, so this tests the check of the content: what came is not a database
    // and must not replace the copy held.
    m_stub->script(QStringLiteral("pull_snapshot.php"), { 200, "application/octet-stream", "garbage", {} });
    page->pullFromCloud();
    QVERIFY(zt::ui::waitUntil([&] { return !page->isBusy(); }));
    QCOMPARE(toastOn(page),
        QStringLiteral(
            "Gagal tarik dari Cloud Sync: Exception: File snapshot yang diunduh bukan database SQLite valid"));
    QCOMPARE(page->cabangData().value(QStringLiteral("db_filepath")).toString(), second);

    // The reports open by their class name with the branch row.
    zt::ui::click(page, "detailCabangReports");
    QCOMPARE(s.topScreen(), QStringLiteral("LaporanCabangMenuPage"));
    auto *menu = qobject_cast<LaporanCabangMenuPage *>(s.app.currentScreen());
    QVERIFY(menu);
    // The menu must get the row with the new copy, not the one the page was opened with before the
    // import.
    QCOMPARE(menu->cabang().value(QStringLiteral("db_filepath")).toString(), second);
    zt::saveScreenshot(&s.app, QStringLiteral("branch_detail_report_menu"));
}

// Registers the class with the test program. The include after it is needed because a class with
// Q_OBJECT defined in a .cpp file needs its moc output compiled in the same file.
ZORVO_TEST(TstBranchScreens)
#include "tst_branch_screens.moc"
