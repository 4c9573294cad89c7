/*
 * Builds the page where an administrator sets this PC's role and code and, for a master, switches
 * the LAN server that clients pair with. The constructor builds either a refusal text or the full
 * page, loads the stored settings and then listens to the LocalServerService singleton. User
 * presses and server signals change m_role, m_localAddress or the server itself, and refresh()
 * then redraws both halves from those three. The role picked on the page is only a preview until
 * saveSettings() stores it together with the code. showEvent() handles what has to wait until the
 * page is on screen: leaving a refused page and asking for the terms.
 */
#include "multi_zorvo_menu_page.h"

#include "formats/iso_date.h"
#include "lan/lan_protocol.h"
#include "lan/local_server_service.h"
#include "lan/pairing_qr.h"
#include "multi_zorvo_disclaimer_dialog.h"
#include "repositories/base/base_kas_sesi_repository.h"
#include "screens/settings/settings_ui.h"
#include "screens/shell/screen_catalog.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Green marks a running server on the icon but the press that starts one on the button, so the two
// always differ: while the server card is active the icon is green and the button red.
const QColor kMenuGreen(0x2E, 0x7D, 0x32);
const QColor kMenuRed(0xC6, 0x28, 0x28);
const QColor kBlue(0x15, 0x65, 0xC0);

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Enlarges the bold label relative to its own font, so it follows the application's font size: 10
// pt becomes 11.5 pt. This works on point sizes; a font set in pixels has none to scale.
QLabel *heading(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *l = boldLabel(text, parent);
    l->setObjectName(objectName);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.15);
    l->setFont(f);
    return l;
}

// A plain HLine frame is painted in the foreground colour, which is why the style sets `color` and
// not a background.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#e0e0e0;"));
    return line;
}

} // namespace

// The right is read once and kept in m_allowed, so showEvent() later acts on the same answer the
// page was built with.
MultiZorvoMenuPage::MultiZorvoMenuPage(QWidget *parent, bool withDisclaimer)
    : QWidget(parent)
    , m_allowed(AuthService::isAdmin())
    , m_withDisclaimer(withDisclaimer)
{
    setObjectName(QStringLiteral("multiZorvoMenuPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    // A refused page has none of the widgets that refresh() writes to. Returning before
    // loadSettings() and the connections keeps refresh() from ever running on null pointers.
    if (!m_allowed) {
        buildRefused();
        return;
    }
    // Has to come before loadSettings() and the server connections, since both reach the widgets
    // created here.
    build();
    ScreenGuard::run(
        this, [this] { loadSettings(); }, QStringLiteral("Gagal memuat pengaturan: "));
    // The server does not belong to this page: it may be running already when the page opens, and
    // leaving the page does not stop it. The signals keep the page in step; with `this` as
    // receiver they end when the page is destroyed.
    LocalServerService &server = LocalServerService::instance();
    // The PIN is part of both the QR code and the PIN line, so without a redraw clients would go
    // on scanning the replaced one.
    connect(&server, &LocalServerService::pinRenewed, this, ScreenGuard::slot(this, [this] { refresh(); }));
    // The label keeps the note readable after the message has gone. build() fills the same label
    // from lastPushNote(), which covers a push that arrived before this page existed.
    connect(&server, &LocalServerService::pushNoted, this, ScreenGuard::slot(this, [this](const QString &note) {
        m_pushNote->setText(note);
        m_pushNote->setVisible(!note.isEmpty());
        AwesomeHelper::warning(this, note);
    }));
    // Redraws in both directions, because the renewal box must also disappear when the suggestion
    // is withdrawn; the warning is given only when it is raised.
    connect(&server, &LocalServerService::renewalSuggestedChanged, this, ScreenGuard::slot(this, [this](bool asked) {
        refresh();
        if (asked)
            AwesomeHelper::warning(this,
                QStringLiteral("Banyak PIN salah dari jaringan. Periksa lalu putuskan "
                               "apakah PIN sesi perlu diganti."));
    }));
    // refresh() judges the server card by the address, so the address has to be cleared first or a
    // stopped server would still show its QR code. A start sets no address here: toggleServer()
    // stores it once startServer() has returned.
    connect(&server, &LocalServerService::runningChanged, this, ScreenGuard::slot(this, [this](bool running) {
        if (!running)
            m_localAddress.reset();
        refresh();
    }));
    auth_ui::setUpButtons(this);
}

// Leaves only a back bar and the refusal text. The error message and the way out follow in
// showEvent().
void MultiZorvoMenuPage::buildRefused()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(settings_ui::pageBar(QStringLiteral("Multi Zorvo"), QStringLiteral("multiZorvoBack"), this));
    auto *text = new QLabel(QStringLiteral("Menu Multi Zorvo hanya untuk Admin atau Owner."), this);
    text->setObjectName(QStringLiteral("multiZorvoRefused"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text, 1);
}

// Creates the widgets of both roles in one go and leaves what depends on state (which half shows,
// the server texts, the label of the toggle) to refresh(). Nothing here reads the stored role or
// code; loadSettings() does that next.
void MultiZorvoMenuPage::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(
        settings_ui::pageBar(QStringLiteral("Pengaturan Multi Zorvo"), QStringLiteral("multiZorvoBack"), this));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("multiZorvoScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("multiZorvoContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(12);

    // Role and code.
    QVBoxLayout *settings = settings_ui::card(QStringLiteral("deviceSettingsCard"), QString(), column, content);
    settings->addWidget(boldLabel(QStringLiteral("Role Perangkat"), content));
    auto *roles = new QHBoxLayout;
    // The two radio buttons exclude each other only because they share the parent `content`; Qt
    // does this per parent when there is no button group. Giving one of them another parent would
    // allow both to be checked.
    m_master = new QRadioButton(QStringLiteral("Master"), content);
    m_master->setObjectName(QStringLiteral("roleMasterRadio"));
    m_client = new QRadioButton(QStringLiteral("Client"), content);
    m_client->setObjectName(QStringLiteral("roleClientRadio"));
    roles->addWidget(m_master);
    roles->addWidget(m_client);
    roles->addStretch(1);
    settings->addLayout(roles);
    settings->addWidget(divider(content));
    settings->addWidget(boldLabel(QStringLiteral("KUP (Kode Unik Perangkat)"), content));
    m_kup = new QLineEdit(content);
    m_kup->setObjectName(QStringLiteral("kupField"));
    m_kup->setPlaceholderText(QStringLiteral("Contoh: M-01 atau C-01"));
    m_kup->setMaxLength(40);
    settings->addWidget(m_kup);
    auto *helper = new QLabel(QStringLiteral("Akan dijadikan prefix nomor nota (Misal: C01-INV-...)"), content);
    helper->setStyleSheet(QStringLiteral("color:#757575;font-size:12px;"));
    helper->setWordWrap(true);
    settings->addWidget(helper);
    auto *save = settings_ui::filledButton(
        QStringLiteral("saveDeviceSettingsButton"), QStringLiteral("Simpan Pengaturan"), LiveTheme::primary(), content);
    settings->addWidget(save);

    // Master half.
    m_masterSection = new QWidget(content);
    m_masterSection->setObjectName(QStringLiteral("masterSection"));
    auto *masterColumn = new QVBoxLayout(m_masterSection);
    masterColumn->setContentsMargins(0, 0, 0, 0);
    masterColumn->addWidget(heading(QStringLiteral("masterHeading"), QStringLiteral("Aksi Master"), m_masterSection));
    QVBoxLayout *masterCard = settings_ui::card(QStringLiteral("masterCard"), QString(), masterColumn, m_masterSection);
    m_serverIcon = new QLabel(m_masterSection);
    m_serverIcon->setObjectName(QStringLiteral("serverIcon"));
    masterCard->addWidget(m_serverIcon, 0, Qt::AlignHCenter);
    m_serverStatus = new QLabel(m_masterSection);
    m_serverStatus->setObjectName(QStringLiteral("serverStatus"));
    m_serverStatus->setAlignment(Qt::AlignCenter);
    m_serverStatus->setWordWrap(true);
    masterCard->addWidget(m_serverStatus);
    m_qr = new QLabel(m_masterSection);
    m_qr->setObjectName(QStringLiteral("pairingQr"));
    // 200 is in logical pixels and matches the size refresh() renders the QR image for. Change
    // both together, or the code is cut off or leaves a gap.
    m_qr->setFixedSize(200, 200);
    m_qr->setStyleSheet(QStringLiteral("background:white;"));
    masterCard->addWidget(m_qr, 0, Qt::AlignHCenter);
    m_pairingBox = new QFrame(m_masterSection);
    m_pairingBox->setObjectName(QStringLiteral("pairingBox"));
    // The selector names the box on purpose: QLabel is itself a QFrame, so a bare `QFrame` rule
    // would draw the border around the address and PIN lines inside as well.
    m_pairingBox->setStyleSheet(
        QStringLiteral("QFrame#pairingBox{background:#e8f5e9;border:1px solid #a5d6a7;border-radius:8px;}"));
    auto *box = new QVBoxLayout(m_pairingBox);
    m_ipLine = new QLabel(m_pairingBox);
    m_ipLine->setObjectName(QStringLiteral("pairingIp"));
    m_ipLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pinLine = new QLabel(m_pairingBox);
    m_pinLine->setObjectName(QStringLiteral("pairingPin"));
    // refresh() wraps the PIN in a styled span, so the format is fixed as rich text and the PIN
    // has to be escaped there.
    m_pinLine->setTextFormat(Qt::RichText);
    m_pinLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->addWidget(m_ipLine);
    box->addWidget(m_pinLine);
    masterCard->addWidget(m_pairingBox);
    // Many wrong PINs: the administrator decides whether to renew; the
    // paired tills keep working meanwhile.
    m_renewalBox = new QFrame(m_masterSection);
    m_renewalBox->setObjectName(QStringLiteral("pinRenewalBox"));
    m_renewalBox->setStyleSheet(
        QStringLiteral("QFrame#pinRenewalBox{background:#fff3e0;border:1px solid #ffcc80;border-radius:8px;}"));
    auto *renewal = new QVBoxLayout(m_renewalBox);
    auto *renewalText
        = new QLabel(QStringLiteral("⚠️ Banyak PIN salah dari jaringan. Ganti PIN sesi bila ada perangkat "
                                    "asing yang mencoba masuk; setelah diganti, setiap perangkat Client "
                                    "harus scan ulang QR Code."),
            m_renewalBox);
    renewalText->setObjectName(QStringLiteral("pinRenewalText"));
    renewalText->setWordWrap(true);
    renewalText->setStyleSheet(QStringLiteral("color:#e65100;font-weight:bold;"));
    renewal->addWidget(renewalText);
    m_renewPin = settings_ui::filledButton(
        QStringLiteral("renewPinButton"), QStringLiteral("Ganti PIN Sesi"), QColor(0xE6, 0x51, 0x00), m_renewalBox);
    renewal->addWidget(m_renewPin);
    // Starts hidden; refresh() shows it only while the server card is active and the service
    // suggests a renewal.
    m_renewalBox->hide();
    masterCard->addWidget(m_renewalBox);
    // What the last push did that the shop must know (stock gone below zero,
    // a refused sale).
    const QString lastNote = LocalServerService::instance().lastPushNote();
    m_pushNote = new QLabel(lastNote, m_masterSection);
    m_pushNote->setObjectName(QStringLiteral("lastPushNoteLabel"));
    m_pushNote->setWordWrap(true);
    m_pushNote->setStyleSheet(QStringLiteral("color:#e65100;font-weight:bold;"));
    m_pushNote->setVisible(!lastNote.isEmpty());
    masterCard->addWidget(m_pushNote);
    m_sharedNotice = new QLabel(lan::kSharedDatabaseText, m_masterSection);
    m_sharedNotice->setObjectName(QStringLiteral("sharedDatabaseNotice"));
    m_sharedNotice->setWordWrap(true);
    m_sharedNotice->setStyleSheet(QStringLiteral("color:#1565c0;font-weight:bold;"));
    masterCard->addWidget(m_sharedNotice);
    // Created without text: refresh() supplies label and icon and replaces this style with the
    // colour that suits the state.
    m_toggle = settings_ui::filledButton(QStringLiteral("serverToggleButton"), QString(), kMenuGreen, m_masterSection);
    masterCard->addWidget(m_toggle);
    column->addWidget(m_masterSection);

    // Client half.
    m_clientSection = new QWidget(content);
    m_clientSection->setObjectName(QStringLiteral("clientSection"));
    auto *clientColumn = new QVBoxLayout(m_clientSection);
    clientColumn->setContentsMargins(0, 0, 0, 0);
    clientColumn->addWidget(heading(QStringLiteral("clientHeading"), QStringLiteral("Aksi Client"), m_clientSection));
    QVBoxLayout *clientCard = settings_ui::card(QStringLiteral("clientCard"), QString(), clientColumn, m_clientSection);
    auto *syncIcon = new QLabel(m_clientSection);
    syncIcon->setPixmap(Icons::pixmap(QStringLiteral("sync"), kBlue, 56));
    clientCard->addWidget(syncIcon, 0, Qt::AlignHCenter);
    auto *clientText
        = new QLabel(QStringLiteral("Tarik master data dari Master di Pagi Hari, atau setor transaksi di Malam Hari."),
            m_clientSection);
    clientText->setAlignment(Qt::AlignCenter);
    clientText->setWordWrap(true);
    clientCard->addWidget(clientText);
    auto *openClient = settings_ui::filledButton(
        QStringLiteral("openSyncClientButton"), QStringLiteral("Ke Halaman Sinkronisasi"), kBlue, m_clientSection);
    openClient->setIcon(Icons::icon(QStringLiteral("qr_code_scanner"), Qt::white));
    clientCard->addWidget(openClient);
    column->addWidget(m_clientSection);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // Switching roles makes both buttons emit toggled, one with false and one with true. Testing
    // `on` gives one refresh() per change, with m_role already set to the new choice. Nothing is
    // stored yet.
    connect(m_master, &QRadioButton::toggled, this, ScreenGuard::slot(this, [this](bool on) {
        if (on) {
            m_role = DeviceRole::master;
            refresh();
        }
    }));
    connect(m_client, &QRadioButton::toggled, this, ScreenGuard::slot(this, [this](bool on) {
        if (on) {
            m_role = DeviceRole::client;
            refresh();
        }
    }));
    connect(save, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { saveSettings(); }));
    connect(m_toggle, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { toggleServer(); }));
    // No refresh() here: the new PIN reaches the QR code and the PIN line through the pinRenewed
    // connection made in the constructor.
    connect(m_renewPin, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
        LocalServerService::instance().renewPin();
        AwesomeHelper::success(
            this, QStringLiteral("PIN sesi diganti. Scan ulang QR Code di setiap perangkat Client."));
    }));
    // Does nothing when the page is not inside a navigator.
    connect(openClient, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(ScreenCatalog::create(QStringLiteral("MultiZorvoSyncClientPage")));
    }));
}

// A widget gets a show event each time it is hidden and shown again. m_shown limits the refusal
// and the terms to the first one, so coming back to the same page object does not ask again.
void MultiZorvoMenuPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (!m_allowed) {
        // The zero-delay timer lets the show event finish before the page is left. With `this` as
        // context, the timer is dropped if the page is destroyed first.
        QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] {
            AwesomeHelper::error(this, QStringLiteral("Akses ditolak! Menu Multi Zorvo hanya untuk Admin atau Owner."));
            PageBack::leave(this);
        }));
        return;
    }
    if (m_withDisclaimer) {
        // Deferred for the same reason as above. By now the page is built and its settings are
        // loaded behind the dialog, so agreeing needs no further step and only declining acts.
        QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] {
            MultiZorvoDisclaimerDialog::ask(this, ScreenGuard::slot(this, [this](bool agreed) {
                if (!agreed)
                    PageBack::leave(this);
            }));
        }));
    }
}

// Fills the page from the stored settings. Checking the radio button already triggers its toggled
// slot, and with it a first refresh(), while m_localAddress is still empty.
void MultiZorvoMenuPage::loadSettings()
{
    DeviceSettingsService &device = DeviceSettingsService::instance();
    m_role = device.getDeviceRole();
    m_kup->setText(device.getKup());
    (m_role == DeviceRole::client ? m_client : m_master)->setChecked(true);
    // The server may have been started on an earlier visit; its address is then fetched again,
    // because this page object has never stored it.
    LocalServerService &server = LocalServerService::instance();
    if (server.isRunning())
        m_localAddress = server.getLocalIpAddress();
    // Needed despite the refresh() from the radio button: that one ran before the address was
    // known and drew the server as off.
    refresh();
}

// Makes all its checks before the first write, so a rejected save leaves both the stored role and
// the stored code as they were.
void MultiZorvoMenuPage::saveSettings()
{
    // Brings the code to one form before it is checked and compared: " c-01 " becomes "C-01". The
    // comparison below therefore sees no change when only the case or the outer spaces differ.
    const QString code = m_kup->text().trimmed().toUpper();
    if (code.isEmpty()) {
        AwesomeHelper::error(this, QStringLiteral("KUP (Kode Unik Perangkat) tidak boleh kosong"));
        return;
    }
    // Outer spaces are gone by now, so this finds the inner ones: "c 01" has become "C 01" and is
    // rejected. Tabs count as spaces too.
    for (const QChar c : code) {
        if (c.isSpace()) {
            AwesomeHelper::error(this, QStringLiteral("KUP tidak boleh mengandung spasi"));
            return;
        }
    }
    DeviceSettingsService &device = DeviceSettingsService::instance();
    // A shift belongs to the code that opened it: under a new code this PC
    // would no longer find it, and its float and takings would stay open.
    // Asked where the shifts live: on a shop server, the server.
    if (const QString current = device.getKup(); code != current) {
        // Asks under the stored code, since open shifts are filed under that one and not under the
        // new one. Saving with the code unchanged skips the query, so the role alone can be
        // changed during an open shift.
        if (const auto open = AppRegistry::current()->get<BaseKasSesiRepository>().openSessionOfDevice(current)) {
            AwesomeHelper::error(this,
                QStringLiteral("KUP tidak dapat diganti selama shift kasir yang dibuka dengan KUP %1 (sejak %2) "
                               "masih terbuka di PC ini. Tutup shift itu dulu, lalu ganti KUP.")
                    .arg(current, IsoDate::parse(open->waktuBuka).toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
            // Leaves before either setter, so a role chosen in the same save is not stored either.
            return;
        }
    }
    device.setDeviceRole(m_role);
    device.setKup(code);
    AwesomeHelper::success(this, QStringLiteral("Pengaturan disimpan!"));
}

// Starts or stops according to server.isRunning(), not according to the button's label. The start
// path passes three hurdles in order (separate databases, a local address, a successful start),
// and each failure returns with the page's state unchanged.
void MultiZorvoMenuPage::toggleServer()
{
    LocalServerService &server = LocalServerService::instance();
    if (!server.isRunning()) {
        if (lan::sharesOneDatabase()) {
            AwesomeHelper::info(this, lan::kSharedDatabaseText);
            return;
        }
        // Looked up before the start, because without an address there is nothing to put into the
        // QR code; failing here leaves no server to shut down again.
        const std::optional<QString> ip = server.getLocalIpAddress();
        if (!ip) {
            AwesomeHelper::error(this, QStringLiteral("Gagal mendapatkan IP Lokal. Pastikan WiFi terhubung."));
            return;
        }
        // A failed start arrives as an exception. m_localAddress is still empty then, so the card
        // goes on showing the server as off.
        try {
            server.startServer();
        } catch (const std::exception &e) {
            AwesomeHelper::error(this, QStringLiteral("Gagal menjalankan server: ") + errorText(e));
            return;
        }
        // Stored only after the start has succeeded and before refresh(), which takes a present
        // address as the sign of an active server.
        m_localAddress = ip;
        refresh();
        AwesomeHelper::success(this, QStringLiteral("Server Master berjalan di IP: ") + *ip);
        return;
    }
    // The runningChanged slot clears the address and redraws as well. Doing it twice does no harm,
    // since both steps only bring the page to the same state.
    server.stopServer();
    m_localAddress.reset();
    refresh();
    AwesomeHelper::info(this, QStringLiteral("Server Sync Master dimatikan"));
}

// Redraws everything that depends on the role, the address and the server, and can be repeated at
// will. Call it after a change to any of them. It needs the widgets from build(), so it must not
// run on a refused page.
void MultiZorvoMenuPage::refresh()
{
    const bool master = m_role == DeviceRole::master;
    m_masterSection->setVisible(master);
    m_clientSection->setVisible(!master);

    // "Active" here means that an address is at hand to show, which is what the QR code and the
    // address line need; it is not the same question as server.isRunning().
    const bool active = m_localAddress.has_value();
    LocalServerService &server = LocalServerService::instance();
    const bool shared = lan::sharesOneDatabase();
    m_sharedNotice->setVisible(shared);
    // With a shared database the server cannot be started, but one that is already running can
    // still be stopped: shared and stopped disables the button, shared and running leaves it
    // enabled.
    m_toggle->setEnabled(!shared || server.isRunning());
    m_renewalBox->setVisible(active && server.renewalSuggested());
    m_serverIcon->setPixmap(Icons::pixmap(QStringLiteral("lan"), active ? kMenuGreen : QColor(0x9E, 0x9E, 0x9E), 72));
    m_serverStatus->setText(active
            ? QStringLiteral("Server Sync Aktif\nBuka Scanner di Client dan scan QR Code ini.")
            : QStringLiteral("Server Sync Belum Aktif\nNyalakan untuk mengizinkan Client menarik/menyetor data."));
    m_qr->setVisible(active);
    m_pairingBox->setVisible(active);
    // While inactive, the labels below keep their old contents but are hidden; the next active
    // redraw overwrites them.
    if (active) {
        const QString pin = server.sessionPin();
        // The pairing text is the address, a bar and the PIN. The client page splits pasted text
        // at the same bar, so a change of format has to be made on both sides.
        const QString pairing = *m_localAddress + u'|' + pin;
        // Renders the code in physical pixels to keep its edges sharp: at a ratio of 1.5 the image
        // is 300 pixels wide, and marking the pixmap with 1.5 brings it back to the label's 200
        // logical pixels.
        const qreal ratio = devicePixelRatioF();
        QPixmap qr = QPixmap::fromImage(pairingQrImage(pairing, qRound(200 * ratio)));
        qr.setDevicePixelRatio(ratio);
        m_qr->setPixmap(qr);
        // Offers the pairing text in readable form for a client that cannot scan; the address
        // field there accepts it whole.
        m_qr->setToolTip(pairing);
        m_ipLine->setText(QStringLiteral("IP Master: ") + *m_localAddress);
        // The label interprets HTML, so the PIN is escaped before it goes into the span. An empty
        // PIN is shown as a dash.
        m_pinLine->setText(QStringLiteral("PIN Keamanan Sesi: <span style=\"color:#1b5e20;font-weight:bold;"
                                          "letter-spacing:3px;\">")
            + (pin.isEmpty() ? QStringLiteral("-") : pin.toHtmlEscaped()) + QStringLiteral("</span>"));
    }
    // The card follows the shown address; the press follows the server.
    m_toggle->setText(active ? QStringLiteral("Matikan Server") : QStringLiteral("Nyalakan Server Master"));
    m_toggle->setIcon(Icons::icon(active ? QStringLiteral("stop") : QStringLiteral("play_arrow"), Qt::white));
    // setStyleSheet() replaces the whole sheet, so the disabled rule has to be repeated with each
    // colour change. Without it a disabled button would keep its red or green and look pressable.
    m_toggle->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;"
                                           "padding:10px;font-weight:bold;}"
                                           "QPushButton:disabled{background:#bdbdbd;color:#f5f5f5;}")
                                .arg((active ? kMenuRed : kMenuGreen).name()));
}
