/*
 * Builds the printer settings page: one tab per printer role above a scroll area whose content is
 * built afresh from the members whenever a setting changes. Stored values come in through
 * loadSavedPrinter and syncConnectionFieldsForActiveTab. An option's handler writes the setting
 * first, copies it to its member only on success and then calls rebuild. Saving a LAN printer can
 * span several event loop turns: saveTcpPrinter checks, stores and starts the connection,
 * awaitTcpAnswer polls for the answer, and finishTcpSave reports the result.
 */
#include "printer_page.h"

#include "helpers/theme_provider.h"
#include "print/printer_connection_manager.h"
#include "print/printer_helper.h"
#include "print/printer_setup.h"
#include "printer_page_parts.h"
#include "printing_ui.h"
#include "widgets/button_text.h"
#include "widgets/circular_progress.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"
#include "widgets/service_notice.h"
#include "widgets/snack_bar.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pp = printer_page_parts;

namespace printer_page_parts {

// Word wrap lets a long text grow in height instead of forcing the page wider than the scroll
// area. An empty style leaves the label with whatever style it inherits.
QLabel *text(const QString &t, QWidget *parent, const QString &style)
{
    auto *l = new QLabel(t, parent);
    l->setWordWrap(true);
    if (!style.isEmpty())
        l->setStyleSheet(style);
    return l;
}

} // namespace printer_page_parts

namespace {

// The provider can be null; the fixed orange #FF9800 then stands in, so the caller gets a usable
// colour either way.
QColor secondaryColour()
{
    ThemeProvider *t = LiveTheme::provider();
    return t ? t->secondaryColor() : QColor(0xFF, 0x98, 0x00);
}

// HexArgb keeps the alpha part, which the plain name() would drop. The tinted card background with
// alpha 18 comes out as "#12" followed by the six colour digits, a form Qt style sheets accept.
QString css(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

// The object name is also the style sheet selector, so it must not be empty. Selecting by "#name"
// keeps background and border on this frame; a rule for QFrame would also reach the labels inside,
// since QLabel is a QFrame. A tinted card takes the primary colour for its border and, at alpha 18
// of 255 (about 7%), for its background.
QFrame *card(QWidget *parent, const QString &objectName, bool tinted = false)
{
    auto *f = new QFrame(parent);
    f->setObjectName(objectName);
    QColor border = tinted ? LiveTheme::primary() : QColor(0xE0, 0xE0, 0xE0);
    QColor bg = Qt::white;
    if (tinted) {
        bg = LiveTheme::primary();
        bg.setAlpha(18);
    }
    f->setStyleSheet(QStringLiteral("#%1{background:%2;border:1px solid %3;border-radius:10px;}")
                         .arg(objectName, css(bg), css(border)));
    return f;
}

// The background is written with name(), which has no alpha part, so a translucent colour would
// come out opaque. An empty icon name gives a button without an icon, as the save button needs
// while it is connecting.
QPushButton *button(
    const QString &objectName, const QString &label, const QColor &bg, QWidget *parent, const QString &icon = {})
{
    auto *b = new QPushButton(buttonText(label), parent);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty())
        b->setIcon(Icons::icon(icon, Qt::white, 18));
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;"
                                    "padding:9px 14px;font-weight:bold;}QPushButton:disabled{background:#BDBDBD;}")
                         .arg(bg.name()));
    return b;
}

// Radio buttons exclude each other among those with the same parent, so the parent decides the
// group. Paper sizes, copy formats and cut modes therefore each get a different parent; sharing
// one would let a paper choice clear a cut mode.
QRadioButton *radio(const QString &objectName, const QString &label, bool checked, QWidget *parent)
{
    auto *r = new QRadioButton(label, parent);
    r->setObjectName(objectName);
    r->setChecked(checked);
    return r;
}

} // namespace

// Sets up the parts that stay for the life of the page: title bar, tabs, role banner and scroll
// area. The settings themselves live in the scroll area's content, which buildContent makes.
PrinterPage::PrinterPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PrinterPage"));
    const QColor primary = LiveTheme::primary();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QFrame *bar
        = printing_ui::pageBar(QStringLiteral("Pengaturan Printer"), QStringLiteral("printerBack"), this, primary);
    auto *guide = new QToolButton(bar);
    guide->setObjectName(QStringLiteral("printerGuide"));
    guide->setIcon(Icons::icon(QStringLiteral("info_outline"), Qt::white, 22));
    guide->setToolTip(QStringLiteral("Panduan & Skenario Printer"));
    guide->setAutoRaise(true);
    guide->setCursor(Qt::PointingHandCursor);
    connect(guide, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { showPrinterInfoDialog(); }));
    bar->layout()->addWidget(guide);
    column->addWidget(bar);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("printerTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setElideMode(Qt::ElideRight);
    m_tabs->setDrawBase(false);
    // The order of the tabs is a contract: the tab index goes to PrinterSetup::roleOfTab and also
    // picks the entries of the two text lists in rebuild. Moving a tab means changing all three
    // together.
    for (const QString &t :
        { QStringLiteral("Struk Zorvo"), QStringLiteral("Label Barcode"), QStringLiteral("Printer Dapur") })
        m_tabs->addTab(t);
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab{padding:12px 6px;color:#757575;border:none;"
                                         "border-bottom:3px solid transparent;background:white;}"
                                         "QTabBar::tab:selected{color:%1;border-bottom:3px solid %1;font-weight:bold;}")
                              .arg(primary.name()));
    // Connected after the tabs are added, because QTabBar emits currentChanged when its first tab
    // arrives. Handled that early, the signal would reach rebuild before the banner labels and the
    // scroll area exist.
    connect(m_tabs, &QTabBar::currentChanged, this, ScreenGuard::slot(this, [this](int index) {
        m_activeTab = index;
        syncConnectionFieldsForActiveTab();
    }));
    column->addWidget(m_tabs);

    auto *banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("printerRoleBanner"));
    banner->setStyleSheet(QStringLiteral("#printerRoleBanner{background:#E3F2FD;}"));
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(16, 10, 16, 10);
    auto *icon = new QLabel(banner);
    icon->setPixmap(Icons::pixmap(QStringLiteral("info"), QColor(0x15, 0x65, 0xC0), 22));
    bannerRow->addWidget(icon, 0, Qt::AlignTop);
    auto *bannerText = new QVBoxLayout();
    m_roleTitle = pp::text({}, banner, QStringLiteral("font-weight:bold;color:#0D47A1;"));
    m_roleTitle->setObjectName(QStringLiteral("printerRoleTitle"));
    m_roleText = pp::text({}, banner, QStringLiteral("color:#1565C0;font-size:12px;"));
    m_roleText->setObjectName(QStringLiteral("printerRoleText"));
    bannerText->addWidget(m_roleTitle);
    bannerText->addWidget(m_roleText);
    bannerRow->addLayout(bannerText, 1);
    column->addWidget(banner);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("printerScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_scroll, 1);

    // Loading comes last because it ends in rebuild, which uses the banner labels and the scroll
    // area created above.
    ScreenGuard::run(
        this, [this] { loadSavedPrinter(); }, QStringLiteral("Gagal memuat data: "));
}

PrinterRole PrinterPage::activeRole() const
{
    return PrinterSetup::roleOfTab(m_activeTab);
}

// Returns a reference to the member itself, so callers can read, assign or clear the address of a
// role in place. The cashier case leaves the switch and shares the final return, which also serves
// a value that matches no case.
QString &PrinterPage::savedAddress(PrinterRole role)
{
    switch (role) {
    case PrinterRole::Label:
        return m_labelAddress;
    case PrinterRole::Kitchen:
        return m_kitchenAddress;
    case PrinterRole::Cashier:
        break;
    }
    return m_cashierAddress;
}

// Copies the stored settings into the members that buildContent draws from. The defaults apply to
// keys that are absent: 58 mm paper, kitchen format, two copies, full cut, and every switch off.
// Connection type, IP and port are fetched separately, because they depend on the active tab.
void PrinterPage::loadSavedPrinter()
{
    const QSettings s;
    auto str = [&s](const char *key, const QString &absent) { return s.value(QLatin1String(key), absent).toString(); };
    auto flag = [&s](const char *key) { return s.value(QLatin1String(key), false).toBool(); };
    m_cashierAddress = str("printer_address", {});
    m_labelAddress = str("printer_label_address", {});
    m_kitchenAddress = str("printer_kitchen_address", {});
    m_kitchenEnabled = flag(PrinterKeys::kitchenEnabled);
    m_kitchenPaperSize = str(PrinterKeys::kitchenPaperSize, QStringLiteral("58"));
    m_paperSize = str(PrinterKeys::paperSize, QStringLiteral("58"));
    m_labelPaperSize = str(PrinterKeys::labelPaperSize, QStringLiteral("58"));
    m_cetakRangkap = flag(PrinterKeys::cetakRangkap);
    m_formatRangkap = str(PrinterKeys::formatRangkap, QStringLiteral("dapur"));
    // The number is the total of printed sheets, original included, so the default 2 means one
    // original and one copy.
    m_jumlahCopyLengkap = s.value(QLatin1String(PrinterKeys::jumlahCopyLengkap), 2).toInt();
    m_tampilkanBarcode = flag(PrinterKeys::tampilkanBarcode);
    m_autoCut = flag(PrinterKeys::autoCut);
    m_cutMode = str(PrinterKeys::cutMode, QStringLiteral("full"));
    syncConnectionFieldsForActiveTab();
}

// Replaces connection type, IP and port with the stored ones of the active role, then redraws.
// Text typed into the fields but not saved is dropped here, which is why changing tabs does not
// carry one printer's address over to another.
void PrinterPage::syncConnectionFieldsForActiveTab()
{
    const PrinterSetup::ConnectionFields f = PrinterSetup::connectionFields(activeRole());
    m_connectionType = f.type;
    m_ip = f.ip;
    m_port = f.port;
    rebuild();
}

// Starts saving the LAN printer of the active tab. The role, the trimmed IP and the parsed port
// are taken once at the start and handed on, so the later steps work with the values that were
// checked and not with text edited in the meantime.
void PrinterPage::saveTcpPrinter()
{
    const PrinterRole role = activeRole();
    const QString ip = m_ip.trimmed();
    const int port = PrinterSetup::parsePort(m_port);
    // Both checks come before the connecting flag is set and before anything is stored. An early
    // return therefore leaves the save button enabled and the earlier printer settings as they
    // were.
    if (!PrinterSetup::isValidIp(ip)) {
        printing_ui::toast(this, QStringLiteral("Masukkan IP Address yang valid (contoh: 192.168.1.200)"));
        return;
    }
    if (!PrinterSetup::isValidPort(port)) {
        printing_ui::toast(this, QStringLiteral("Port tidak valid (umumnya 9100)"));
        return;
    }
    // The flag must be set before rebuild, which reads it to show the spinner and disable the save
    // button. It belongs to the page and not to a role, so the button stays disabled on the other
    // tabs too until the attempt ends.
    m_isConnecting = true;
    rebuild();
    try {
        if (!PrinterSetup::saveTcp(role, ip, port))
            throw std::runtime_error("pengaturan tidak dapat disimpan");
        if (!PrinterHelper::connectToSavedPrinter(role)) {
            // The settings are already stored at this point, so a connection that cannot be
            // started still counts as saved and ends in the warning text, not in the error toast
            // of the catch block.
            finishTcpSave(role, ip, port, false);
            return;
        }
        // Registering only starts the connection: "terhubung" waits for the
        // printer to answer, within the connection time-out.
        awaitTcpAnswer(role, ip, port, 0);
    } catch (const std::exception &e) {
        // Without this reset the save button would stay disabled after an error. The saved address
        // is left alone, since only finishTcpSave changes it on this path.
        m_isConnecting = false;
        rebuild();
        printing_ui::toast(this, QStringLiteral("Gagal menghubungkan LAN/WiFi: ") + QString::fromUtf8(e.what()));
    }
}

// Checks the connection once and, if there is no answer yet, schedules itself again through a
// timer, so the interface keeps running while it waits. waitedMs adds up the poll intervals
// instead of measuring time. With a 200 ms interval and a 1000 ms time-out, for example, it checks
// at 0, 200 and so on up to 1000, where the comparison fails and the attempt is reported as
// unanswered.
void PrinterPage::awaitTcpAnswer(PrinterRole role, const QString &ip, int port, int waitedMs)
{
    const PrinterConnectionManager &manager = PrinterConnectionManager::instance();
    const auto device = manager.device(role);
    // Without a registered device there is nothing to wait for: answered is false and the
    // condition below fails as well, so the attempt finishes at once.
    const bool answered = device && manager.isConnected(device->id);
    if (!answered && device && waitedMs < manager.timing().connectTimeoutMs) {
        // Bound to the page: a page closed meanwhile says nothing.
        QTimer::singleShot(kAnswerPollMs, this, ScreenGuard::slot(this, [this, role, ip, port, waitedMs] {
            awaitTcpAnswer(role, ip, port, waitedMs + kAnswerPollMs);
        }));
        return;
    }
    finishTcpSave(role, ip, port, answered);
}

// Common end of a save, with or without an answer from the printer. The address becomes the saved
// one in both cases, because the settings are already stored; answered only chooses the text of
// the toast.
void PrinterPage::finishTcpSave(PrinterRole role, const QString &ip, int port, bool answered)
{
    m_isConnecting = false;
    // The members change before rebuild so that the redrawn page has the saved printer card, the
    // trimmed IP and an enabled save button.
    savedAddress(role) = ip;
    m_ip = ip;
    rebuild();
    const QString target = ip + u':' + QString::number(port);
    printing_ui::toast(this,
        answered ? QString(QStringLiteral("✅ Printer ") + PrinterSetup::roleWord(role) + QStringLiteral(" LAN/WiFi (")
            + target + QStringLiteral(") tersimpan & terhubung"))
                 : QString(QStringLiteral("⚠️ Disimpan (") + target
                     + QStringLiteral("), namun koneksi belum merespons")));
}

void PrinterPage::forgetPrinter()
{
    const PrinterRole role = activeRole();
    // The stored settings go first. If that fails, the exception leaves the method with the
    // address and the IP field unchanged, so the page still shows the printer that is stored. It
    // is not caught here; the click handler runs inside ScreenGuard::slot.
    if (!PrinterSetup::forget(role))
        throw std::runtime_error("Pengaturan printer tidak dapat dihapus.");
    savedAddress(role).clear();
    m_ip.clear();
    rebuild();
    printing_ui::toast(this, QStringLiteral("Printer ") + PrinterSetup::roleWord(role) + QStringLiteral(" dilupakan"));
}

// Sends a sample print to the printer of the active tab. The success toast means that sendRawBytes
// accepted the bytes; the method does not wait for the paper. A job that fails later is announced
// through the connection manager's jobFailed signal, which PrintToasts listens to.
void PrinterPage::testPrint()
{
    const PrinterRole role = activeRole();
    if (!PrinterHelper::connectToSavedPrinter(role)) {
        printing_ui::toast(this, QStringLiteral("Belum ada printer tersimpan / Gagal connect"));
        return;
    }
    try {
        const QByteArray bytes = PrinterSetup::testPrintBytes(role, m_kitchenPaperSize, m_autoCut, m_cutMode);
        if (!PrinterHelper::sendRawBytes(bytes, role, QStringLiteral("test")))
            throw std::runtime_error("printer USB tidak tersedia");
        printing_ui::toast(this, QStringLiteral("Test print sent"));
    } catch (const std::exception &e) {
        printing_ui::toast(this, QStringLiteral("Gagal test print: ") + QString::fromUtf8(e.what()));
    }
}

// Writes one setting and tells the caller whether to take the value over into its member. Callers
// must assign only on true; otherwise the page would show a value that was not stored.
bool PrinterPage::saveOption(const QString &key, const QVariant &value, const QString &toast)
{
    // A failed write keeps the old value and says nothing.
    if (!PrinterSetup::write(key, value)) {
        // The clicked control already shows the new state. Redrawing from the unchanged member
        // puts it back to the stored one.
        rebuild();
        return false;
    }
    printing_ui::toast(this, toast);
    return true;
}

void PrinterPage::showPrinterInfoDialog()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("printerGuideDialog"));
    // open() returns at once, so the dialog has to live on the heap and delete itself when closed.
    // Without this attribute each opening would leave another hidden dialog attached to the page
    // until the page itself goes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Panduan & Skenario Printer"));
    dialog->setStyleSheet(QStringLiteral("#printerGuideDialog{background:white;border-radius:16px;}"));
    auto *col = new QVBoxLayout(dialog);
    auto *title = new QHBoxLayout();
    auto *icon = new QLabel(dialog);
    icon->setPixmap(Icons::pixmap(QStringLiteral("info"), LiveTheme::primary(), 22));
    title->addWidget(icon);
    title->addWidget(pp::text(QStringLiteral("Panduan & Skenario Printer"), dialog,
                         QStringLiteral("font-weight:bold;font-size:16px;")),
        1);
    col->addLayout(title);
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *lines = new QVBoxLayout(body);
    const QString bold = QStringLiteral("font-weight:bold;");
    lines->addWidget(pp::text(QStringLiteral("1. Struk Zorvo & Label Barcode"), body, bold));
    lines->addWidget(
        pp::text(QStringLiteral(
                     "Mendukung printer LAN/WiFi (IP Address, port 9100). Printer Bluetooth dan USB tidak tersedia di "
                     "versi program ini."),
            body));
    lines->addWidget(pp::text(QStringLiteral("2. Printer Dapur Terpisah"), body, bold));
    lines->addWidget(
        pp::text(QStringLiteral("Saat aktif, setiap transaksi selesai otomatis mengirim slip pesanan tanpa "
                                "harga ke Printer Dapur, terpisah dari nota konsumen."),
            body));
    lines->addWidget(pp::text(QStringLiteral("Contoh Skenario Lapangan:"), body, bold));
    lines->addWidget(pp::text(
        QStringLiteral("• LAN + LAN: Zorvo (192.168.1.201) dan Dapur (192.168.1.202) di 1 jaringan WiFi.\n"
                       "\n"
                       "Tips: Gunakan IP Statis di router agar IP printer LAN tidak berubah saat listrik padam."),
        body));
    lines->addStretch(1);
    scroll->setWidget(body);
    col->addWidget(scroll, 1);
    auto *ok = new QPushButton(QStringLiteral("Mengerti"), dialog);
    ok->setObjectName(QStringLiteral("printerGuideOk"));
    // accept() ends in QDialog::done(), which honours WA_DeleteOnClose, so the button needs no
    // clean-up of its own.
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    col->addWidget(ok, 0, Qt::AlignRight);
    dialog->resize(460, 460);
    dialog->open();
}

// Draws the banner and the whole settings list again from the members. Change the members before
// calling it, because the controls are not updated in any other way. Pointers to controls inside
// the old content must not be used in later event loop turns.
void PrinterPage::rebuild()
{
    static const QStringList titles { QStringLiteral("Pengaturan Printer Zorvo"),
        QStringLiteral("Pengaturan Printer Label"), QStringLiteral("Pengaturan Printer Dapur") };
    static const QStringList texts { QStringLiteral(
                                         "Printer ini digunakan khusus untuk cetak struk nota belanja utama."),
        QStringLiteral("Printer ini digunakan khusus untuk cetak label rak dan cup minuman."),
        QStringLiteral("Printer terpisah untuk dapur/bar. Saat aktif, slip pesanan tanpa harga otomatis tercetak ke "
                       "dapur setiap checkout.") };
    // value() returns an empty string for an index outside the list, where operator[] would not
    // allow one.
    m_roleTitle->setText(titles.value(m_activeTab));
    m_roleText->setText(texts.value(m_activeTab));
    // The list keeps its place while a control rebuilds it.
    const int position = m_scroll->verticalScrollBar()->value();
    // takeWidget() hands the old content back to this method. Calling setWidget() straight away
    // would make the scroll area delete it on the spot, possibly together with the button or
    // switch whose signal is still being handled.
    if (m_content) {
        // Out of the tree at once, so nothing finds the old controls.
        QWidget *old = m_scroll->takeWidget();
        old->hide();
        old->setParent(nullptr);
        // Deletion waits until control is back in the event loop, so the sender of the current
        // signal outlives its own handler.
        old->deleteLater();
    }
    m_content = buildContent();
    m_scroll->setWidget(m_content);
    // The new content needs its full height before the position is restored, because a scroll bar
    // limits setValue() to its current range. If the new list is shorter than the old one, the
    // position ends at its bottom.
    m_content->adjustSize();
    m_scroll->verticalScrollBar()->setValue(position);
}

// Makes a card with a title, a subtitle and a switch; the card is tinted while the switch is on.
// extra is optional: when given, the card takes ownership and shows it below the switch, and null
// adds nothing. The card has no parent yet, so the caller has to put it into a layout.
QWidget *PrinterPage::switchCard(const QString &objectName, const QString &title, const QString &subtitle, bool on,
    std::function<void(bool)> changed, QWidget *extra)
{
    QFrame *c = card(nullptr, objectName + QStringLiteral("Card"), on);
    auto *col = new QVBoxLayout(c);
    col->setContentsMargins(14, 10, 14, 10);
    auto *row = new QHBoxLayout();
    auto *texts = new QVBoxLayout();
    texts->addWidget(pp::text(title, c, QStringLiteral("font-weight:bold;border:none;background:transparent;")));
    texts->addWidget(
        pp::text(subtitle, c, QStringLiteral("color:#757575;font-size:12px;border:none;background:transparent;")));
    row->addLayout(texts, 1);
    auto *sw = new QCheckBox(c);
    sw->setObjectName(objectName);
    // Set before toggled is connected. In the other order, drawing a switch that is on would run
    // its handler, which saves the setting and rebuilds the page again.
    sw->setChecked(on);
    sw->setCursor(Qt::PointingHandCursor);
    sw->setAccessibleName(title);
    connect(sw, &QCheckBox::toggled, this, ScreenGuard::slot(this, [changed](bool v) { changed(v); }));
    row->addWidget(sw, 0, Qt::AlignVCenter);
    col->addLayout(row);
    if (extra) {
        extra->setParent(c);
        col->addWidget(extra);
    }
    return c;
}

// Creates the list for the active role from the current members and changes none of them while
// building. The result has no parent; rebuild passes it to the scroll area, which then owns it.
// Handlers run after this method has returned, so they may capture this and copies of values, but
// no references to locals.
QWidget *PrinterPage::buildContent()
{
    const QColor primary = LiveTheme::primary();
    const PrinterRole role = activeRole();
    const QString word = PrinterSetup::roleWord(role);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("printerContent"));
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(16, 16, 16, 24);
    list->setSpacing(10);
    // Controls rebuild the list; the old one goes with the next event loop turn.
    auto later = [this](auto f) { return ScreenGuard::slot(this, std::move(f)); };

    if (role == PrinterRole::Kitchen) {
        list->addWidget(
            switchCard(QStringLiteral("kitchenEnabledSwitch"), QStringLiteral("Aktifkan Printer Dapur Terpisah"),
                QStringLiteral("Kirim slip order dapur otomatis saat transaksi selesai (LAN WiFi)"), m_kitchenEnabled,
                later([this](bool on) {
                    // The pattern of the option handlers: save, take the value over only if it was
                    // stored, then redraw either way. On failure the redraw shows the old state
                    // again.
                    if (saveOption(QLatin1String(PrinterKeys::kitchenEnabled), on,
                            on ? QStringLiteral("Printer Dapur terpisah diaktifkan")
                               : QStringLiteral("Printer Dapur terpisah dinonaktifkan")))
                        m_kitchenEnabled = on;
                    rebuild();
                })));
        auto *box = new QFrame(content);
        box->setObjectName(QStringLiteral("kitchenSampleBox"));
        box->setStyleSheet(QStringLiteral("#kitchenSampleBox{background:#F5F5F5;border-radius:8px;}"));
        auto *bcol = new QVBoxLayout(box);
        bcol->addWidget(pp::text(
            QStringLiteral("Pratinjau Slip yang Dicetak ke Printer Dapur"), box, QStringLiteral("font-weight:bold;")));
        bcol->addWidget(buildContohNotaDapur(box));
        list->addWidget(box);
    }

    // The saved printer card with its delete, test and drawer buttons appears only when the role
    // has a stored address. finishTcpSave and forgetPrinter change that address and rebuild, which
    // makes this section come and go.
    const QString saved = savedAddress(role);
    if (!saved.isEmpty()) {
        list->addWidget(
            printing_ui::heading(QStringLiteral("Printer ") + word + QStringLiteral(" Tersimpan"), content));
        auto *sc = new QFrame(content);
        sc->setObjectName(QStringLiteral("savedPrinterCard"));
        sc->setStyleSheet(
            QStringLiteral("#savedPrinterCard{background:#E8F5E9;border:1px solid #A5D6A7;border-radius:10px;}"));
        auto *row = new QHBoxLayout(sc);
        auto *icon = new QLabel(sc);
        icon->setPixmap(Icons::pixmap(QStringLiteral("print"), QColor(0x2E, 0x7D, 0x32), 28));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout();
        auto *addr = pp::text(QStringLiteral("Alamat: ") + saved, sc, QStringLiteral("font-weight:bold;"));
        addr->setObjectName(QStringLiteral("savedPrinterAddress"));
        texts->addWidget(addr);
        // This is a fixed text that goes with a stored address. The live connection is queried in
        // awaitTcpAnswer.
        texts->addWidget(
            pp::text(QStringLiteral("Status: Siap Auto-Connect"), sc, QStringLiteral("color:#2E7D32;font-size:12px;")));
        row->addLayout(texts, 1);
        auto *del = new QToolButton(sc);
        del->setObjectName(QStringLiteral("forgetPrinter"));
        del->setIcon(Icons::icon(QStringLiteral("delete"), QColor(0xE5, 0x39, 0x35), 24));
        del->setToolTip(QStringLiteral("Lupakan printer"));
        del->setAutoRaise(true);
        connect(del, &QToolButton::clicked, this, later([this] { forgetPrinter(); }));
        row->addWidget(del);
        list->addWidget(sc);
        auto *actions = new QHBoxLayout();
        QPushButton *test = button(QStringLiteral("testPrint"), QStringLiteral("Test Print ") + word, secondaryColour(),
            content, QStringLiteral("print"));
        connect(test, &QPushButton::clicked, this, later([this] { testPrint(); }));
        actions->addWidget(test, 1);
        // The drawer button belongs to the cashier tab alone; openCashDrawer() takes no role,
        // unlike the test print.
        if (role == PrinterRole::Cashier) {
            auto *drawer = new QPushButton(QStringLiteral("Buka Laci"), content);
            drawer->setObjectName(QStringLiteral("openDrawer"));
            drawer->setStyleSheet(QStringLiteral(
                "QPushButton{border:1px solid %1;color:%1;border-radius:8px;padding:8px 14px;background:white;}")
                                      .arg(primary.name()));
            connect(
                drawer, &QPushButton::clicked, this, ScreenGuard::slot(this, [] { PrinterHelper::openCashDrawer(); }));
            actions->addWidget(drawer, 1);
        }
        list->addLayout(actions);
    }

    // Paper width: the kitchen and the label printer keep their own.
    list->addWidget(printing_ui::heading(
        role == PrinterRole::Kitchen ? QStringLiteral("Ukuran Kertas Dapur") : QStringLiteral("Ukuran Kertas"),
        content));
    // Widths are kept as the strings "58" and "80" without a unit, and "mm" is added for display
    // only. If another value is stored, neither radio button is checked until the user picks one.
    const QString paper = role == PrinterRole::Kitchen ? m_kitchenPaperSize
        : role == PrinterRole::Label                   ? m_labelPaperSize
                                                       : m_paperSize;
    auto *paperRow = new QHBoxLayout();
    for (const QString &v : { QStringLiteral("58"), QStringLiteral("80") }) {
        QRadioButton *r = radio(QStringLiteral("paper") + v, v + QStringLiteral("mm"), paper == v, content);
        // Uses clicked and not toggled: clicked does not fire for setChecked(), and toggled would
        // also fire for the button that loses its check. role and v are copied, since the handler
        // runs long after the loop has ended.
        connect(r, &QRadioButton::clicked, this, later([this, role, v] {
            const QString toast = role == PrinterRole::Kitchen ? QStringLiteral("Ukuran kertas dapur disimpan: ")
                                                               : QStringLiteral("Ukuran kertas disimpan: ");
            // The key from paperKey(role) and the member chosen below must belong to the same
            // role. All three branches are QString members, so the conditional expression names a
            // variable and the assignment goes into the chosen one: on the label tab, clicking 80
            // sets m_labelPaperSize to "80".
            if (saveOption(PrinterSetup::paperKey(role), v, toast + v + QStringLiteral("mm"))) {
                (role == PrinterRole::Kitchen        ? m_kitchenPaperSize
                        : role == PrinterRole::Label ? m_labelPaperSize
                                                     : m_paperSize)
                    = v;
            }
            rebuild();
        }));
        paperRow->addWidget(r);
    }
    paperRow->addStretch(1);
    list->addLayout(paperRow);

    if (role == PrinterRole::Cashier) {
        list->addWidget(printing_ui::heading(QStringLiteral("Cetak Rangkap (2x Nota)"), content));
        // Stays null while the switch is off, so the format choice, the counter and the preview
        // exist only while duplicate printing is on. When made, it has no parent until switchCard
        // adopts it.
        QWidget *extra = nullptr;
        if (m_cetakRangkap) {
            extra = new QWidget;
            auto *col = new QVBoxLayout(extra);
            col->setContentsMargins(0, 8, 0, 0);
            col->addWidget(pp::text(QStringLiteral("Pilih Format Salinan Internal:"), extra,
                QStringLiteral("font-weight:600;border:none;background:transparent;")));
            // Each entry holds the stored value, the object name, the title and the subtitle, in
            // the order in which the loop unpacks them. The first is what goes into the settings
            // and is compared elsewhere in this method, so it must not change with the wording.
            const QList<std::tuple<QString, QString, QString, QString>> formats {
                { QStringLiteral("dapur"), QStringLiteral("formatDapur"), QStringLiteral("Mode Dapur / Operasional"),
                    QStringLiteral("Hanya memuat daftar menu & catatan pesanan (tanpa harga). Cocok untuk FnB/koki.") },
                { QStringLiteral("lengkap"), QStringLiteral("formatLengkap"), QStringLiteral("Format Lengkap (Arsip)"),
                    QStringLiteral("Salinan identik penuh nota transaksi untuk bukti arsip toko.") }
            };
            for (const auto &[value, name, title, subtitle] : formats) {
                QRadioButton *r = radio(name, title, m_formatRangkap == value, extra);
                connect(r, &QRadioButton::clicked, this, later([this, value] {
                    if (saveOption(QLatin1String(PrinterKeys::formatRangkap), value,
                            value == QLatin1String("lengkap")
                                ? QStringLiteral("Format rangkap: Salinan Lengkap (Arsip)")
                                : QStringLiteral("Format rangkap: Mode Dapur / Ringkas")))
                        m_formatRangkap = value;
                    rebuild();
                }));
                col->addWidget(r);
                col->addWidget(pp::text(subtitle, extra,
                    QStringLiteral(
                        "color:#757575;font-size:12px;padding-left:24px;border:none;background:transparent;")));
            }
            // The counter applies to the full format only. Switching to the kitchen format hides
            // it but leaves the chosen number in its member and in the settings.
            if (m_formatRangkap == QLatin1String("lengkap")) {
                const int n = m_jumlahCopyLengkap;
                auto *counter = new QHBoxLayout();
                auto *ctext = new QVBoxLayout();
                ctext->addWidget(pp::text(QStringLiteral("Total Cetak Faktur:"), extra,
                    QStringLiteral("font-weight:600;border:none;background:transparent;")));
                // n counts the original too, so a total of 3 reads as one original and two copies.
                auto *detail = pp::text(QStringLiteral("1 Lembar Asli + %1 Lembar Salinan").arg(n - 1), extra,
                    QStringLiteral("color:#757575;font-size:12px;border:none;background:transparent;"));
                detail->setObjectName(QStringLiteral("copyCounterText"));
                ctext->addWidget(detail);
                counter->addLayout(ctext, 1);
                // Makes one counter button with its target number fixed at build time. The outer
                // lambda may capture by reference because it is called only here, while the click
                // handler has to copy the target. After a click the rebuild creates both buttons
                // again with targets around the new total.
                auto step = [&](const QString &name, const QString &icon, bool enabled, int to) {
                    auto *b = new QToolButton(extra);
                    b->setObjectName(name);
                    b->setIcon(Icons::icon(icon, enabled ? primary : QColor(0xBD, 0xBD, 0xBD), 26));
                    b->setAutoRaise(true);
                    b->setEnabled(enabled);
                    connect(b, &QToolButton::clicked, this, later([this, to] {
                        if (saveOption(QLatin1String(PrinterKeys::jumlahCopyLengkap), to,
                                QStringLiteral("Total cetak nota lengkap diatur ke %1 lembar").arg(to)))
                            m_jumlahCopyLengkap = to;
                        rebuild();
                    }));
                    return b;
                };
                // Minus works from 3 upwards and plus up to 9, so the buttons lead to totals from
                // 2 to 10. At 2 minus is disabled, which keeps at least one copy beside the
                // original; at 10 plus is disabled.
                counter->addWidget(step(QStringLiteral("copyMinus"), QStringLiteral("remove_circle"), n >= 3, n - 1));
                auto *count = new QLabel(QString::number(n), extra);
                count->setObjectName(QStringLiteral("copyCount"));
                count->setStyleSheet(
                    QStringLiteral("font-weight:bold;font-size:16px;border:none;background:transparent;"));
                counter->addWidget(count);
                counter->addWidget(step(QStringLiteral("copyPlus"), QStringLiteral("add_circle"), n <= 9, n + 1));
                col->addLayout(counter);
            }
            auto *preview = new QFrame(extra);
            preview->setObjectName(QStringLiteral("previewNotaInternal"));
            preview->setStyleSheet(
                QStringLiteral("#previewNotaInternal{background:#F5F5F5;border-radius:8px;border:none;}"));
            auto *pcol = new QVBoxLayout(preview);
            auto *ph = new QHBoxLayout();
            auto *picon = new QLabel(preview);
            picon->setPixmap(Icons::pixmap(QStringLiteral("receipt"), primary, 18));
            ph->addWidget(picon);
            auto *heading = pp::text(
                previewHeading(m_formatRangkap, m_jumlahCopyLengkap), preview, QStringLiteral("font-weight:bold;"));
            heading->setObjectName(QStringLiteral("previewHeading"));
            ph->addWidget(heading, 1);
            pcol->addLayout(ph);
            // The sample follows the chosen format, and the format handler rebuilds the page, so
            // heading and sample change together with the radio button.
            pcol->addWidget(m_formatRangkap == QLatin1String("lengkap") ? buildContohNotaArsip(preview)
                                                                        : buildContohNotaDapur(preview));
            col->addWidget(preview);
        }
        list->addWidget(
            switchCard(QStringLiteral("cetakRangkapSwitch"), QStringLiteral("Cetak Rangkap Nota (Internal & Konsumen)"),
                QStringLiteral("Cetak otomatis lembar nota konsumen & lembar nota internal/dapur."), m_cetakRangkap,
                later([this](bool on) {
                    if (saveOption(QLatin1String(PrinterKeys::cetakRangkap), on,
                            on ? QStringLiteral("Cetak rangkap diaktifkan")
                               : QStringLiteral("Cetak rangkap dinonaktifkan")))
                        m_cetakRangkap = on;
                    rebuild();
                }),
                extra));

        list->addWidget(printing_ui::heading(QStringLiteral("Format & Tampilan Nota"), content));
        list->addWidget(switchCard(QStringLiteral("barcodeSwitch"), QStringLiteral("Tampilkan Barcode di Struk"),
            QStringLiteral("Menampilkan kode barcode [KODE] di sebelah kiri nama barang pada struk."),
            m_tampilkanBarcode, later([this](bool on) {
                if (saveOption(QLatin1String(PrinterKeys::tampilkanBarcode), on,
                        on ? QStringLiteral("Barcode produk di struk diaktifkan")
                           : QStringLiteral("Barcode produk di struk dinonaktifkan")))
                    m_tampilkanBarcode = on;
                rebuild();
            })));
        // As with the copy format, the cut modes are shown only while their switch is on. Turning
        // auto-cut off does not touch m_cutMode, so the earlier choice is back when it is turned
        // on again.
        QWidget *cutExtra = nullptr;
        if (m_autoCut) {
            cutExtra = new QWidget;
            auto *col = new QVBoxLayout(cutExtra);
            col->setContentsMargins(0, 8, 0, 0);
            col->addWidget(pp::text(QStringLiteral("Pilih Mode Pemotongan:"), cutExtra,
                QStringLiteral("font-weight:600;border:none;background:transparent;")));
            const QList<std::tuple<QString, QString, QString, QString>> modes {
                { QStringLiteral("full"), QStringLiteral("cutFull"), QStringLiteral("Potong Penuh (Full Cut)"),
                    QStringLiteral("Kertas terpotong putus seluruhnya.") },
                { QStringLiteral("partial"), QStringLiteral("cutPartial"),
                    QStringLiteral("Potong Sebagian (Partial Cut)"),
                    QStringLiteral("Menyisakan sedikit sambungan di tengah agar struk tidak jatuh ke lantai.") }
            };
            for (const auto &[value, name, title, subtitle] : modes) {
                QRadioButton *r = radio(name, title, m_cutMode == value, cutExtra);
                // value is copied into the handler because the list of modes is a local that is
                // gone by the time of the click.
                connect(r, &QRadioButton::clicked, this, later([this, value] {
                    if (saveOption(QLatin1String(PrinterKeys::cutMode), value,
                            value == QLatin1String("partial") ? QStringLiteral("Mode potong: Sebagian (Partial Cut)")
                                                              : QStringLiteral("Mode potong: Penuh (Full Cut)")))
                        m_cutMode = value;
                    rebuild();
                }));
                col->addWidget(r);
                col->addWidget(pp::text(subtitle, cutExtra,
                    QStringLiteral(
                        "color:#757575;font-size:12px;padding-left:24px;border:none;background:transparent;")));
            }
        }
        list->addWidget(switchCard(QStringLiteral("autoCutSwitch"), QStringLiteral("Potong Kertas Otomatis (Auto-Cut)"),
            QStringLiteral("Potong kertas otomatis saat struk selesai dicetak (khusus printer dengan auto-cutter)."),
            m_autoCut, later([this](bool on) {
                if (saveOption(QLatin1String(PrinterKeys::autoCut), on,
                        on ? QStringLiteral("Auto-Cut printer diaktifkan")
                           : QStringLiteral("Auto-Cut printer dinonaktifkan")))
                    m_autoCut = on;
                rebuild();
            }),
            cutExtra));
    }

    auto *connHead = new QHBoxLayout();
    connHead->addWidget(printing_ui::heading(QStringLiteral("Koneksi Perangkat"), content), 1);
    if (m_isConnecting) {
        auto *spin = new CircularProgress(content);
        spin->setObjectName(QStringLiteral("connectionSpinner"));
        spin->setColor(primary);
        spin->setFixedSize(18, 18);
        connHead->addWidget(spin);
    }
    list->addLayout(connHead);

    auto *chips = new QHBoxLayout();
    // There is no entry for "usb". For a role stored with that type both chips are drawn
    // unselected, and the notice further down explains the state.
    const QList<std::tuple<QString, QString, QString, QString>> kinds {
        { QStringLiteral("bluetooth"), QStringLiteral("chipBluetooth"), QStringLiteral("Bluetooth"),
            QStringLiteral("bluetooth") },
        { QStringLiteral("tcp"), QStringLiteral("chipLan"), QStringLiteral("LAN / WiFi"), QStringLiteral("wifi") }
    };
    for (const auto &[value, name, label, icon] : kinds) {
        auto *chip = new QPushButton(label, content);
        chip->setObjectName(name);
        chip->setCheckable(true);
        // The look comes from m_connectionType and not from the button's own toggling. Clicking
        // the selected chip unchecks it for a moment, and the rebuild then draws it selected
        // again.
        const bool on = m_connectionType == value;
        chip->setChecked(on);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setIcon(Icons::icon(icon, on ? Qt::white : QColor(0x61, 0x61, 0x61), 18));
        if (value == QLatin1String("bluetooth"))
            chip->setToolTip(notInThisBuildText(LeftOutFeature::BluetoothPrinter));
        chip->setStyleSheet(on
                ? QStringLiteral(
                    "QPushButton{background:%1;color:white;border-radius:16px;padding:7px 14px;border:none;}")
                      .arg(primary.name())
                : QStringLiteral(
                    "QPushButton{background:#EEEEEE;color:#424242;border-radius:16px;padding:7px 14px;border:none;}"));
        // Choosing a chip changes the view only and stores nothing. Changing tabs reads the stored
        // type again, so an unsaved choice is lost there.
        connect(chip, &QPushButton::clicked, this, later([this, value] {
            m_connectionType = value;
            rebuild();
        }));
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    list->addLayout(chips);

    if (m_connectionType == QLatin1String("tcp")) {
        QFrame *lan = card(content, QStringLiteral("lanCard"));
        auto *col = new QVBoxLayout(lan);
        col->setContentsMargins(14, 12, 14, 12);
        col->addWidget(pp::text(QStringLiteral("Hubungkan Printer LAN / WiFi (IP Address)"), lan,
            QStringLiteral("font-weight:bold;border:none;")));
        col->addWidget(
            pp::text(QStringLiteral("Pastikan HP/Tablet dan printer berada pada jaringan WiFi/LAN yang sama."), lan,
                QStringLiteral("color:#757575;font-size:12px;border:none;")));
        auto *fields = new QHBoxLayout();
        // Builds a labelled input field tied to the member that into points at. The pointer is
        // kept by the signal handler, so it must point to a member of the page and not to a local
        // of this method.
        auto field
            = [&](const QString &name, const QString &label, const QString &hint, const QString &value, QString *into) {
                  auto *fcol = new QVBoxLayout();
                  fcol->addWidget(pp::text(label, lan, QStringLiteral("font-size:12px;color:#616161;border:none;")));
                  auto *e = new QLineEdit(value, lan);
                  e->setObjectName(name);
                  e->setPlaceholderText(hint);
                  e->setInputMethodHints(
                      name == QLatin1String("portField") ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
                  // Each edit goes straight into the member, so typed text survives a rebuild
                  // caused by another control. This handler does not rebuild, because that would
                  // replace the field and take the focus away after each key.
                  connect(e, &QLineEdit::textChanged, this, [into](const QString &t) { *into = t; });
                  fcol->addWidget(e);
                  return fcol;
              };
        fields->addLayout(field(QStringLiteral("ipField"), QStringLiteral("IP Address Printer"),
                              QStringLiteral("192.168.1.200"), m_ip, &m_ip),
            3);
        fields->addLayout(
            field(QStringLiteral("portField"), QStringLiteral("Port"), QStringLiteral("9100"), m_port, &m_port), 1);
        col->addLayout(fields);
        QPushButton *save = button(QStringLiteral("saveTcpButton"),
            m_isConnecting ? QStringLiteral("Menghubungkan...") : QStringLiteral("Simpan & Hubungkan LAN / WiFi"),
            primary, lan, m_isConnecting ? QString() : QStringLiteral("link"));
        // Prevents a second save while the first is still being polled. finishTcpSave and the
        // catch block of saveTcpPrinter clear the flag and rebuild, which enables the button
        // again.
        save->setEnabled(!m_isConnecting);
        connect(save, &QPushButton::clicked, this, later([this] { saveTcpPrinter(); }));
        col->addWidget(save);
        list->addWidget(lan);
    } else {
        // A Bluetooth or USB printer stored earlier stays readable (and can be
        // forgotten above); this build cannot reach one.
        const bool usb = m_connectionType == QLatin1String("usb");
        // Anything that is neither "tcp" nor "usb" gets the Bluetooth notice, including an empty
        // or unknown type.
        list->addWidget(notInThisBuildCard(usb ? LeftOutFeature::UsbPrinter : LeftOutFeature::BluetoothPrinter,
            usb ? QStringLiteral("usbNotInThisBuild") : QStringLiteral("bluetoothNotInThisBuild"), content));
    }
    // Takes up spare height, so a short list stays at the top when the scroll area stretches the
    // content to fill its view.
    list->addStretch(1);
    return content;
}
