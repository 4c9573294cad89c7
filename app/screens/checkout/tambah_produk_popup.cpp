/*
 * Shows a form for one cart line and turns what the cashier types into a call on the controller.
 * The field texts are the working state: the reading methods parse them afresh, updateSummary uses
 * those readings to show messages and totals while typing, and simpan reads them again before it
 * hands anything over. The discount is the exception, since each of its two modes keeps its own
 * text outside the field. The sheet's movement is separate from the form: present, windowChanged
 * and eventFilter share m_slide and m_dragFrom so that the slide, a window change and a drag do
 * not fight over the position.
 */
#include "tambah_produk_popup.h"

#include "formats/text_key.h"

#include "checkout/checkout_money.h"
#include "checkout/checkout_prefs.h"
#include "checkout/penjualan_controller.h"
#include "database/row_values.h"
#include "formats/rupiah.h"
#include "formats/typed_number.h"
#include "imei_selector_dialog.h"
#include "widgets/awesome_helper.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/number_fields.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QComboBox>
#include <QEasingCurve>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace rowval;

namespace {

// Shades the figures the cashier may not change, such as a locked price. Set on the popup, the
// rule reaches the line edits inside it, so a field needs no more than setReadOnly in the
// constructor to get the look.
const char *kShaded = "QLineEdit[readOnly=\"true\"]{background:#eef2f7;color:#64748b;}";
constexpr int kSheetMaxWidth = 560;
constexpr int kSlideMs = 220;
constexpr int kDragCloses = 60; // pixels the handle is dragged down to close

} // namespace

// An index outside the cart becomes -1, so the popup then adds a line instead of editing one: with
// three lines in the cart, 2 edits the last, while 3 and -5 both mean a new line. The index is
// kept as long as the popup lives, so it stays right only while that line keeps its place in the
// cart.
TambahProdukPopup::TambahProdukPopup(
    PenjualanController &controller, const Row &produk, int existingIndex, QWidget *parent)
    : BottomSheet(parent)
    , m_c(controller)
    , m_produk(produk)
    , m_existing(existingIndex >= 0 && existingIndex < controller.keranjang().size() ? existingIndex : -1)
{
    setObjectName(QStringLiteral("tambahProdukPopup"));
    setWindowTitle(textOr(produk.value(key("nama")), QString()));
    setStyleSheet(QString::fromLatin1(kShaded));
    // For a new line this row is empty, so the lookups in it below end in their defaults.
    const Row line = m_existing >= 0 ? m_c.keranjang().at(m_existing) : Row();
    // The product decides whether this is a rental as soon as it has the key, whatever the value;
    // the cart line is asked only when the key is absent.
    const QVariant sewaValue
        = produk.contains(key("is_sewa")) ? produk.value(key("is_sewa")) : line.value(key("is_sewa"));
    m_sewa = intOr(sewaValue, 0) == 1;
    m_satuanDurasi = textOr(line.value(key("satuan_durasi")), QString());
    // The unit already on the cart line wins over the product's, so an edit keeps it. The second
    // check covers a product whose unit is an empty text, and after it the unit is never empty.
    if (m_satuanDurasi.isEmpty())
        m_satuanDurasi = textOr(produk.value(key("satuan_durasi_sewa")), QStringLiteral("Hari"));
    if (m_satuanDurasi.isEmpty())
        m_satuanDurasi = QStringLiteral("Hari");
    // Serial numbers are asked for only when both the shop's setting and the product's own flag
    // are on.
    m_serial = CheckoutPrefs::flag(QStringLiteral("toko_fitur_imei"))
        && intOr(produk.value(key("use_serial_number")), 0) == 1;
    m_imeis = line.value(key("imeis")).toStringList();

    const double qty0 = m_existing >= 0 ? numberOr(line.value(key("jumlah")), 1) : 1;
    const int durasi0 = m_existing >= 0 ? int(intOr(line.value(key("durasi_sewa")), 1)) : 1;
    // The price is asked for with the starting quantity, because the controller's answer may
    // depend on how many are sold.
    const double harga0 = m_c.tentukanHargaProduk(produk, qty0);
    const double diskon0 = numberOr(line.value(key("diskon")), 0);
    m_nominalText = CheckoutMoney::tulisField(diskon0);
    m_percentText = QStringLiteral("0");
    // Gives the percentage tab a starting text that matches a stored discount. With 3 pieces at
    // 10000 the gross is 30000, so a discount of 4500 starts as "15" and one of 5000 as "17",
    // rounded. One of 200 is under 1 percent and leaves "0". The popup opens on the nominal tab,
    // so the rounded figure counts only after a switch.
    const double gross0 = harga0 * qty0 * (m_sewa ? durasi0 : 1);
    if (gross0 > 0 && diskon0 > 0) {
        const double pct = diskon0 / gross0 * 100;
        if (pct >= 1)
            m_percentText = QString::number(pct, 'f', 0);
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 10, 0, 0);
    outer->setSpacing(6);
    m_handle = new QWidget(this);
    m_handle->setObjectName(QStringLiteral("popupGrabHandle"));
    m_handle->setFixedSize(64, 14);
    m_handle->setCursor(Qt::SizeVerCursor);
    // The handle is a plain widget without mouse code of its own; eventFilter does the dragging
    // for it.
    m_handle->installEventFilter(this);
    auto *bar = new QFrame(m_handle);
    bar->setGeometry(12, 5, 40, 4);
    bar->setStyleSheet(QStringLiteral("background:#BDBDBD;border-radius:2px;"));
    // A press on the grey bar goes straight to the handle beneath it, whose events are the
    // filtered ones.
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    outer->addWidget(m_handle, 0, Qt::AlignHCenter);
    // Scrolls when the window is lower than the sheet.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("popupScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    // Created without a parent because the scroll area takes ownership of it in setWidget.
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("popupBody"));
    m_body->setStyleSheet(QStringLiteral("#popupBody{background:white;}"));
    scroll->setWidget(m_body);
    outer->addWidget(scroll, 1);
    auto *v = new QVBoxLayout(m_body);
    v->setContentsMargins(20, 4, 20, 20);
    v->setSpacing(10);
    if (m_sewa) {
        auto *banner = new QLabel(
            QStringLiteral("🔄 ITEM SEWA / RENTAL (Tarif per ") + m_satuanDurasi + QStringLiteral(")"), this);
        banner->setObjectName(QStringLiteral("popupSewaBanner"));
        banner->setStyleSheet(QStringLiteral("background:#e8eaf6;color:#303f9f;font-weight:bold;padding:6px;"
                                             "border-radius:6px;"));
        v->addWidget(banner);
    }
    // The form's widgets are created with the popup as parent, and m_body's layout moves them
    // under m_body when they are added to it.
    auto *title = new QLabel(textOr(produk.value(key("nama")), QString()), this);
    title->setObjectName(QStringLiteral("popupTitle"));
    title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:18px;"));
    v->addWidget(title);

    const bool canPrice = m_c.canEditPrice();
    QString hargaLabel;
    if (m_sewa)
        hargaLabel
            = canPrice ? QStringLiteral("Tarif Sewa per ") + m_satuanDurasi : QStringLiteral("Tarif Sewa (Locked)");
    else
        hargaLabel = canPrice ? QStringLiteral("Harga Jual (bisa disesuaikan)") : QStringLiteral("Harga Jual (Locked)");
    auto *hl = new QLabel(hargaLabel, this);
    hl->setObjectName(QStringLiteral("popupHargaLabel"));
    v->addWidget(hl);
    m_harga = new QLineEdit(CheckoutMoney::tulisField(harga0), this);
    m_harga->setObjectName(QStringLiteral("popupHarga"));
    m_harga->setReadOnly(!canPrice);
    v->addWidget(m_harga);
    m_hargaError = NumberFields::errorLabel(QStringLiteral("popupHargaError"), this);
    v->addWidget(m_hargaError);

    // Builds one row of minus, field, unit and plus. The new line edit is stored through the field
    // reference, so m_jumlah or m_durasi is set once the call returns. The two buttons come back
    // as a pair, minus first, for the caller to connect.
    auto stepper = [&](const QString &caption, QLineEdit *&field, const QString &text, const QString &suffix,
                       const char *name, const char *minusName, const char *plusName) {
        auto *row = new QHBoxLayout;
        if (!caption.isEmpty())
            row->addWidget(new QLabel(caption, this));
        auto *m = new QPushButton(QStringLiteral("−"), this);
        m->setObjectName(QString::fromLatin1(minusName));
        m->setFixedWidth(40);
        field = new QLineEdit(text, this);
        field->setObjectName(QString::fromLatin1(name));
        field->setAlignment(Qt::AlignCenter);
        auto *p = new QPushButton(QStringLiteral("+"), this);
        p->setObjectName(QString::fromLatin1(plusName));
        p->setFixedWidth(40);
        row->addWidget(m);
        row->addWidget(field, 1);
        row->addWidget(new QLabel(suffix, this));
        row->addWidget(p);
        v->addLayout(row);
        return std::pair { m, p };
    };
    // The unit beside the quantity comes from satuan_nama, then from satuan, and "PCS" is the last
    // resort.
    QString satuan = textOr(produk.value(key("satuan_nama")), QString());
    if (satuan.isEmpty())
        satuan = textOr(produk.value(key("satuan")), QStringLiteral("PCS"));
    auto [qm, qp] = stepper(m_sewa ? QStringLiteral("Jml Unit:") : QString(), m_jumlah,
        m_serial && m_existing < 0 ? QStringLiteral("1") : TypedNumber::quantityText(qty0), satuan, "popupJumlah",
        "popupMinus", "popupPlus");
    // Serial-numbered goods count their serials; a digital line is one order.
    if (m_serial || PenjualanController::isDigital(line)) {
        qm->setEnabled(false);
        qp->setEnabled(false);
        m_jumlah->setReadOnly(true);
    }
    // What the field was read as, before it goes into the cart; or why not.
    m_jumlahDibaca = new QLabel(this);
    m_jumlahDibaca->setObjectName(QStringLiteral("popupJumlahDibaca"));
    v->addWidget(m_jumlahDibaca);
    m_jumlahError = NumberFields::errorLabel(QStringLiteral("popupJumlahError"), this);
    v->addWidget(m_jumlahError);
    connect(qp, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { plus(); }));
    connect(qm, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { minus(); }));
    if (m_sewa) {
        auto [dm, dp] = stepper(QStringLiteral("Durasi Sewa:"), m_durasi, QString::number(durasi0), m_satuanDurasi,
            "popupDurasi", "popupDurasiMinus", "popupDurasiPlus");
        // A duration that cannot be read counts as 1, so plus on it writes 2. Setting the text
        // fires textChanged, which refreshes the totals.
        connect(dp, &QPushButton::clicked, this, [this] { m_durasi->setText(QString::number(parseDurasi() + 1)); });
        connect(dm, &QPushButton::clicked, this, [this] {
            const int d = parseDurasi();
            if (d > 1)
                m_durasi->setText(QString::number(d - 1));
        });
        connect(m_durasi, &QLineEdit::textChanged, this, [this] { updateSummary(); });
    }
    if (m_serial) {
        m_imeiBtn
            = new QPushButton(Icons::icon(QStringLiteral("qr_code"), QColor(0x30, 0x3f, 0x9f), 18), QString(), this);
        m_imeiBtn->setObjectName(QStringLiteral("popupImei"));
        // The picker answers through the callback. No value leaves the chosen numbers as they are,
        // while an empty list is an answer too and clears them.
        connect(m_imeiBtn, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
            const qint64 id = intOr(m_produk.value(key("id")), 0);
            ImeiSelectorDialog::pilih(this, m_c, id, m_imeis, m_existing,
                ScreenGuard::slot(this, [this](const std::optional<QStringList> &chosen) {
                    if (chosen)
                        setImeis(*chosen);
                }));
        }));
        v->addWidget(m_imeiBtn);
    }

    auto *tabs = new QHBoxLayout;
    m_tabNominal = new QPushButton(QStringLiteral("Diskon Nominal"), this);
    m_tabNominal->setObjectName(QStringLiteral("popupTabNominal"));
    m_tabPersen = new QPushButton(QStringLiteral("Diskon %"), this);
    m_tabPersen->setObjectName(QStringLiteral("popupTabPersen"));
    // The tabs are two independent checkable buttons, and a click toggles just the one that was
    // hit. setPercentMode therefore sets both states on each call.
    for (QPushButton *t : { m_tabNominal, m_tabPersen }) {
        t->setCheckable(true);
        tabs->addWidget(t);
    }
    v->addLayout(tabs);
    connect(m_tabNominal, &QPushButton::clicked, this, [this] { setPercentMode(false); });
    connect(m_tabPersen, &QPushButton::clicked, this, [this] { setPercentMode(true); });
    m_diskonLabel = new QLabel(this);
    v->addWidget(m_diskonLabel);
    m_diskon = new QLineEdit(this);
    m_diskon->setObjectName(QStringLiteral("popupDiskon"));
    m_diskon->setReadOnly(!m_c.canEditDiscount());
    v->addWidget(m_diskon);
    m_diskonError = NumberFields::errorLabel(QStringLiteral("popupDiskonError"), this);
    v->addWidget(m_diskonError);
    // What is typed goes into the text of the mode that is on, so each tab gets its own figure
    // back after a switch. It also means m_percent must already be right whenever this field's
    // text is set.
    connect(m_diskon, &QLineEdit::textChanged, this, [this](const QString &t) {
        (m_percent ? m_percentText : m_nominalText) = t;
        updateSummary();
    });

    m_catatan = new QPlainTextEdit(textOr(line.value(key("catatan")), QString()), this);
    m_catatan->setObjectName(QStringLiteral("popupCatatan"));
    m_catatan->setPlaceholderText(QStringLiteral("Catatan (opsional)"));
    m_catatan->setFixedHeight(56);
    v->addWidget(m_catatan);

    // Without the feature or without workers the box is not built and m_pekerja stays null; simpan
    // checks for that.
    if (m_c.fiturPekerja() && !m_c.daftarPekerja().isEmpty()) {
        m_pekerja = new QComboBox(this);
        m_pekerja->setObjectName(QStringLiteral("popupPekerja"));
        m_pekerja->setPlaceholderText(QStringLiteral("Pilih Pekerja (Sales/Karyawan)"));
        m_pekerja->addItem(Icons::icon(QStringLiteral("badge"), QColor(0x47, 0x55, 0x69), 16),
            QStringLiteral("Tidak ada pekerja"), QVariant());
        const QVariant current = line.value(key("id_pekerja"));
        // Entry 0 is "Tidak ada pekerja", so a line without a worker, or with one who is no longer
        // listed, starts there.
        int at = 0;
        for (const Row &p : m_c.daftarPekerja()) {
            m_pekerja->addItem(textOr(p.value(key("nama")), QString()), p.value(key("id")));
            // The two fallbacks differ on purpose: if neither id can be read, -1 is compared with
            // -2 and the entry is not taken for a match.
            if (!current.isNull() && current.isValid() && intOr(p.value(key("id")), -1) == intOr(current, -2))
                at = m_pekerja->count() - 1;
        }
        m_pekerja->setCurrentIndex(at);
        v->addWidget(m_pekerja);
    }

    auto *summary = new QHBoxLayout;
    m_subtotal = new QLabel(this);
    m_subtotal->setObjectName(QStringLiteral("popupSubtotal"));
    m_after = new QLabel(this);
    m_after->setObjectName(QStringLiteral("popupAfterDiscount"));
    m_after->setStyleSheet(QStringLiteral("font-weight:bold;"));
    summary->addWidget(m_subtotal);
    summary->addStretch();
    summary->addWidget(m_after);
    v->addLayout(summary);

    auto *save = new QPushButton(Icons::icon(QStringLiteral("save"), Qt::white, 18),
        m_existing >= 0 ? QStringLiteral("Simpan Perubahan") : QStringLiteral("Tambah ke Keranjang"), this);
    save->setObjectName(QStringLiteral("popupSimpan"));
    save->setMinimumHeight(44);
    save->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;font-weight:bold;border-radius:10px;}")
                            .arg(LiveTheme::primary().name()));
    connect(save, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { simpan(); }));
    v->addWidget(save);
    // Enter adds what the popup shows, never the "−" or "+" that has focus;
    // a code scanned into a figure is refused, never read as one.
    DialogKeys::setPrimary(this, save);
    NumberFields::refuseScans(m_jumlah);
    NumberFields::refuseScans(m_harga, m_hargaError);

    // Connected after the fields got their first texts, so building the form sets off no refresh
    // for them; the setPercentMode call below draws the first totals.
    connect(m_harga, &QLineEdit::textChanged, this, [this] { updateSummary(); });
    connect(m_jumlah, &QLineEdit::textChanged, this, [this] { updateSummary(); });
    setMinimumWidth(420);
    m_slide = new QPropertyAnimation(this, "pos", this);
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    // Fills the discount field and draws the first totals. m_percent is already false, so this
    // call passes the permission check even for a cashier who may not edit discounts.
    setPercentMode(false);
    // Puts the count on the button. On an edited line it also brings the quantity in step with the
    // stored numbers, while a new line has none yet and keeps its 1.
    if (m_serial)
        setImeis(m_imeis);
}

int TambahProdukPopup::maxWidth() const
{
    return kSheetMaxWidth;
}

// Works out the place from the window as it is now, so the slide, a drag and a window change can
// each ask for it at any moment.
QRect TambahProdukPopup::restingGeometry() const
{
    // With no window area to rest in, the sheet stays where it is.
    const QRect area = windowArea();
    if (area.isEmpty())
        return geometry();
    // The width follows the window up to maxWidth but does not go below the minimum: with 420 and
    // 560 as limits, a window 1000 wide gives 560, one of 500 gives 500 and one of 300 gives 420.
    // The upper bound is raised to the minimum because qBound needs its limits in order.
    const int width = qBound(minimumWidth(), qMin(area.width(), maxWidth()), qMax(minimumWidth(), area.width()));
    // The whole form when it fits, else as high as the window allows and scrolled.
    const int wanted
        = layout()->contentsMargins().top() + m_handle->height() + layout()->spacing() + m_body->sizeHint().height();
    // The wanted height adds up the parts of the outer layout, so a new row there must be added to
    // the sum: a body of 600 gives 10 + 14 + 6 + 600 = 630. In a window 800 high the limit is 776,
    // so that form fits and a taller one scrolls. The limit does not drop below 200, even in a
    // very low window.
    return atBottom(width, qMin(wanted, qMax(200, area.height() - 24)));
}

// Also false while the sheet is dragged away from its place or the window has changed and the
// sheet has not followed yet, because the geometry must match exactly.
bool TambahProdukPopup::isPresented() const
{
    return isVisible() && m_slide->state() != QAbstractAnimation::Running && geometry() == restingGeometry();
}

void TambahProdukPopup::present()
{
    // The quantity takes what is typed at once ("3" replaces the 1), however
    // the popup was opened (a tile, a cart line's pencil).
    if (!m_jumlah->isReadOnly()) {
        m_jumlah->setFocus(Qt::PopupFocusReason);
        m_jumlah->selectAll();
    }
    const QRect rest = restingGeometry();
    // Without a parent there is no window edge to slide up from, so the popup goes straight to its
    // place.
    if (!parentWidget()) {
        setGeometry(rest);
        return;
    }
    // Slides up from the window's bottom edge.
    const QPoint from(rest.left(), windowArea().bottom() + 1);
    // The animation changes the position alone, so the final size has to be set before it starts.
    // QRect::bottom is the last row inside, so the starting point is the first row below the
    // window.
    setGeometry(QRect(from, rest.size()));
    m_slide->stop();
    m_slide->setStartValue(from);
    m_slide->setEndValue(rest.topLeft());
    m_slide->start();
}

// A running slide gets a new target instead of being cut short. During a drag nothing moves here,
// since the sheet would jump away from the mouse; the release puts it in its new place.
void TambahProdukPopup::windowChanged()
{
    if (m_slide->state() == QAbstractAnimation::Running)
        m_slide->setEndValue(restingGeometry().topLeft());
    else if (m_dragFrom < 0)
        anchor();
}

// Drags the sheet by its handle. m_dragFrom holds the screen height at which the left button went
// down, and -1 means no drag. Screen coordinates are needed because the handle moves along with
// the sheet, which would shift positions measured inside it.
bool TambahProdukPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_handle) {
        // Other events reach the handle too (a child put on it): only the
        // mouse cases read the event as a mouse event.
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::LeftButton)
                m_dragFrom = int(e->globalPosition().y());
            return true;
        }
        case QEvent::MouseMove: {
            const auto *e = static_cast<QMouseEvent *>(event);
            if (m_dragFrom >= 0 && m_slide->state() != QAbstractAnimation::Running) {
                // Upward movement counts as none, so the sheet never rises above its resting
                // place: pressed at 500, a move to 530 lowers it by 30 and one to 480 leaves it at
                // rest.
                const int dy = qMax(0, int(e->globalPosition().y()) - m_dragFrom);
                move(restingGeometry().left(), restingGeometry().top() + dy);
            }
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const auto *e = static_cast<QMouseEvent *>(event);
            if (m_dragFrom >= 0) {
                const int dy = int(e->globalPosition().y()) - m_dragFrom;
                // The drag ends before the sheet closes or moves back, so neither step runs with a
                // drag still noted. Pressed at 500, a release at 560 closes and one at 559 returns
                // the sheet to its place.
                m_dragFrom = -1;
                // Dragged down far enough: closed, nothing changed.
                if (dy >= kDragCloses)
                    reject();
                else
                    move(restingGeometry().topLeft());
            }
            return true;
        }
        default:
            break;
        }
        return false;
    }
    return BottomSheet::eventFilter(watched, event);
}

// Adds one rule to the shared quantity reading: zero and below are refused with a message of their
// own. Text that could not be read at all keeps the message it came with.
TypedNumber::Reading TambahProdukPopup::jumlahReading() const
{
    TypedNumber::Reading r = TypedNumber::quantity(m_jumlah->text());
    if (r.ok() && !(*r.value > 0))
        return { std::nullopt, QStringLiteral("Jumlah harus lebih dari 0") };
    return r;
}

double TambahProdukPopup::parseJumlah() const
{
    // The prices shown meanwhile count one unit; adding waits for a quantity.
    return jumlahReading().valueOr(1);
}

// Gives 1 for goods that are not rented, so price times quantity times duration holds for both
// kinds of line.
int TambahProdukPopup::parseDurasi() const
{
    if (!m_sewa || !m_durasi)
        return 1;
    // A count as a shop writes it ("1.000" is a thousand), 1 when unreadable.
    const TypedNumber::Reading r = TypedNumber::count(m_durasi->text(), 1'000'000);
    return r.ok() && *r.value >= 1 ? int(*r.value) : 1;
}

TypedNumber::Reading TambahProdukPopup::hargaReading() const
{
    // The rupiah rule of every amount field: "12.500" is twelve thousand five
    // hundred; an empty field takes the product's price.
    if (m_harga->text().trimmed().isEmpty())
        return { m_c.tentukanHargaProduk(m_produk, parseJumlah()), QString() };
    return TypedNumber::rupiah(m_harga->text());
}

// Always gives a figure to calculate with: a refused price is replaced by the product's price. The
// refusal itself shows only in hargaReading, which simpan must therefore ask as well.
double TambahProdukPopup::parseHarga() const
{
    const TypedNumber::Reading harga = hargaReading();
    return harga.ok() ? *harga.value : m_c.tentukanHargaProduk(m_produk, parseJumlah());
}

// Reads the kept text of the current mode, not the field. A percentage is turned into rupiah, so
// 10 on a gross of 30000 gives 3000, and a refused one passes on its message. An amount may equal
// the gross but not exceed it: 30000 is accepted here, 30001 is refused.
TypedNumber::Reading TambahProdukPopup::diskonReading(double gross) const
{
    if (m_percent) {
        TypedNumber::Reading p = TypedNumber::percent(m_percentText);
        if (p.value)
            p.value = *p.value / 100.0 * gross;
        return p;
    }
    const TypedNumber::Reading n = TypedNumber::rupiah(m_nominalText);
    if (n.value && *n.value > gross)
        return { std::nullopt, QStringLiteral("Diskon tidak boleh melebihi subtotal") };
    return n;
}

// Adds one to whatever is typed, fractions included, so 2.5 becomes 3.5. An unreadable quantity
// counts as 1 and becomes 2.
void TambahProdukPopup::plus()
{
    const double q = parseJumlah() + 1;
    m_jumlah->setText(TypedNumber::quantityText(q));
    updateHargaOtomatis(q);
}

void TambahProdukPopup::minus()
{
    // Whole units off, never below one: a piece never becomes a fraction by
    // a button (a weight is typed).
    const double cur = parseJumlah();
    // 2 goes to 1 and 2.5 to 1.5, but 1.5 stays, since 0.5 would be less than one.
    if (cur - 1 < 1)
        return;
    const double q = cur - 1;
    m_jumlah->setText(TypedNumber::quantityText(q));
    updateHargaOtomatis(q);
}

// When prices follow the quantity, the price for the new quantity replaces what is in the field, a
// typed price included. In other modes the field is left alone.
void TambahProdukPopup::updateHargaOtomatis(double qty)
{
    if (m_c.hargaTingkatMode() != QLatin1String("qty"))
        return;
    const double baru = m_c.tentukanHargaProduk(m_produk, qty);
    // The notice appears only when the number really changes. An unreadable price counts as 0
    // here, so replacing it is announced too.
    if (baru != TypedNumber::rupiah(m_harga->text()).valueOr(0))
        SnackBar::show(this, QStringLiteral("Harga berubah: Rp ") + Rupiah::number(baru));
    m_harga->setText(CheckoutMoney::tulisField(baru));
}

void TambahProdukPopup::setPercentMode(bool on)
{
    // Refuses a real change of mode only. The click has already toggled the tab that was hit, so
    // both are set back to the mode still in force.
    if (!m_c.canEditDiscount() && on != m_percent) {
        SnackBar::show(this, QStringLiteral("Akses Ditolak: Edit Diskon"));
        m_tabNominal->setChecked(!m_percent);
        m_tabPersen->setChecked(m_percent);
        return;
    }
    // Must come before the field's text is set below. The textChanged handler stores the text
    // under the current mode, so with the old mode still on, the percentage would overwrite the
    // nominal amount.
    m_percent = on;
    m_tabNominal->setChecked(!on);
    m_tabPersen->setChecked(on);
    m_diskonLabel->setText(on ? QStringLiteral("Diskon (%)") : QStringLiteral("Diskon (nominal)"));
    m_diskon->setText(on ? m_percentText : m_nominalText);
    // Needed even though the field refreshes the totals itself: setText sends no signal when both
    // modes hold the same text, yet the discount may now mean something else.
    updateSummary();
}

// Keeps the quantity in step with the serial numbers: three numbers write "3". An edited line
// whose numbers were all removed shows 1, and simpan then refuses it for having none. A new line
// with an empty list keeps its quantity.
void TambahProdukPopup::setImeis(const QStringList &imeis)
{
    m_imeis = imeis;
    if (m_imeiBtn)
        m_imeiBtn->setText(QStringLiteral("Pilih %1 IMEI / Serial Number").arg(m_imeis.size()));
    if (!imeis.isEmpty() || m_existing >= 0) {
        m_jumlah->setText(QString::number(m_imeis.isEmpty() ? 1 : m_imeis.size()));
        updateHargaOtomatis(parseJumlah());
    }
}

// Runs on each change of a figure. Refused input still leaves totals on screen, since the price
// falls back to the product's, quantity and duration to 1 and the discount to 0. For 3 units at
// 10000 over 2 days the subtotal is 60000, and 10 percent off leaves 54000.
void TambahProdukPopup::updateSummary()
{
    // The labels are created late in the constructor, so a refresh that comes before them has
    // nothing to write to.
    if (!m_subtotal)
        return;
    NumberFields::show(m_hargaError, hargaReading());
    const TypedNumber::Reading jumlah = jumlahReading();
    if (m_jumlahDibaca) {
        m_jumlahDibaca->setVisible(jumlah.ok());
        m_jumlahDibaca->setText(QStringLiteral("Jumlah: ") + TypedNumber::quantityText(jumlah.valueOr(0)));
    }
    NumberFields::show(m_jumlahError, jumlah);
    const double gross = parseHarga() * parseJumlah() * parseDurasi();
    const TypedNumber::Reading diskon = diskonReading(gross);
    NumberFields::show(m_diskonError, diskon);
    m_subtotal->setText(QStringLiteral("Subtotal: ") + Rupiah::format(gross));
    m_after->setText(QStringLiteral("After Discount: ") + Rupiah::format(gross - diskon.valueOr(0)));
}

// Checks in order the quantity, the serial numbers, the price with the discount, and the stock.
// The first failure returns with the popup still open and the cart untouched. The note and worker
// are written after the line itself, and only then does the popup close.
void TambahProdukPopup::simpan()
{
    // A quantity the field cannot read is said under it, never taken as 1.
    if (!NumberFields::show(m_jumlahError, jumlahReading()))
        return;
    // The fallback to 1 cannot apply here, because an unreadable quantity has already returned
    // above.
    const double qty = parseJumlah();
    if (m_serial) {
        if (m_imeis.isEmpty()) {
            AwesomeHelper::error(this, QStringLiteral("Produk ini wajib pilih IMEI!"));
            return;
        }
        if (m_imeis.size() != qty) {
            AwesomeHelper::error(this,
                QStringLiteral("Jumlah IMEI terpilih (%1) tidak sama dengan Qty (%2).")
                    .arg(m_imeis.size())
                    .arg(Rupiah::quantity(qty)));
            return;
        }
    }
    const double harga = parseHarga();
    const int durasi = parseDurasi();
    // A refused price or discount stays on screen with its message.
    const TypedNumber::Reading diskonRead = diskonReading(harga * qty * durasi);
    // Asked before the condition below, not inside it, so that a refused discount does not keep
    // the price message from showing as well.
    const bool hargaOk = NumberFields::show(m_hargaError, hargaReading());
    if (!NumberFields::show(m_diskonError, diskonRead) || !hargaOk)
        return;
    if (!m_c.cekStokCukup(m_produk, qty, m_existing))
        return;
    const double diskon = *diskonRead.value;
    PenjualanController::TambahArgs a;
    a.jumlah = qty;
    a.diskon = diskon;
    a.hargaBaru = harga;
    a.imeis = m_imeis;
    a.durasiSewa = durasi;
    a.satuanDurasi = m_satuanDurasi;
    a.existingIndex = m_existing;
    // A refusal by the controller keeps the popup open with everything typed still in it.
    if (!m_c.tambahAtauEditProduk(m_produk, a))
        return;
    // A new line has no index until it has been added, so it is looked up by product id, and only
    // after the call above.
    const int line = m_existing >= 0 ? m_existing : m_c.barisProduk(intOr(m_produk.value(key("id")), 0));
    // Without a worker box an invalid value is passed, the same as the "Tidak ada pekerja" entry
    // holds.
    m_c.setCatatanPekerja(line, m_catatan->toPlainText(), m_pekerja ? m_pekerja->currentData() : QVariant());
    accept();
}
