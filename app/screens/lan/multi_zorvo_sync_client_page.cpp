/*
 * Lets a client PC fetch the master's data or hand over its own unsent transactions across the
 * LAN. Both actions take the address and PIN through readMaster(), set the page busy and start a
 * ReadJob, which runs a SyncClientService on a worker thread with its own database connection. The
 * job returns a closure that brings the result back to the widgets. m_busy allows one transfer at
 * a time, and m_shared keeps both actions off when the PCs already work on one database. After a
 * push, the unsent count and the key problem are read anew before the result is put into words.
 */
#include "multi_zorvo_sync_client_page.h"

#include "database/db_error.h"
#include "lan/lan_protocol.h"
#include "lan/sync_client_service.h"
#include "screens/settings/settings_ui.h"
#include "services/auth_service.h"
#include "services/read_job.h"
#include "settings/device_settings_service.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/busy_overlay.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kClientBlue(0x15, 0x65, 0xC0);
const QColor kClientGreen(0x2E, 0x7D, 0x32);

// Later changes of style on such a label have to repeat the font size, as setStyleSheet() replaces
// the whole sheet; showUnsentCount() does so.
QLabel *small(const QString &text, const QString &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(color));
    return l;
}

} // namespace

// Builds the page in one pass. `db` is a callable that yields the database and serves the page
// itself; transfers open a connection modelled on it. `port` is handed on to each
// SyncClientService.
MultiZorvoSyncClientPage::MultiZorvoSyncClientPage(QWidget *parent, DatabaseSource db, quint16 port)
    : QWidget(parent)
    , m_db(std::move(db))
    , m_port(port)
{
    setObjectName(QStringLiteral("multiZorvoSyncClientPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(
        settings_ui::pageBar(QStringLiteral("Sinkronisasi Client"), QStringLiteral("syncClientBack"), this));
    // Checks the right on its own, without relying on the menu page, because the screen can be
    // created by name through the catalogue. The refused page ends here, before the fields and
    // buttons are created.
    if (!AuthService::isAdmin()) {
        auto *text = new QLabel(QStringLiteral("Menu Multi Zorvo hanya untuk Admin atau Owner."), this);
        text->setObjectName(QStringLiteral("multiZorvoRefused"));
        text->setAlignment(Qt::AlignCenter);
        outer->addWidget(text, 1);
        // Leaving has to wait for the event loop: the caller pushes the page onto the navigator
        // only after this constructor has returned.
        QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] {
            AwesomeHelper::error(this, QStringLiteral("Akses ditolak! Menu Multi Zorvo hanya untuk Admin atau Owner."));
            PageBack::leave(this);
        }));
        return;
    }

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("syncClientScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(12);

    // With the server engine there is nothing to carry between PCs.
    const bool shared = lan::sharesOneDatabase();
    // The page stays readable with a shared database: the notice explains why both transfer
    // buttons are disabled further down.
    if (shared) {
        auto *notice = small(lan::kSharedDatabaseText, QStringLiteral("#1565c0"), content);
        notice->setObjectName(QStringLiteral("sharedDatabaseNotice"));
        column->addWidget(notice);
    }

    QVBoxLayout *connection = settings_ui::card(
        QStringLiteral("masterConnectionCard"), QStringLiteral("Koneksi ke Master"), column, content);
    connection->addWidget(
        small(QStringLiteral("Masukkan IP Address Master secara manual atau Scan QR Code dari perangkat Master."),
            QStringLiteral("#757575"), content));
    connection->addWidget(new QLabel(QStringLiteral("IP Address Master"), content));
    auto *addressRow = new QHBoxLayout;
    m_address = new QLineEdit(content);
    m_address->setObjectName(QStringLiteral("masterAddressField"));
    m_address->setPlaceholderText(QStringLiteral("Misal: 192.168.1.10"));
    // The limit is far longer than an address needs, because the field also takes the whole
    // pairing text, which readMaster() takes apart.
    m_address->setMaxLength(300);
    addressRow->addWidget(m_address, 1);
    m_scanButton = new QToolButton(content);
    m_scanButton->setObjectName(QStringLiteral("scannerButton"));
    m_scanButton->setFixedSize(40, 40);
    m_scanButton->setIconSize(QSize(24, 24));
    m_scanButton->setCursor(Qt::PointingHandCursor);
    m_scanButton->setToolTip(QStringLiteral("Scan QR Master"));
    addressRow->addWidget(m_scanButton);
    connection->addLayout(addressRow);
    connection->addWidget(new QLabel(QStringLiteral("PIN Keamanan Sesi Master (6 Karakter)"), content));
    m_pin = new QLineEdit(content);
    m_pin->setObjectName(QStringLiteral("masterPinField"));
    m_pin->setPlaceholderText(QStringLiteral("Otomatis terisi saat Scan QR Master"));
    // The number of characters is not checked on this page; readMaster() only insists that the PIN
    // is not empty.
    m_pin->setMaxLength(100);
    connection->addWidget(m_pin);

    // No camera scanner on this platform: the frame says so and the user
    // types or pastes the pairing text.
    m_scanner = new QFrame(content);
    m_scanner->setObjectName(QStringLiteral("scannerView"));
    m_scanner->setFixedHeight(250);
    m_scanner->setStyleSheet(QStringLiteral("QFrame#scannerView{background:#212121;border:3px solid %1;"
                                            "border-radius:12px;}")
                                 .arg(LiveTheme::primary().name()));
    auto *scannerText = new QLabel(QStringLiteral("Kamera tidak tersedia di perangkat ini.\nKetik IP dan PIN, atau "
                                                  "tempel teks pairing dari Master ke kolom IP."),
        m_scanner);
    scannerText->setObjectName(QStringLiteral("scannerNotice"));
    scannerText->setAlignment(Qt::AlignCenter);
    scannerText->setWordWrap(true);
    scannerText->setStyleSheet(QStringLiteral("color:white;"));
    auto *scannerColumn = new QVBoxLayout(m_scanner);
    scannerColumn->addWidget(scannerText);
    // Must be hidden before updateScannerButton() runs below, which derives the button's look from
    // the state of this frame.
    m_scanner->hide();
    column->addWidget(m_scanner);

    QVBoxLayout *actions = settings_ui::card(QStringLiteral("syncActionsCard"), QString(), column, content);
    auto *pull = settings_ui::filledButton(
        QStringLiteral("tarikDataButton"), QStringLiteral("TARIK DATA MASTER (PAGI)"), kClientBlue, content);
    pull->setIcon(Icons::icon(QStringLiteral("download"), Qt::white));
    actions->addWidget(pull);
    actions->addWidget(small(QStringLiteral("⚠️ Peringatan: Menarik data Master akan MENIMPA seluruh data Produk, "
                                            "Pelanggan, Kategori, Pekerja lokal Anda."),
        QStringLiteral("#c62828"), content));
    auto *line = new QFrame(content);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#e0e0e0;"));
    actions->addWidget(line);
    auto *push = settings_ui::filledButton(
        QStringLiteral("setorTransaksiButton"), QStringLiteral("SETOR TRANSAKSI (MALAM)"), kClientGreen, content);
    push->setIcon(Icons::icon(QStringLiteral("upload"), Qt::white));
    actions->addWidget(push);
    actions->addWidget(small(QStringLiteral("Mengirim semua penjualan lokal yang belum disinkronisasi ke Master."),
        QStringLiteral("#757575"), content));
    // Stays empty until showUnsentCount() fills it, after the constructor has returned.
    m_unsent = small(QString(), QStringLiteral("#2e7d32"), content);
    m_unsent->setObjectName(QStringLiteral("unsentCountLabel"));
    actions->addWidget(m_unsent);
    m_keyProblem = small(QString(), QStringLiteral("#c62828"), content);
    m_keyProblem->setObjectName(QStringLiteral("deviceKeyProblemLabel"));
    m_keyProblem->hide();
    actions->addWidget(m_keyProblem);
    // setBusy() needs these three: it switches the buttons back on after a transfer, and m_shared
    // keeps it from enabling them where there is nothing to transfer.
    m_shared = shared;
    m_pullButton = pull;
    m_pushButton = push;
    pull->setEnabled(!shared);
    push->setEnabled(!shared);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    updateScannerButton();
    if (!shared) {
        QPointer<MultiZorvoSyncClientPage> self(this);
        // Counting reads the database, so it is put off until the constructor is done. The guarded
        // pointer is tested again when the timer fires.
        QTimer::singleShot(0, this, [self] {
            if (self)
                ScreenGuard::run(self, [&] { self->showUnsentCount(); });
        });
    } else {
        // No count is made with a shared database, so the label would stay blank; it is hidden
        // instead.
        m_unsent->hide();
    }
    connect(m_scanButton, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { toggleScanner(); }));
    connect(pull, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { tarikData(); }));
    connect(push, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { setorTransaksi(); }));
    auth_ui::setUpButtons(this);
}

// Shows what still waits on this PC and whether the device key could be stored. It runs directly
// on the page's own connection and builds a service just for counting, so no master has to be
// entered yet.
void MultiZorvoSyncClientPage::showUnsentCount()
{
    SyncClientService counter(QString(), QString(), m_db, m_port);
    const int sales = counter.unsentCount();
    const int payments = counter.unsentPaymentCount();
    // The sentence below puts its own full stop after the inserted text, so trailing ones are
    // removed: "Access denied.." goes in as "Access denied".
    QString problem = DeviceSettingsService::instance().deviceKeyProblem().trimmed();
    while (problem.endsWith(u'.'))
        problem.chop(1);
    // This visibility is more than display: showPushResult() reads it to decide whether to name
    // the keychain as a cause. It therefore has to be up to date before that method is called.
    m_keyProblem->setVisible(!problem.isEmpty());
    if (!problem.isEmpty())
        m_keyProblem->setText(QStringLiteral("Kunci perangkat dari Master tidak dapat disimpan di keychain sistem: %1. "
                                             "Selama itu Master tidak menerima pembayaran cicilan/hutang dari PC ini, "
                                             "sehingga PC ini tidak menerimanya. Terima pembayaran di Master, atau "
                                             "perbaiki keychain sistem (Windows: Credential Manager; Linux: Secret "
                                             "Service seperti GNOME Keyring atau KWallet), lalu tekan Setor Transaksi.")
                                  .arg(problem));
    // The label moves between the calm green and the bold orange style, so each branch sets its
    // style in full and does not rely on the one before.
    if (sales == 0 && payments == 0) {
        m_unsent->setText(QStringLiteral("Semua transaksi sudah dikirim ke Master."));
        m_unsent->setStyleSheet(QStringLiteral("color:#2e7d32;font-size:12px;"));
        return;
    }
    // Three sales and two payments read "Belum dikirim ke Master: 3 transaksi dan 2 pembayaran
    // cicilan/hutang." Payments are named only when there are some; the sales figure stays even at
    // 0.
    QString text = QStringLiteral("Belum dikirim ke Master: %1 transaksi").arg(sales);
    if (payments > 0)
        text += QStringLiteral(" dan %1 pembayaran cicilan/hutang").arg(payments);
    m_unsent->setText(text + u'.');
    m_unsent->setStyleSheet(QStringLiteral("color:#e65100;font-size:12px;font-weight:bold;"));
}

// Words only what the master has accepted or already holds, and returns an empty string when there
// is nothing of the kind. showPushResult() relies on that emptiness to tell "nothing to send" from
// a success, and adds refusals itself.
QString MultiZorvoSyncClientPage::pushText(int sent, const SyncClientService::PushSummary &summary)
{
    QStringList parts;
    // The split into new and known sales appears only if the summary says the counts are known,
    // for example 5 sent, 3 new, 2 already there. Otherwise the bare total is given, so that no
    // invented zeros are shown.
    if (sent > 0) {
        if (summary.countsKnown)
            parts << QStringLiteral("%1 transaksi dikirim ke Master: %2 baru, %3 sudah ada di Master.")
                         .arg(sent)
                         .arg(summary.newOnMaster)
                         .arg(summary.alreadyOnMaster);
        else
            parts << QString::number(sent) + QStringLiteral(" transaksi telah dikirim ke Master.");
    }
    // A payment the master already had counts as accepted: 3 applied and 2 already there give "5
    // pembayaran cicilan/hutang diterima Master (2 sudah ada di Master)."
    if (summary.paymentsApplied > 0 || summary.paymentsAlreadyOnMaster > 0) {
        QString line = QStringLiteral("%1 pembayaran cicilan/hutang diterima Master")
                           .arg(summary.paymentsApplied + summary.paymentsAlreadyOnMaster);
        if (summary.paymentsAlreadyOnMaster > 0)
            line += QStringLiteral(" (%1 sudah ada di Master)").arg(summary.paymentsAlreadyOnMaster);
        parts << line + u'.';
    }
    // The success toast's own title says "Berhasil!".
    return parts.join(u' ');
}

// Flips the frame first, then lets the button follow, since updateScannerButton() reads the
// frame's new state.
void MultiZorvoSyncClientPage::toggleScanner()
{
    m_scanner->setVisible(!m_scanner->isVisibleTo(this));
    updateScannerButton();
}

void MultiZorvoSyncClientPage::updateScannerButton()
{
    // isVisibleTo() tells whether the frame would show once the page does. isVisible() would be
    // false for as long as the page itself is not on screen, as when the constructor calls this.
    const bool show = m_scanner->isVisibleTo(this);
    m_scanButton->setIcon(
        Icons::icon(show ? QStringLiteral("stop") : QStringLiteral("qr_code_scanner"), show ? Qt::white : kClientBlue));
    m_scanButton->setStyleSheet(show
            ? QStringLiteral("QToolButton{background:#c62828;border:none;border-radius:8px;}")
            : QStringLiteral("QToolButton{background:#e3f2fd;border:none;border-radius:8px;}"));
}

// Takes either a plain address or the whole pairing text. Without a bar only the address field
// changes and the PIN stays as typed. With one, "host|ab12cd" fills the fields with "host" and
// "AB12CD"; anything after a second bar is ignored.
void MultiZorvoSyncClientPage::applyScannedOrTypedAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.contains(u'|')) {
        m_address->setText(trimmed);
        return;
    }
    // split() keeps empty parts, so "host|" empties the PIN field, and readMaster() then asks for
    // the PIN instead of using an old one.
    const QStringList parts = trimmed.split(u'|');
    m_address->setText(parts.at(0).trimmed());
    if (parts.size() > 1)
        m_pin->setText(parts.at(1).trimmed().toUpper());
}

// Gives the address and PIN ready for use, or nothing. Bad input is explained with a message,
// while a transfer in progress is turned away silently. Callers only have to stop when no value
// comes back.
std::optional<MultiZorvoSyncClientPage::Master> MultiZorvoSyncClientPage::readMaster()
{
    if (m_busy)
        return std::nullopt;
    // Comes before the fields are read, because text pasted into the address field may still
    // contain the PIN. Once it is split the bar is gone, so running it again changes nothing.
    applyScannedOrTypedAddress(m_address->text());
    // Upper-cases the PIN here as well, since one typed by hand has not passed through the
    // splitting step.
    const Master m { m_address->text().trimmed(), m_pin->text().trimmed().toUpper() };
    if (m.address.isEmpty()) {
        AwesomeHelper::error(this, QStringLiteral("IP Master tidak boleh kosong"));
        return std::nullopt;
    }
    if (m.pin.isEmpty()) {
        AwesomeHelper::error(this, QStringLiteral("PIN Keamanan Sesi Master wajib diisi (atau Scan QR Master)"));
        return std::nullopt;
    }
    // Tested last, so that an empty field gets its own message and not the one about a wrong form.
    if (!SyncClientService::isValidAddress(m.address)) {
        AwesomeHelper::error(this, QStringLiteral("IP Master tidak valid. Contoh: 192.168.1.10"));
        return std::nullopt;
    }
    return m;
}

// The one place that switches m_busy, the buttons and the overlay together. Each setBusy(true)
// needs a matching setBusy(false) on the success path and on the failure path, or the page stays
// blocked under the overlay.
void MultiZorvoSyncClientPage::setBusy(bool busy, const QString &text)
{
    m_busy = busy;
    m_pullButton->setEnabled(!busy && !m_shared);
    m_pushButton->setEnabled(!busy && !m_shared);
    if (busy)
        BusyOverlay::show(this, text);
    else
        BusyOverlay::dismiss(this);
}

// Checks the input before asking, so the user does not confirm an overwrite that could not start
// anyway.
void MultiZorvoSyncClientPage::tarikData()
{
    if (m_busy)
        return;
    const std::optional<Master> m = readMaster();
    if (!m)
        return;
    // The question is answered later, so the checked address and PIN are captured by value; edits
    // to the fields in the meantime have no effect on this pull.
    QuestionDialog::ask(this, QStringLiteral("confirmPull"), QStringLiteral("Timpa Data Perangkat Ini?"),
        QStringLiteral("Produk, kategori, pelanggan, pekerja, salesman dan jenis kas di perangkat ini akan diganti "
                       "dengan data dari Master. Lanjutkan?"),
        QStringLiteral("Batal"), QStringLiteral("Ya, Tarik Data"), ScreenGuard::slot(this, [this, m](bool yes) {
            // Tests m_busy once more, because the check at the top dates from before the question
            // was put.
            if (!yes || m_busy)
                return;
            pull(*m);
        }));
}

// Runs the confirmed pull. The work goes to the job, and the two closures that touch the page, one
// for success and one for failure, both end the busy state first.
void MultiZorvoSyncClientPage::pull(const Master &m)
{
    // Storing a whole catalogue and its commit take the better part of a
    // second: asked and stored on a thread of its own, over a connection of
    // its own, so the window keeps painting.
    const OwnConnection::Connect connect = OwnConnection::like(m_db());
    // Set before the job starts, so that no second transfer can be begun while the thread is
    // getting under way.
    setBusy(true, QStringLiteral("Sedang Sinkronisasi..."));
    const auto done = [this] { setBusy(false); };
    // Address, PIN and port are copied into the job, since widgets and members must not be read
    // from the worker thread. `this` is merely carried along there for the closure that is
    // returned.
    ReadJob::start(
        this, connect,
        [this, done, address = m.address, pin = m.pin, port = m_port]() -> ReadJob::Apply {
            // The service works on the connection of the thread it runs in. The page's m_db is not
            // touched here, as Qt's database connections may not be shared between threads.
            Database *own = OwnConnection::ofThisThread();
            SyncClientService(
                address, pin, [own]() -> Database & { return *own; }, port)
                .pullMasterData();
            // Reached only if pullMasterData() did not throw, so the success message stands for a
            // completed pull. Widgets may be used inside this closure, not in the job around it.
            return [this, done] {
                ScreenGuard::run(this, [&] {
                    done();
                    AwesomeHelper::success(this,
                        QStringLiteral("Berhasil! Data Master lokal telah ditimpa dengan data dari Server Master."));
                });
            };
        },
        [this, done](const QString &why) {
            // Lifts the overlay before the message appears, then reads the counts and the key
            // problem anew.
            ScreenGuard::run(this, [&] {
                done();
                AwesomeHelper::error(this, QStringLiteral("Gagal menarik data: ") + why);
                showUnsentCount();
            });
        });
}

// Sends without a confirming question, unlike tarikData(). readMaster() covers the busy check, so
// none is repeated here.
void MultiZorvoSyncClientPage::setorTransaksi()
{
    const std::optional<Master> m = readMaster();
    if (!m)
        return;
    // A backlog of months is read, sent in parts and marked sent on a thread
    // of its own, over a connection of its own: the window keeps painting
    // and tells how far it got.
    const OwnConnection::Connect connect = OwnConnection::like(m_db());
    setBusy(true, QStringLiteral("Mengirim transaksi ke Master..."));
    // Progress messages are queued and may be delivered after the page is gone, so the closures
    // hold a guarded pointer and not `this`.
    const QPointer<MultiZorvoSyncClientPage> self(this);
    ReadJob::start(
        this, connect,
        [self, address = m->address, pin = m->pin, port = m_port]() -> ReadJob::Apply {
            Database *own = OwnConnection::ofThisThread();
            SyncClientService client(
                address, pin, [own]() -> Database & { return *own; }, port);
            // Called on the worker thread while pushTransactions() runs, where no widget may be
            // touched. Each report is therefore queued to the application object, which outlives
            // the page, and whether the page still exists is tested only on the window's thread.
            client.setPushProgress([self](int sent, int total) {
                QMetaObject::invokeMethod(
                    qApp,
                    [self, sent, total] {
                        // A report can still be in the queue when the transfer ends. Without the
                        // m_busy test it would bring the overlay back after setBusy(false), with
                        // nothing left to remove it. The numbers use Indonesian grouping, so 1200
                        // reads "1.200".
                        if (self && self->m_busy)
                            BusyOverlay::show(self,
                                QStringLiteral("Mengirim transaksi ke Master... %1 dari %2")
                                    .arg(QLocale(QLocale::Indonesian, QLocale::Indonesia).toString(sent),
                                        QLocale(QLocale::Indonesian, QLocale::Indonesia).toString(total)));
                    },
                    Qt::QueuedConnection);
            });
            // lastPush() describes the push just made, so it is read after this call. Both results
            // are copied into the closure because the service ends with the job.
            const int sent = client.pushTransactions();
            return [self, sent, summary = client.lastPush()] {
                // The order matters: the overlay goes first, then showUnsentCount() brings
                // m_keyProblem up to date, and only then does showPushResult() read it.
                ScreenGuard::run(self, [&] {
                    self->setBusy(false);
                    self->showUnsentCount();
                    self->showPushResult(sent, summary);
                });
            };
        },
        [self](const QString &why) {
            ScreenGuard::run(self, [&] {
                self->setBusy(false);
                AwesomeHelper::error(self, QStringLiteral("Gagal mengirim transaksi: ") + why);
                // A push goes out in parts, so some sales may have been marked sent before the
                // failure; the count is read anew to show what is really left.
                self->showUnsentCount();
            });
        });
}

// Ends each push with a single message: a warning as soon as there is one problem, with the
// accepted part in front; otherwise a success, or a plain notice when there was nothing to send.
void MultiZorvoSyncClientPage::showPushResult(int sent, const SyncClientService::PushSummary &summary)
{
    const QString done = pushText(sent, summary);
    // Payments the master did not take stay here and go again: said
    // plainly, never as a success.
    QStringList problems;
    // The count covers all refused sales, but only the first three reasons are spelled out to keep
    // the message short: seven refusals show "7" and three texts. mid() simply returns what there
    // is when there are fewer.
    if (!summary.salesRefused.isEmpty())
        problems << QStringLiteral("%1 transaksi ditolak Master dan belum terkirim: %2")
                        .arg(summary.salesRefused.size())
                        .arg(summary.salesRefused.mid(0, 3).join(QStringLiteral("; ")));
    // These entries are complete texts already, so they are joined as sentences and given a
    // closing full stop.
    if (!summary.paymentsKept.isEmpty())
        problems << summary.paymentsKept.mid(0, 3).join(QStringLiteral(". ")) + u'.';
    // Not a refusal: the master has kept these sales, but its stock has fallen below zero. Up to
    // five entries are listed.
    if (!summary.pastStock.isEmpty())
        problems << QStringLiteral("Transaksi perangkat ini tetap disimpan Master, tetapi stok di Master menjadi "
                                   "minus: %1. Periksa stok di Master.")
                        .arg(summary.pastStock.mid(0, 5).join(QStringLiteral(", ")));
    // Many payments often share one reason, so duplicates are dropped from a copy while the count
    // comes from the full list: four refusals for the same reason read "4" with that reason once.
    if (!summary.paymentsRefused.isEmpty()) {
        QStringList reasons = summary.paymentsRefused;
        reasons.removeDuplicates();
        problems << QStringLiteral("%1 pembayaran cicilan/hutang belum diterima Master (%2) dan akan dikirim "
                                   "ulang pada setoran berikutnya.")
                        .arg(summary.paymentsRefused.size())
                        .arg(reasons.mid(0, 3).join(QStringLiteral("; ")));
    }
    // The keychain is why the master keeps asking for a push again.
    if (!summary.paymentsRefused.isEmpty() && m_keyProblem->isVisibleTo(this))
        problems << m_keyProblem->text();
    // Counted apart from the refusals, because sending again does not help here until the
    // application on the master has been updated.
    if (summary.paymentsNotTaken > 0)
        problems << QStringLiteral("%1 pembayaran cicilan/hutang belum dapat diterima Master versi lama. Perbarui "
                                   "aplikasi di perangkat Master, lalu setor ulang.")
                        .arg(summary.paymentsNotTaken);
    // Any problem rules out the success message, even if most of the push went through. The
    // accepted part, if there is one, takes the first line, and each problem follows on a line of
    // its own.
    if (!problems.isEmpty()) {
        AwesomeHelper::warning(this, (done.isEmpty() ? QString() : done + u'\n') + problems.join(u'\n'));
        return;
    }
    // With no problems left, an empty text can only mean that nothing was waiting to be sent.
    if (done.isEmpty())
        AwesomeHelper::info(this, QStringLiteral("Tidak ada transaksi baru yang perlu dikirim."));
    else
        AwesomeHelper::success(this, done);
}
