/*
 * Builds the branch-side screen as a stack of three pages (spinner at index 0, pairing form at 1,
 * paired view at 2), and showStatus() picks one from m_loading and m_paired. loadStatus() copies
 * the stored pairing info into the members, and a successful pairing, push or unpair ends by
 * calling it instead of setting labels by hand. A scanned QR and a typed code both go through
 * pairWithCode(). When cloud sync is not set up, the constructor hides the stack, shows a notice
 * and returns before anything is loaded.
 */
#include "kirim_data_pusat_page.h"

#include "branches/cloud_branch_sync_service.h"
#include "branches_ui.h"
#include "screens/cash/cash_ui.h"
#include "screens/products/scanner_page.h"
#include "screens/settings/settings_ui.h"
#include "services/app_registry.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"
#include "widgets/service_notice.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace branches_ui;

namespace {

// Returns the scroll area and hands back its inner column through *column: the caller fills the
// column but adds the scroll area to the stack. The body follows the width of the viewport, the
// outer layout gives the margins, and the inner widget carries the width limit.
QScrollArea *scrolling(const QString &objectName, QWidget *parent, QVBoxLayout **column)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(objectName + QStringLiteral("Body"));
    auto *outer = new QHBoxLayout(body);
    outer->setContentsMargins(16, 16, 16, 16);
    auto *content = new QWidget(body);
    // On a wide window the cards stop growing at 640 pixels while the body around them still fills
    // the viewport.
    content->setMaximumWidth(640);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    outer->addWidget(content);
    scroll->setWidget(body);
    *column = col;
    return scroll;
}

} // namespace

KirimDataPusatPage::KirimDataPusatPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kirimDataPusatPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(cash_ui::pageBar(
        QStringLiteral("Kirim Data ke Pusat"), QStringLiteral("kirimDataBack"), this, LiveTheme::primary()));

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("kirimDataStack"));
    // The order in which pages join the stack matters, because showStatus() selects them by
    // number. A page inserted before or between them would shift those indexes.
    m_stack->addWidget(spinnerPage(QStringLiteral("kirimDataLoading"), m_stack));

    // Unpaired.
    QVBoxLayout *u = nullptr;
    QScrollArea *unpaired = scrolling(QStringLiteral("kirimDataUnpaired"), m_stack, &u);
    QVBoxLayout *info = nullptr;
    QFrame *infoCard = card(QStringLiteral("kirimDataInfoCard"), unpaired, &info, QColor(0xe3, 0xf2, 0xfd));
    info->addWidget(label(QStringLiteral("kirimDataInfoTitle"),
        QStringLiteral("Hubungkan Cabang ke Pusat (Semi-Online)"), infoCard, true, 1.1, kBlue));
    for (const QString &line : { QStringLiteral("1. Buka menu Pantau Cabang di perangkat Pusat."),
             QStringLiteral("2. Tambah/Edit cabang lalu aktifkan \"Cloud Sync\"."),
             QStringLiteral("3. Scan QR atau masukkan kode pairing 6 karakter di bawah ini.") }) {
        QLabel *l = label(QStringLiteral("kirimDataInfoLine"), line, infoCard);
        l->setWordWrap(true);
        info->addWidget(l);
    }
    u->addWidget(infoCard);
    QPushButton *scan = filled(QStringLiteral("kirimDataScan"), QStringLiteral("Scan QR dari Pusat"),
        LiveTheme::primary(), unpaired, QStringLiteral("qr_code_scanner"));
    u->addWidget(scan);
    auto *orRow = new QHBoxLayout;
    // Each call makes a new frame, since one widget cannot sit on both sides of the word. The
    // frames start as children of the page and move to the column's widget when orRow joins that
    // layout.
    auto line = [this] {
        auto *f = new QFrame(this);
        f->setFrameShape(QFrame::HLine);
        f->setStyleSheet(QStringLiteral("color:#bdbdbd;"));
        return f;
    };
    orRow->addWidget(line(), 1);
    orRow->addWidget(label(QStringLiteral("kirimDataAtau"), QStringLiteral("ATAU"), unpaired, true, 1.0, kGrey));
    orRow->addWidget(line(), 1);
    u->addLayout(orRow);
    u->addWidget(label(QStringLiteral("kirimDataCodeLabel"), QStringLiteral("Kode Pairing Manual"), unpaired, true));
    m_code = new QLineEdit(unpaired);
    m_code->setObjectName(QStringLiteral("kirimDataCode"));
    m_code->setPlaceholderText(QStringLiteral("Contoh: A1B2C3"));
    m_code->setMinimumHeight(42);
    // textEdited fires for the user's edits but not for setText(), so the correction below does
    // not call this handler again.
    connect(m_code, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Letters appear as capitals while typing.
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText() moves the cursor to the end, so the position is saved and put back. Typing
            // x in the middle of A1B2 gives A1xB2 with the cursor at 3; after the change to A1XB2
            // it would be at 5, and it returns to 3.
            const int pos = m_code->cursorPosition();
            m_code->setText(upper);
            m_code->setCursorPosition(pos);
        }
    });
    u->addWidget(m_code);
    QPushButton *connectCode = filled(QStringLiteral("kirimDataConnect"), QStringLiteral("Hubungkan dengan Kode"),
        LiveTheme::primary(), unpaired, QStringLiteral("link"));
    u->addWidget(connectCode);
    u->addStretch(1);
    m_stack->addWidget(unpaired);

    // Paired.
    QVBoxLayout *p = nullptr;
    QScrollArea *paired = scrolling(QStringLiteral("kirimDataPaired"), m_stack, &p);
    QVBoxLayout *status = nullptr;
    QFrame *statusCard = card(QStringLiteral("kirimDataStatusCard"), paired, &status);
    auto *top = new QHBoxLayout;
    top->addWidget(icon(QStringLiteral("cloud_done"), kGreen, 40, statusCard), 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    m_branchLabel = label(QStringLiteral("kirimDataBranchName"), QString(), statusCard, true, 1.5);
    m_hqLabel = label(QStringLiteral("kirimDataHqName"), QString(), statusCard, false, 1.0, kGrey);
    names->addWidget(m_branchLabel);
    names->addWidget(m_hqLabel);
    top->addLayout(names, 1);
    status->addLayout(top);
    auto *divider = new QFrame(statusCard);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#e0e0e0;"));
    status->addWidget(divider);
    auto *when = new QHBoxLayout;
    when->addWidget(icon(QStringLiteral("schedule"), kGrey, 18, statusCard));
    m_lastPushLabel = label(QStringLiteral("kirimDataLastPush"), QString(), statusCard);
    m_lastPushLabel->setWordWrap(true);
    when->addWidget(m_lastPushLabel, 1);
    status->addLayout(when);
    p->addWidget(statusCard);

    // The engine is read once, while the page is built, so this card neither appears nor vanishes
    // on a page that is already open.
    if (AppRegistry::storedEngine() == QLatin1String("mysql")) {
        QVBoxLayout *w = nullptr;
        QFrame *warn = card(QStringLiteral("kirimDataMysqlWarning"), paired, &w, QColor(0xff, 0xf3, 0xe0));
        QLabel *text = label(QStringLiteral("kirimDataMysqlWarningText"),
            QStringLiteral("Mesin database yang aktif adalah MySQL. Yang dikirim ke Pusat adalah file database lokal "
                           "(SQLite) di perangkat ini, bukan data di server MySQL."),
            warn, false, 1.0, kOrange);
        text->setWordWrap(true);
        w->addWidget(text);
        p->addWidget(warn);
    }

    m_push = filled(QStringLiteral("kirimDataPush"), QStringLiteral("Push Data ke Pusat Sekarang"), kGreen, paired,
        QStringLiteral("cloud_upload"));
    m_push->setMinimumHeight(48);
    p->addWidget(m_push);

    QVBoxLayout *autoCol = nullptr;
    QFrame *autoCard = card(QStringLiteral("kirimDataAutoCard"), paired, &autoCol);
    m_autoSwitch = settings_ui::toggle(QStringLiteral("kirimDataAutoPush"), autoCard);
    // Stored only: nothing sends on its own yet, and the title says so.
    autoCol->addWidget(settings_ui::row(QStringLiteral("Siapkan Auto-Push (belum tersedia)"),
        QStringLiteral("Izinkan pengiriman otomatis saat sinkronisasi terjadwal/tutup zorvo aktif."), m_autoSwitch,
        autoCard));
    p->addWidget(autoCard);

    m_unpair = outlined(QStringLiteral("kirimDataUnpair"), QStringLiteral("Putuskan Koneksi Pusat"), kRed, paired,
        QStringLiteral("link_off"));
    p->addWidget(m_unpair);
    p->addStretch(1);
    m_stack->addWidget(paired);
    column->addWidget(m_stack, 1);

    connect(scan, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { scanQrAndPair(); }));
    // The field is read at the moment of the click or the Return key, not when the connection is
    // made, and both routes run the same checks in pairWithCode().
    connect(
        connectCode, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { pairWithCode(m_code->text()); }));
    connect(m_code, &QLineEdit::returnPressed, this, ScreenGuard::slot(this, [this] { pairWithCode(m_code->text()); }));
    connect(m_push, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { pushNow(); }));
    connect(m_unpair, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { confirmUnpair(); }));
    // Values equal to m_autoPush are ignored, so only a real change is stored. The member is
    // updated last: if setAutoPush() throws, it still holds the earlier value.
    connect(m_autoSwitch, &QCheckBox::toggled, this, ScreenGuard::slot(this, [this](bool on) {
        if (on == m_autoPush)
            return;
        CloudBranchSyncService::setAutoPush(on);
        m_autoPush = on;
    }));
    auth_ui::setUpButtons(this);
    // All controls are built before this test, so the member pointers are set even when the page
    // shows just the notice.
    if (!CloudBranchSyncService::isSetUp()) {
        // Nothing to pair with in this build: say so before any call.
        m_stack->hide();
        auto *notice = new QWidget(this);
        auto *v = new QVBoxLayout(notice);
        v->setContentsMargins(16, 16, 16, 16);
        v->addWidget(
            serviceNotSetUpCard(MakerServices::Service::CloudSync, QStringLiteral("kirimDataNotSetUp"), notice));
        v->addStretch(1);
        column->addWidget(notice, 1);
        return;
    }
    // This has to be the last step, because loadStatus() writes to the labels, the switch and the
    // stack. It rethrows a failed read, which is why it runs under the guard with a text for that
    // case.
    ScreenGuard::run(
        this, [this] { loadStatus(); }, QStringLiteral("Gagal memuat status: "));
}

// Redraws the labels as well as switching the page, so a caller must assign the status members
// before it calls setLoading(false).
void KirimDataPusatPage::setLoading(bool on)
{
    m_loading = on;
    showStatus();
}

// Unpairing is disabled along with the push button, so the pairing cannot be broken from this
// page's button while a database is on its way. The text set here for the start is soon replaced
// by the progress callback in pushNow().
void KirimDataPusatPage::setPushing(bool on)
{
    m_pushing = on;
    m_push->setEnabled(!on);
    m_unpair->setEnabled(!on);
    m_push->setText(on ? QStringLiteral("Mengirim Database...") : QStringLiteral("Push Data ke Pusat Sekarang"));
    m_push->setIcon(on ? Icons::icon(QStringLiteral("hourglass_top"), Qt::white, 20)
                       : Icons::icon(QStringLiteral("cloud_upload"), Qt::white, 20));
}

// Works from the members alone and reads no storage, so it can be called at any time after the
// constructor has built the controls. Empty names get a general word instead of leaving a gap.
void KirimDataPusatPage::showStatus()
{
    m_branchLabel->setText(m_branchName.isEmpty() ? QStringLiteral("Cabang") : m_branchName);
    m_hqLabel->setText(
        QStringLiteral("Terhubung ke Pusat: ") + (m_hqName.isEmpty() ? QStringLiteral("Pusat") : m_hqName));
    m_lastPushLabel->setText(m_lastPush.isEmpty() ? QStringLiteral("Belum pernah mengirim data ke Pusat")
                                                  : QStringLiteral("Terakhir dikirim: ") + m_lastPush);
    {
        // Without the blocker, setChecked() would emit toggled and run the auto-push handler for a
        // change the user did not make.
        const QSignalBlocker block(m_autoSwitch);
        m_autoSwitch->setChecked(m_autoPush);
    }
    // Loading wins over the pairing state: a paired page that is loading shows 0, then 2 once
    // loading ends, while an unpaired one goes from 0 to 1.
    m_stack->setCurrentIndex(m_loading ? 0 : (m_paired ? 2 : 1));
}

void KirimDataPusatPage::loadStatus()
{
    setLoading(true);
    QVariantMap info;
    // A throw leaves the members as they were, which on the first load means m_paired is still
    // false. The spinner has to be ended here because the normal end of the method is not reached.
    try {
        info = CloudBranchSyncService::getBranchPairingInfo();
    } catch (...) {
        // The secret store could not be read: the page stays usable, unpaired.
        setLoading(false);
        throw;
    }
    // A key missing from the map reads as false or as an empty string. An empty last_push_at
    // therefore gives the "never sent" text in showStatus().
    m_paired = info.value(QStringLiteral("is_paired")).toBool();
    m_branchName = info.value(QStringLiteral("branch_name")).toString();
    m_hqName = info.value(QStringLiteral("hq_name")).toString();
    m_lastPush = info.value(QStringLiteral("last_push_at")).toString();
    m_autoPush = info.value(QStringLiteral("auto_push")).toBool();
    setLoading(false);
}

// Trimming is used here only to test for emptiness; the text itself goes to the service unchanged,
// since it may be a scanned payload as well as a typed code.
void KirimDataPusatPage::pairWithCode(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        AwesomeHelper::warning(this, QStringLiteral("Masukkan kode pairing terlebih dahulu."));
        return;
    }
    // The spinner page replaces the form until the reply comes, so its buttons cannot start a
    // second pairing in the meantime.
    setLoading(true);
    CloudBranchSyncService::instance().pairBranchWithInput(
        text, this, ScreenGuard::slot(this, [this](const SyncResult &r) {
            if (!r.ok) {
                // A failure changes no pairing member, so an unpaired page returns to the form
                // with the typed code still in the field, ready to be corrected.
                setLoading(false);
                AwesomeHelper::error(this, QStringLiteral("Gagal menautkan cabang: ") + r.error);
                return;
            }
            const QVariantMap reply = r.value.toMap();
            const QString store = reply.value(QStringLiteral("store_name")).toString();
            const QString branch = reply.value(QStringLiteral("branch_name")).toString();
            m_code->clear();
            AwesomeHelper::success(this,
                QStringLiteral("Berhasil terhubung ke ") + (store.isEmpty() ? QStringLiteral("Pusat") : store)
                    + QStringLiteral(" (") + (branch.isEmpty() ? QStringLiteral("Cabang") : branch)
                    + QStringLiteral(")!"));
            // The reply supplied only the names for the message. The page's own state is read back
            // from the stored info, and this call also ends the spinner.
            loadStatus();
        }));
}

void KirimDataPusatPage::scanQrAndPair()
{
    // The scanner answers later, when this page may already be gone, so the callback holds a
    // QPointer instead of a plain pointer. No code or a blank one ends the scan without a message.
    QPointer<KirimDataPusatPage> self(this);
    ScannerPage::open(this, [self](const std::optional<QString> &code) {
        if (!self || !code || code->trimmed().isEmpty())
            return;
        ScreenGuard::run(self, [self, code] { self->pairWithCode(*code); });
    });
}

void KirimDataPusatPage::pushNow()
{
    // Disabling the button stops clicks only; this test also covers direct calls to the public
    // method.
    if (m_pushing)
        return;
    setPushing(true);
    CloudBranchSyncService::instance().pushCurrentDatabase(this,
        ScreenGuard::slot(this,
            [this](const SyncResult &r) {
                if (r.ok) {
                    // The size is turned into kilobytes with one decimal: 1536000 bytes / 1024
                    // gives "1500.0 KB". A reply without size_bytes shows 0.0.
                    const double kb = r.value.toMap().value(QStringLiteral("size_bytes"), 0).toDouble() / 1024.0;
                    AwesomeHelper::success(this,
                        QStringLiteral("Database berhasil dikirim ke Pusat (") + QString::number(kb, 'f', 1)
                            + QStringLiteral(" KB)!"));
                    // The buttons are released before the reload, so they work again even if
                    // loadStatus() throws.
                    setPushing(false);
                    loadStatus();
                    return;
                }
                AwesomeHelper::error(this, QStringLiteral("Gagal mengirim data: ") + r.error);
                setPushing(false);
            }),
        [this](qint64 done, qint64 total) {
            // The file is made first (copied and compressed), then sent.
            if (!m_pushing)
                return;
            // Multiplying before dividing keeps the integer percentage from collapsing to 0: 300
            // of 1200 gives 25%. A total of 0 never reaches the division, and done equal to total
            // already counts as sending. The test above drops a report that arrives after the push
            // has ended, which would overwrite the idle text.
            m_push->setText(total > 0 && done < total
                    ? QStringLiteral("Menyiapkan Database... %1%").arg(done * 100 / total)
                    : QStringLiteral("Mengirim Database..."));
        });
}

// Returns as soon as the question is open; the answer comes later through the signal. The dialog
// deletes itself on closing, so the returned pointer must not be kept beyond that.
QWidget *KirimDataPusatPage::confirmUnpair()
{
    auto *dialog = new ConfirmDialog(QStringLiteral("Putuskan Koneksi Pusat?"),
        QStringLiteral("Perangkat ini tidak akan bisa mengirim data ke Pusat sampai ditautkan ulang menggunakan kode "
                       "pairing baru."),
        this);
    dialog->setObjectName(QStringLiteral("kirimDataUnpairDialog"));
    dialog->setContinueText(QStringLiteral("Putuskan"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ConfirmDialog::answered, this, ScreenGuard::slot(this, [this](bool yes) {
        if (!yes)
            return;
        // No result is looked at here. If this call throws, the message and the reload are both
        // skipped.
        CloudBranchSyncService::unpairBranchLocal();
        AwesomeHelper::info(this, QStringLiteral("Koneksi ke Pusat telah diputuskan."));
        loadStatus();
    }));
    dialog->open();
    return dialog;
}
