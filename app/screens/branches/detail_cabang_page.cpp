/*
 * Shows one branch to the head office and brings in new copies of its database. The row in
 * m_cabang drives the page: whether it has a copy decides if rebuild() shows figures and the way
 * to the reports. A file import goes through importFromLocal(), importFile(), a check on a worker,
 * decideImport() and finalizeImport(); a cloud copy comes through pullFromCloud(). On success both
 * routes call loadDashboardData(), which reads the figures in the background and rebuilds the
 * cards when they arrive. Replies may come after the page is gone, so they pass through
 * ScreenGuard or a QPointer.
 */
#include "detail_cabang_page.h"

#include "branches/cloud_branch_sync_service.h"
#include "branches_ui.h"
#include "helpers/branch_db_helper.h"
#include "platform/platform_plugins.h"
#include "platform/plugin_interfaces.h"
#include "repositories/base/base_cabang_repository.h"
#include "screens/cash/cash_ui.h"
#include "screens/shell/screen_catalog.h"
#include "services/app_registry.h"
#include "services/permission_service.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"
#include "widgets/service_notice.h"

#include <QDebug>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace branches_ui;

namespace {

// Gives a shared pointer, so pullFromCloud() can hold the repository until its reply comes. Throws
// DbError when no registry is current; importFile() and finalizeImport() call it inside their try
// blocks and turn that into a message.
std::shared_ptr<BaseCabangRepository> cabangRepo()
{
    AppRegistry *registry = AppRegistry::current();
    if (!registry)
        throw DbError(QStringLiteral("Database belum siap"));
    return registry->shared<BaseCabangRepository>();
}

QString str(const Row &row, const char *key)
{
    // A missing key gives an invalid QVariant and a NULL column a null one. Both become an empty
    // string, so callers need only isEmpty().
    const QVariant v = row.value(QString::fromLatin1(key));
    return v.isNull() ? QString() : v.toString();
}

// One tile of the import sheet.
QPushButton *sheetTile(const QString &objectName, const QString &title, const QString &subtitle,
    const QString &iconName, const QColor &color, QWidget *parent)
{
    auto *tile = new QPushButton(parent);
    tile->setObjectName(objectName);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(64);
    tile->setStyleSheet(QStringLiteral("QPushButton{background:white;border:none;border-radius:10px;text-align:left;}"
                                       "QPushButton:hover{background:#f5f5f5;}"));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(icon(iconName, color, 30, tile));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(objectName + QStringLiteral("Title"), title, tile, true));
    texts->addWidget(label(objectName + QStringLiteral("Subtitle"), subtitle, tile, false, 0.9, kGrey));
    row->addLayout(texts, 1);
    // The labels cover most of the button. Letting the mouse through them makes the press and the
    // hover belong to the tile as a whole.
    for (QLabel *l : tile->findChildren<QLabel *>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return tile;
}

} // namespace

// The page works on its own copy of the row: a finished import changes m_cabang, not the row the
// caller holds. Without a period the current month is used. The figures start at zero so that
// rebuild() has values to show before the first read is done.
DetailCabangPage::DetailCabangPage(const Row &cabang, std::optional<BranchCopies::Period> period, QWidget *parent)
    : QWidget(parent)
    , m_cabang(cabang)
    , m_period(period.value_or(BranchCopies::currentMonth()))
    , m_figures { { QStringLiteral("total_transaksi"), 0 }, { QStringLiteral("total_omzet"), 0.0 },
        { QStringLiteral("jumlah_produk"), 0 }, { QStringLiteral("jumlah_pelanggan"), 0 } }
{
    setObjectName(QStringLiteral("detailCabangPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        cash_ui::pageBar(str(m_cabang, "nama_cabang"), QStringLiteral("detailCabangBack"), this, LiveTheme::primary()));
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("detailCabangStack"));
    auto *scroll = new QScrollArea(m_stack);
    scroll->setObjectName(QStringLiteral("detailCabangScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("detailCabangBody"));
    auto *outer = new QHBoxLayout(body);
    outer->setContentsMargins(16, 16, 16, 16);
    auto *content = new QWidget(body);
    content->setMaximumWidth(760);
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(12);
    outer->addWidget(content);
    scroll->setWidget(body);
    // setBusy() depends on this order: index 0 is the content and index 1 the spinner.
    m_stack->addWidget(scroll);
    m_stack->addWidget(spinnerPage(QStringLiteral("detailCabangBusy"), m_stack));
    column->addWidget(m_stack, 1);
    // The cards are built first, so the page has content at once; the read that follows replaces
    // the zero figures when its reply arrives.
    rebuild();
    loadDashboardData();
}

void DetailCabangPage::setBusy(bool on)
{
    m_busy = on;
    m_stack->setCurrentIndex(on ? 1 : 0);
}

void DetailCabangPage::loadDashboardData()
{
    // With no copy there is nothing to read, and figuresLoaded() is not emitted on this path.
    if (!BranchCopies::hasCopy(m_cabang))
        return;
    // Read on a worker with a time limit through a connection of its own: a
    // bad copy gives a message, and the shared copy of the reports stays open.
    const int generation = ++m_figuresGeneration;
    m_loadingFigures = true;
    BranchCopies::readFiguresAsync(this, { str(m_cabang, "db_filepath") }, m_period, true,
        ScreenGuard::slot(this, [this, generation](const QList<BranchCopies::Figures> &all) {
            // Only the newest read may write its result. If a second load starts while the first
            // is running, the counter goes from 1 to 2; the first reply still carries 1 and is
            // dropped, and m_loadingFigures stays true until the second one arrives.
            if (generation != m_figuresGeneration)
                return;
            m_loadingFigures = false;
            // One path was passed in, so its result is the first entry. value(0) gives a default
            // Figures for an empty list, where at(0) would be out of range.
            const BranchCopies::Figures f = all.value(0);
            if (!f.ok) {
                // The figures keep their values.
                qDebug().noquote() << QStringLiteral("Gagal meload data cabang: ") + f.error;
                AwesomeHelper::error(this, QStringLiteral("Gagal meload data cabang: ") + f.error);
                emit figuresLoaded();
                return;
            }
            // These keys must match the ones rebuild() looks up and the constructor sets: a
            // misspelt key would silently show as 0.
            m_figures = { { QStringLiteral("total_transaksi"), f.sales.trx },
                { QStringLiteral("total_omzet"), f.sales.omzet }, { QStringLiteral("jumlah_produk"), f.produk },
                { QStringLiteral("jumlah_pelanggan"), f.konsumen } };
            rebuild();
            emit figuresLoaded();
        }));
}

// Builds the whole column anew from m_cabang and m_figures. Nothing in the cards is updated in
// place, so a change to either member becomes visible only after this runs.
void DetailCabangPage::rebuild()
{
    // takeAt() hands over the layout item but not its widget, so the two are freed separately. The
    // stretch at the end has no widget and is deleted as an item only.
    while (QLayoutItem *item = m_content->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Out of the page at once; deleted later, since the press that
            // rebuilt the page may come from inside it.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    QWidget *parent = m_content->parentWidget();
    // One test steers the whole page: the icon and text of the status card, and whether the
    // figures and the reports tile exist at all. The import button is there in both cases, since
    // it is how a first copy arrives.
    const bool copy = BranchCopies::hasCopy(m_cabang);

    QVBoxLayout *col = nullptr;
    QFrame *info = card(QStringLiteral("detailCabangSyncCard"), parent, &col);
    col->addWidget(
        label(QStringLiteral("detailCabangSyncTitle"), QStringLiteral("Informasi Sinkronisasi"), info, true, 1.1));
    auto *divider = new QFrame(info);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#eeeeee;"));
    col->addWidget(divider);
    auto *status = new QHBoxLayout;
    status->addWidget(
        icon(copy ? QStringLiteral("check_circle") : QStringLiteral("warning"), copy ? kGreen : kOrange, 24, info), 0,
        Qt::AlignTop);
    QLabel *statusText = label(QStringLiteral("detailCabangStatus"),
        copy ? QStringLiteral("Data Terakhir Diperbarui:\n") + str(m_cabang, "terakhir_import")
             : QStringLiteral("Belum ada data aplikasi Zorvo yang diimpor untuk cabang ini."),
        info);
    statusText->setWordWrap(true);
    status->addWidget(statusText, 1);
    col->addLayout(status);
    QPushButton *import = filled(QStringLiteral("detailCabangImport"), QStringLiteral("Import Data Cabang (.db)"),
        LiveTheme::primary(), info, QStringLiteral("download"));
    connect(import, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { showImportOptions(); }));
    col->addWidget(import);
    m_content->addWidget(info);

    if (copy) {
        m_content->addWidget(label(
            QStringLiteral("detailCabangSummaryTitle"), QStringLiteral("Ringkasan Data Cabang"), parent, true, 1.1));
        m_content->addWidget(summaryCard(QStringLiteral("detailCabangTransaksi"), QStringLiteral("Transaksi"),
            QStringLiteral("Total faktur penjualan"),
            QString::number(m_figures.value(QStringLiteral("total_transaksi")).toLongLong()), QStringLiteral("receipt"),
            kBlue, parent));
        m_content->addWidget(summaryCard(QStringLiteral("detailCabangOmzet"), QStringLiteral("Omzet"),
            QStringLiteral("Akumulasi pendapatan"),
            BranchCopies::rupiah2(m_figures.value(QStringLiteral("total_omzet")).toDouble()),
            QStringLiteral("payments"), kGreen, parent));
        m_content->addWidget(summaryCard(QStringLiteral("detailCabangProduk"), QStringLiteral("Produk"),
            QStringLiteral("Jumlah item tercatat"),
            QString::number(m_figures.value(QStringLiteral("jumlah_produk")).toLongLong()),
            QStringLiteral("inventory_2"), kOrange, parent));
        m_content->addWidget(summaryCard(QStringLiteral("detailCabangPelanggan"), QStringLiteral("Pelanggan"),
            QStringLiteral("Jumlah data pelanggan"),
            QString::number(m_figures.value(QStringLiteral("jumlah_pelanggan")).toLongLong()), QStringLiteral("people"),
            kPurple, parent));
        QPushButton *reports = sheetTile(QStringLiteral("detailCabangReports"), QStringLiteral("Lihat Laporan Detail"),
            QStringLiteral("Akses seluruh laporan spesifik untuk cabang ini (Read Only)"), QStringLiteral("analytics"),
            LiveTheme::primary(), parent);
        // Replaces the borderless look of a sheet tile, so that the button matches the cards above
        // it.
        reports->setStyleSheet(
            QStringLiteral("QPushButton{background:white;border:1px solid #e0e0e0;border-radius:12px;"
                           "text-align:left;}QPushButton:hover{background:#f5f5f5;}"));
        // The cast holds because sheetTile() gives its button a QHBoxLayout. The texts in that row
        // have the stretch, so an icon added after them ends up at the right edge.
        static_cast<QHBoxLayout *>(reports->layout())
            ->addWidget(icon(QStringLiteral("chevron_right"), kGrey, 24, reports));
        connect(reports, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { openReports(); }));
        m_content->addWidget(reports);
    }
    m_content->addStretch(1);
}

// Takes the value as finished text, so the caller chooses the format: plain digits for counts,
// rupiah2() for the turnover. The object names of the three labels are derived from the card's
// name.
QWidget *DetailCabangPage::summaryCard(const QString &objectName, const QString &title, const QString &subtitle,
    const QString &value, const QString &iconName, const QColor &color, QWidget *parent)
{
    QVBoxLayout *col = nullptr;
    QFrame *frame = card(objectName, parent, &col);
    auto *row = new QHBoxLayout;
    auto *badge = new QLabel(frame);
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(Icons::pixmap(iconName, color, 24));
    // A radius of 22 is half of the 44 pixel side, which makes the badge a circle. Its background
    // is a lighter shade of the icon's own colour.
    badge->setStyleSheet(
        QStringLiteral("background:%1;border-radius:22px;border:none;").arg(color.lighter(185).name()));
    row->addWidget(badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(objectName + QStringLiteral("Title"), title, frame, true));
    texts->addWidget(label(objectName + QStringLiteral("Subtitle"), subtitle, frame, false, 0.9, kGrey));
    row->addLayout(texts, 1);
    row->addWidget(label(objectName + QStringLiteral("Value"), value, frame, true, 1.3, color));
    col->addLayout(row);
    return frame;
}

// Opens the sheet without blocking and returns it at once. The sheet deletes itself when closed,
// so a caller must not keep the pointer beyond that.
QDialog *DetailCabangPage::showImportOptions()
{
    auto *sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("detailCabangImportSheet"));
    sheet->setWindowTitle(QStringLiteral("Pilih Sumber Data Cabang"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setStyleSheet(QStringLiteral("QDialog#detailCabangImportSheet{background:#fafafa;}"));
    sheet->setMinimumWidth(460);
    auto *col = new QVBoxLayout(sheet);
    col->setContentsMargins(16, 16, 16, 16);
    col->addWidget(
        label(QStringLiteral("detailCabangSheetTitle"), QStringLiteral("Pilih Sumber Data Cabang"), sheet, true, 1.2));
    QPointer<DetailCabangPage> self(this);
    // Wires a tile to one of the page's import methods. The outer lambda borrows local variables
    // by reference and is used only within this function; the click handler outlives it and
    // therefore holds copies.
    auto add = [&](QPushButton *tile, void (DetailCabangPage::*run)()) {
        col->addWidget(tile);
        connect(tile, &QPushButton::clicked, sheet, [sheet, self, run] {
            // The sheet closes before the import starts, so that file dialogs, questions and
            // messages do not appear on top of it. The page is checked afterwards through the
            // QPointer, because the handler is tied to the sheet and not to the page.
            sheet->accept();
            if (self)
                ScreenGuard::run(self, [&] { (self->*run)(); });
        });
    };
    add(sheetTile(QStringLiteral("detailCabangFromFile"), QStringLiteral("Dari Memori HP (.db)"),
            QStringLiteral("Pilih file backup dari penyimpanan lokal"), QStringLiteral("folder"), kBlue, sheet),
        &DetailCabangPage::importFromLocal);
    // Google Drive is not part of this build: the source keeps its place and
    // says so, and cannot be chosen.
    QPushButton *drive = sheetTile(QStringLiteral("detailCabangFromDrive"), QStringLiteral("Dari Google Drive"),
        notInThisBuildText(LeftOutFeature::GoogleAccount), QStringLiteral("cloud_off"), kGrey, sheet);
    // sheetTile() names its second label after the tile plus "Subtitle", which is how it is found
    // here. Changing that naming would make this lookup return null.
    drive->findChild<QLabel *>(QStringLiteral("detailCabangFromDriveSubtitle"))->setWordWrap(true);
    drive->setEnabled(false);
    col->addWidget(drive);
    // Pulling needs a branch that is both in cloud mode and already linked. With an empty
    // cloud_branch_id the service would have no branch to ask for, so the tile is left out.
    if (BranchCopies::isCloud(m_cabang) && !str(m_cabang, "cloud_branch_id").isEmpty()) {
        add(sheetTile(QStringLiteral("detailCabangFromCloud"), QStringLiteral("Tarik dari Cloud Sync Pusat–Cabang"),
                QStringLiteral("Unduh snapshot database terbaru yang di-push cabang"), QStringLiteral("cloud_sync"),
                kIndigo, sheet),
            &DetailCabangPage::pullFromCloud);
    }
    sheet->open();
    return sheet;
}

void DetailCabangPage::importFromLocal()
{
    // The permission is checked before the file dialog opens, so a refused user is told at once
    // and not after choosing a file.
    if (!PermissionService::hasPermission(QStringLiteral("settings"), QStringLiteral("restore"))) {
        AwesomeHelper::error(this, QStringLiteral("Akses ditolak! Izin restore diperlukan."));
        return;
    }
    auto *selector = PlatformPlugins::get<FileSelectorPlugin>();
    if (!selector) {
        AwesomeHelper::error(
            this, QStringLiteral("Gagal mengimpor dari memori: Dialog pemilihan file tidak tersedia."));
        return;
    }
    // The reply comes later, when the page may already be closed. The lambda therefore holds a
    // QPointer and tests it before touching the page.
    QPointer<DetailCabangPage> self(this);
    selector->chooseFiles({ QStringLiteral("Pilih File Database Cabang"), { QStringLiteral("db") }, false },
        [self](const PluginReply &reply) {
            if (!self)
                return;
            ScreenGuard::run(self, [&] {
                if (reply.status == PluginReply::Status::Failed) {
                    AwesomeHelper::error(self, QStringLiteral("Gagal mengimpor dari memori: ") + reply.error);
                    return;
                }
                // A failure was handled above, so what is left without a usable path counts as the
                // user having cancelled, which earns a warning and not an error.
                if (!reply.ok() || reply.value().isEmpty()) {
                    AwesomeHelper::warning(self, QStringLiteral("Batal memilih file backup cabang."));
                    return;
                }
                self->importFile(reply.value());
            });
        });
}

// Copies the file in and gathers the other branches here, then checks the copy on a worker. The
// row of the branch does not change yet: until finalizeImport() runs, the page still points to the
// previous copy. The spinner set here stays on through the check and is taken off on the error
// path below or by decideImport().
void DetailCabangPage::importFile(const QString &path)
{
    setBusy(true);
    QString name;
    Rows others;
    try {
        // A file that is no sound database is refused and its copy removed.
        name = BranchCopies::importLocalFile(m_cabang.value(QStringLiteral("id")).toLongLong(), path);
        for (const Row &row : cabangRepo()->getAllCabang()) {
            // Leaves this branch out, so the new copy is compared with the others only. With
            // branches 1, 2 and 3 and this one being 2, the list holds 1 and 3.
            if (row.value(QStringLiteral("id")) != m_cabang.value(QStringLiteral("id")))
                others.append(row);
        }
    } catch (const std::exception &e) {
        // An empty name means importLocalFile() itself threw and there is no named copy to remove.
        // A filled one means the copy was made and a later step failed, so the copy must go or it
        // would stay on disk with no row naming it.
        if (!name.isEmpty())
            QFile::remove(BranchDbHelper::copyPath(name));
        AwesomeHelper::error(this, QStringLiteral("Gagal mengimpor dari memori: ") + errorText(e));
        setBusy(false);
        return;
    }
    // The copies are read off the window's thread: one may be large.
    const Row cabang = m_cabang;
    // The worker gets copies of the row, the list and the name, and does not touch the page. The
    // page is reached only in the function it returns, after the QPointer has been tested.
    QPointer<DetailCabangPage> self(this);
    BranchCopies::runOffThread(this, [self, cabang, others, name]() -> std::function<void()> {
        BranchCopies::ImportCheck check;
        try {
            check = BranchCopies::checkImport(cabang, others, name);
        } catch (const std::exception &e) {
            // An exception in the check becomes a refusal, so decideImport() needs just one path
            // for a bad copy: remove it and show the reason.
            check.refusal = BranchCopies::readFailureText(errorText(e));
        }
        return [self, check, name] {
            if (!self)
                return;
            ScreenGuard::run(self, [&] { self->decideImport(name, check); });
        };
    });
}

// A refusal wins over warnings. A copy with neither is kept straight away, and one with warnings
// is kept only if the user agrees. Where the copy is turned down its file is removed, so that no
// file remains without a row pointing to it.
void DetailCabangPage::decideImport(const QString &name, const BranchCopies::ImportCheck &check)
{
    const auto drop = [name] { QFile::remove(BranchDbHelper::copyPath(name)); };
    if (!check.refusal.isEmpty()) {
        drop();
        AwesomeHelper::error(this, QStringLiteral("Gagal mengimpor dari memori: ") + check.refusal);
        setBusy(false);
        return;
    }
    if (check.warnings.isEmpty()) {
        finalizeImport(name);
        setBusy(false);
        return;
    }
    // The warnings are shown in one question, parted by blank lines. The page stays busy while the
    // question is open, which keeps a second import from being started meanwhile; the answer ends
    // the busy state either way.
    ConfirmDialog *ask = AwesomeHelper::confirm(this, QStringLiteral("Tetap Import Salinan Ini?"),
        check.warnings.join(QStringLiteral("\n\n")), ScreenGuard::slot(this, [this, name, drop](bool yes) {
            if (yes)
                finalizeImport(name);
            else
                drop();
            setBusy(false);
        }));
    if (ask)
        ask->setContinueText(QStringLiteral("Tetap Import"));
}

// Makes the copy the current one of the branch. The database row is written first and m_cabang
// only after that succeeds, so when the update fails the page goes on showing the earlier copy and
// import time, in step with the stored row.
void DetailCabangPage::finalizeImport(const QString &fileName)
{
    const QString now = CloudBranchSyncService::dateText(QDateTime::currentDateTime());
    try {
        cabangRepo()->updateCabang(m_cabang.value(QStringLiteral("id")).toLongLong(),
            { { QStringLiteral("db_filepath"), fileName }, { QStringLiteral("terakhir_import"), now } });
    } catch (const std::exception &e) {
        AwesomeHelper::error(this, QStringLiteral("Gagal memfinalisasi import: ") + errorText(e));
        return;
    }
    m_cabang.insert(QStringLiteral("db_filepath"), fileName);
    m_cabang.insert(QStringLiteral("terakhir_import"), now);
    AwesomeHelper::success(this, QStringLiteral("Data cabang berhasil disinkronisasi!"));
    // The new copy has other figures. Starting a new read also outdates one still running on the
    // old copy.
    loadDashboardData();
}

void DetailCabangPage::pullFromCloud()
{
    setBusy(true);
    // The callback captures this shared pointer as well, so the repository is still there when the
    // reply arrives.
    auto repo = cabangRepo();
    CloudBranchSyncService::instance().pullBranchSnapshot(
        repo, m_cabang, this, ScreenGuard::slot(this, [this, repo](const SyncResult &r) {
            if (!r.ok) {
                AwesomeHelper::error(this, QStringLiteral("Gagal tarik dari Cloud Sync: ") + r.error);
                setBusy(false);
                return;
            }
            try {
                // On success the row is read again, so the page takes over what is stored now,
                // including fields it does not know about. If the row cannot be found, only the
                // file name from the reply is put into the row held here.
                if (const std::optional<Row> row
                    = repo->getCabangById(m_cabang.value(QStringLiteral("id")).toLongLong()))
                    m_cabang = *row;
                else
                    m_cabang.insert(QStringLiteral("db_filepath"), r.value.toString());
            } catch (const std::exception &e) {
                AwesomeHelper::error(this, QStringLiteral("Gagal tarik dari Cloud Sync: ") + errorText(e));
                setBusy(false);
                return;
            }
            AwesomeHelper::success(this, QStringLiteral("Data cabang berhasil ditarik dari Cloud Sync!"));
            // The busy state ends before the figures are read. That read has its own flag,
            // m_loadingFigures, and leaves the page usable.
            setBusy(false);
            loadDashboardData();
        }));
}

// Does nothing when the page is not inside a navigator. The menu page keeps its own copy of the
// row, so an import made here later does not reach a menu that is already open.
void DetailCabangPage::openReports()
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    // The report menu is made for this branch's row.
    nav->push(ScreenCatalog::createWithArgument(QStringLiteral("LaporanCabangMenuPage"), m_cabang));
}
