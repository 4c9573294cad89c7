/*
 * Builds the cards of the product form, filling the widgets from m_form and choosing what is
 * visible from m_form.sewa and m_params. Widgets that other code needs later are kept in members,
 * and values the current mode doesn't show still get a widget, hidden but filled. The stock card
 * and the rental card assign some of the same members, and refreshStockCard updates whichever was
 * built. The basic card feeds into it too, since the chosen unit's name is part of the stock text.
 * The photo card differs: it changes m_form.fotoPath directly and redraws from it.
 */
#include "produk_form_page.h"

#include "database/row_values.h"
#include "formats/typed_number.h"
#include "platform/platform_plugins.h"
#include "products_ui.h"
#include "produk_form_parts.h"
#include "repositories/base/base_kategori_repository.h"
#include "repositories/base/base_pemasok_repository.h"
#include "repositories/base/base_produk_repository.h"
#include "repositories/base/base_satuan_repository.h"
#include "scanner_page.h"
#include "services/app_registry.h"
#include "services/permission_service.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

// The form's cards: what each shows and how it reads back.
using namespace produk_form_parts;

// The rental wording and the rental fields are chosen from m_form.sewa while the card is built.
// Changing that flag afterwards does not relabel or rearrange a card that already exists.
QWidget *ProdukFormPage::buildBasicCard()
{
    QFrame *c = card(QStringLiteral("produkCardDasar"), this);
    auto *col = new QVBoxLayout(c);
    col->setContentsMargins(16, 14, 16, 16);
    col->addWidget(cardTitle(QStringLiteral("Informasi Dasar"), c));

    col->addWidget(fieldLabel(QStringLiteral("Barcode / SKU"), c));
    auto *barcodeRow = new QHBoxLayout;
    m_barcode = input(QStringLiteral("produkBarcode"), c);
    m_barcode->setText(m_form.barcode);
    barcodeRow->addWidget(m_barcode, 1);
    // The buttons get the card as parent, but the helper puts them in no layout; the caller has to
    // add each one to a row.
    auto tool = [c](const QString &name, const QString &icon, const QString &tip) {
        auto *b = new QToolButton(c);
        b->setObjectName(name);
        b->setIcon(Icons::icon(icon, LiveTheme::primary()));
        b->setIconSize(QSize(22, 22));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    QToolButton *info
        = tool(QStringLiteral("produkBarcodeInfo"), QStringLiteral("info_outline"), QStringLiteral("Info Barcode"));
    QToolButton *gen = tool(QStringLiteral("produkBarcodeGenerate"), QStringLiteral("autorenew"),
        QStringLiteral("Generate Barcode Otomatis"));
    QToolButton *scan
        = tool(QStringLiteral("produkBarcodeScan"), QStringLiteral("qr_code_scanner"), QStringLiteral("Scan Barcode"));
    barcodeRow->addWidget(info);
    barcodeRow->addWidget(gen);
    barcodeRow->addWidget(scan);
    col->addLayout(barcodeRow);
    connect(info, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] {
        infoDialog(this, QStringLiteral("produkBarcodeInfoDialog"), QStringLiteral("Informasi Barcode/SKU"),
            QStringLiteral("Isi dengan barcode dari produk yang ingin diinput. Jika produk tidak memiliki barcode "
                           "bawaan pabrik, kamu bisa mengisi kolom ini dengan kode random buatan kamu sendiri. Harus "
                           "terdiri dari angka, huruf, atau kombinasi angka dan huruf. Atau, kamu bisa klik ikon "
                           "generate (putar) untuk membuat barcode / SKU otomatis."),
            QStringLiteral("Tutup"));
    }));
    connect(gen, &QToolButton::clicked, this,
        ScreenGuard::slot(this, [this] { m_barcode->setText(produk_form::randomCode()); }));
    connect(scan, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] {
        // The callback gets an empty optional when there is no code, and the text already typed
        // then stays. A code that does arrive replaces the whole field.
        ScannerPage::open(this, [this](const std::optional<QString> &code) {
            if (code)
                m_barcode->setText(*code);
        });
    }));

    col->addWidget(
        fieldLabel(m_form.sewa ? QStringLiteral("Nama Unit / Barang Sewa") : QStringLiteral("Nama Produk"), c));
    m_nama = input(QStringLiteral("produkNama"), c);
    m_nama->setText(m_form.nama);
    col->addWidget(m_nama);

    col->addWidget(fieldLabel(QStringLiteral("Kategori"), c));
    m_kategoriBox = picker(QStringLiteral("produkKategori"), c);
    fill(m_kategoriBox, m_kategori, m_form.kategoriId, QString());
    // A combo box selects its first entry by itself when it is filled. If the form's category is
    // not among the entries, clearing the index keeps the field blank instead of showing a
    // category the product doesn't have.
    if (m_kategoriBox->findData(m_form.kategoriId) < 0)
        m_kategoriBox->setCurrentIndex(-1);
    col->addWidget(m_kategoriBox);

    col->addWidget(fieldLabel(m_form.sewa ? QStringLiteral("Satuan Fisik Unit") : QStringLiteral("Satuan Produk"), c));
    auto *satuanRow = new QHBoxLayout;
    m_satuanBox = picker(QStringLiteral("produkSatuan"), c);
    fill(m_satuanBox, m_satuan, m_form.satuanId, QStringLiteral("PCS"));
    satuanRow->addWidget(m_satuanBox, 1);
    QToolButton *satuanInfo
        = tool(QStringLiteral("produkSatuanInfo"), QStringLiteral("info_outline"), QStringLiteral("Informasi Satuan"));
    satuanRow->addWidget(satuanInfo);
    col->addLayout(satuanRow);
    connect(satuanInfo, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] {
        infoDialog(this, QStringLiteral("produkSatuanInfoDialog"), QStringLiteral("Informasi Satuan"),
            QStringLiteral("Untuk mengganti, menambah, atau mengelola daftar satuan produk, silakan menuju ke menu:"
                           "\n\n👉 Menu > Kategori & Satuan Produk > Daftar Satuan"),
            QStringLiteral("Mengerti"));
    }));
    // Connected after the fill, so filling the list triggers no refresh. The handler may also run
    // before the stock or rental card exists, because refreshStockCard returns while its label is
    // null.
    connect(m_satuanBox, &QComboBox::currentIndexChanged, this, [this] { refreshStockCard(); });

    // Kept in a member because updateDurasiLabels rewrites the text for rental units; other
    // products keep this one.
    m_hargaJualLabel = fieldLabel(QStringLiteral("Harga Jual (Utama)"), c);
    col->addWidget(m_hargaJualLabel);
    m_hargaJual = input(QStringLiteral("produkHargaJual"), c);
    products_ui::attachMoneyInput(m_hargaJual);
    m_hargaJual->setText(m_form.hargaJual);
    col->addWidget(m_hargaJual);

    // Written for every product, shown for rental units.
    m_durasiBox = new QComboBox(c);
    m_durasiBox->setObjectName(QStringLiteral("produkDurasi"));
    m_durasiBox->setMinimumHeight(38);
    for (const QString &u : produk_form::durasiUnits())
        m_durasiBox->addItem(produk_form::durasiLabel(u), u);
    // The lookup goes by item data, the unit itself, and not by the label on show. A unit that is
    // not in the list gives -1, which leaves nothing selected.
    m_durasiBox->setCurrentIndex(m_durasiBox->findData(m_form.satuanDurasi));
    m_denda = input(QStringLiteral("produkDenda"), c);
    products_ui::attachMoneyInput(m_denda);
    m_denda->setText(m_form.denda);
    m_dendaLabel = fieldLabel(QString(), c);
    if (m_form.sewa) {
        col->addWidget(fieldLabel(QStringLiteral("Satuan Durasi Sewa"), c));
        col->addWidget(m_durasiBox);
        col->addWidget(m_dendaLabel);
        col->addWidget(m_denda);
    } else {
        // These three are children of the card but in no layout. Unless hidden, they would be
        // drawn over its top left corner.
        m_durasiBox->hide();
        m_denda->hide();
        m_dendaLabel->hide();
    }
    connect(m_durasiBox, &QComboBox::currentIndexChanged, this, [this] { updateDurasiLabels(); });
    // The index was set before the signal was connected, so the first labels need this direct
    // call. Until then the fine label is empty.
    updateDurasiLabels();
    return c;
}

// Puts the selected unit into the price and fine labels, taking it from the item data and not from
// the visible label. With the data "Hari", the price label would read "Tarif Sewa per Hari (Rp)".
// With nothing selected the unit is an empty string.
void ProdukFormPage::updateDurasiLabels()
{
    if (!m_form.sewa)
        return;
    const QString unit = m_durasiBox->currentData().toString();
    m_hargaJualLabel->setText(QStringLiteral("Tarif Sewa per ") + unit + QStringLiteral(" (Rp)"));
    m_dendaLabel->setText(QStringLiteral("Denda Keterlambatan per ") + unit + QStringLiteral(" (Rp - Opsional)"));
}

// Creates and fills all six inputs whatever the pricing mode, then lays out only the set that the
// mode uses. The other set is hidden with its values intact, so tier values of the unused mode can
// still be read from their fields.
QWidget *ProdukFormPage::buildTierCard()
{
    QFrame *c = card(QStringLiteral("produkCardTier"), this);
    auto *col = new QVBoxLayout(c);
    col->setContentsMargins(16, 8, 16, 8);
    // A single "&" in button text marks a shortcut key, so it is doubled to show one.
    auto *head = new QPushButton(Icons::icon(QStringLiteral("expand_more"), QColor(0x42, 0x42, 0x42)),
        QStringLiteral("Harga Bertingkat && Grosir"), c);
    head->setObjectName(QStringLiteral("produkTierToggle"));
    head->setFlat(true);
    head->setCursor(Qt::PointingHandCursor);
    head->setStyleSheet(QStringLiteral("QPushButton{text-align:left;font-weight:bold;border:none;padding:6px 0;}"));
    col->addWidget(head);
    auto *body = new QWidget(c);
    body->setObjectName(QStringLiteral("produkTierBody"));
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 8);
    m_harga2 = input(QStringLiteral("produkHarga2"), body);
    m_harga3 = input(QStringLiteral("produkHarga3"), body);
    m_minQty1 = input(QStringLiteral("produkMinQty1"), body);
    m_hargaQty1 = input(QStringLiteral("produkHargaQty1"), body);
    m_minQty2 = input(QStringLiteral("produkMinQty2"), body);
    m_hargaQty2 = input(QStringLiteral("produkHargaQty2"), body);
    // Only the prices get the "Rp " prefix and digit grouping; the two minimum quantities stay
    // plain inputs.
    for (QLineEdit *e : { m_harga2, m_harga3, m_hargaQty1, m_hargaQty2 })
        products_ui::attachMoneyInput(e);
    m_harga2->setText(m_form.hargaJual2);
    m_harga3->setText(m_form.hargaJual3);
    m_minQty1->setText(m_form.minimalQty1);
    m_hargaQty1->setText(m_form.hargaQty1);
    m_minQty2->setText(m_form.minimalQty2);
    m_hargaQty2->setText(m_form.hargaQty2);
    // Only the exact value "pelanggan" selects the customer price levels. Any other value, an
    // empty one included, falls through to the quantity prices.
    if (m_params.hargaTingkatMode == QLatin1String("pelanggan")) {
        grid->addWidget(fieldLabel(QStringLiteral("Harga Level 2 (Reseller)"), body), 0, 0);
        grid->addWidget(m_harga2, 1, 0);
        grid->addWidget(fieldLabel(QStringLiteral("Harga Level 3 (VIP)"), body), 2, 0);
        grid->addWidget(m_harga3, 3, 0);
        for (QLineEdit *e : { m_minQty1, m_hargaQty1, m_minQty2, m_hargaQty2 })
            e->hide();
    } else {
        grid->addWidget(fieldLabel(QStringLiteral("Min Qty 1"), body), 0, 0);
        grid->addWidget(fieldLabel(QStringLiteral("Harga Qty 1"), body), 0, 1);
        grid->addWidget(m_minQty1, 1, 0);
        grid->addWidget(m_hargaQty1, 1, 1);
        grid->addWidget(fieldLabel(QStringLiteral("Min Qty 2"), body), 2, 0);
        grid->addWidget(fieldLabel(QStringLiteral("Harga Qty 2"), body), 2, 1);
        grid->addWidget(m_minQty2, 3, 0);
        grid->addWidget(m_hargaQty2, 3, 1);
        m_harga2->hide();
        m_harga3->hide();
    }
    // The section starts closed even when the product already has tier prices.
    body->setVisible(false);
    col->addWidget(body);
    // The icon is chosen after the switch, so it reflects the new state. isVisible() also depends
    // on the parents, but while the card itself is on screen it tells whether the body is open.
    connect(head, &QPushButton::clicked, body, [body, head] {
        body->setVisible(!body->isVisible());
        head->setIcon(Icons::icon(body->isVisible() ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
            QColor(0x42, 0x42, 0x42)));
    });
    return c;
}

// Order matters here: m_useStock is created before m_stockDetails, and the consignment box and
// supplier label before m_pemasokBox. refreshStockCard tests only m_stockDetails and m_pemasokBox
// for null and then uses the others unchecked. The checkboxes get their values before their
// signals are connected, so no handler runs on a half-built card.
QWidget *ProdukFormPage::buildStockCard()
{
    QFrame *c = card(QStringLiteral("produkCardStok"), this);
    auto *col = new QVBoxLayout(c);
    col->setContentsMargins(16, 8, 16, 8);
    auto *head = new QPushButton(Icons::icon(QStringLiteral("expand_more"), QColor(0x42, 0x42, 0x42)),
        QStringLiteral("Manajemen Stok && Titipan"), c);
    head->setObjectName(QStringLiteral("produkStokToggle"));
    head->setFlat(true);
    head->setCursor(Qt::PointingHandCursor);
    head->setStyleSheet(QStringLiteral("QPushButton{text-align:left;font-weight:bold;border:none;padding:6px 0;}"));
    col->addWidget(head);
    m_stockBody = new QWidget(c);
    m_stockBody->setObjectName(QStringLiteral("produkStokBody"));
    auto *body = new QVBoxLayout(m_stockBody);
    body->setContentsMargins(0, 0, 0, 8);
    m_useStock = toggle(QStringLiteral("produkUseStock"), QStringLiteral("Gunakan Sistem Stok"),
        QStringLiteral("Aktifkan untuk melacak stok masuk/keluar"), body, m_stockBody);
    m_useStock->setChecked(m_form.useStock);

    m_stockDetails = new QWidget(m_stockBody);
    m_stockDetails->setObjectName(QStringLiteral("produkStokDetails"));
    auto *details = new QVBoxLayout(m_stockDetails);
    details->setContentsMargins(0, 4, 0, 4);
    details->addWidget(fieldLabel(QStringLiteral("Harga Modal (Rata-rata)"), m_stockDetails));
    m_modal = input(QStringLiteral("produkHargaModal"), m_stockDetails);
    m_modal->setText(m_form.hargaModal);
    // For an existing product the average cost is display only. The field is locked and greyed and
    // gets a plain prefix label of its own, so the currency formatter is never attached to it. A
    // new product gets the normal money input.
    if (m_params.produkEdit) {
        m_modal->setReadOnly(true);
        m_modal->setStyleSheet(QStringLiteral("QLineEdit{background:#eeeeee;color:#757575;}"));
        auto *prefix = new QLabel(QStringLiteral("Rp "), m_modal);
        prefix->setObjectName(QStringLiteral("produkHargaModalPrefix"));
        prefix->setStyleSheet(QStringLiteral("color:#757575;background:transparent;"));
        m_modal->setTextMargins(prefix->sizeHint().width() + 4, 0, 0, 0);
        prefix->move(8, 10);
    } else {
        products_ui::attachMoneyInput(m_modal);
    }
    details->addWidget(m_modal);
    m_batasStok = input(QStringLiteral("produkBatasStok"), m_stockDetails);
    m_batasStok->setText(m_form.batasStok);
    // The limit per product is shown only when stock alerts are on and set to work per product.
    // Otherwise the field is hidden but still holds the form's value.
    if (m_params.stokAlertEnabled && m_params.stokAlertMode == QLatin1String("per_produk")) {
        details->addWidget(fieldLabel(QStringLiteral("Batas Minimal Stok"), m_stockDetails));
        details->addWidget(m_batasStok);
    } else {
        m_batasStok->hide();
    }
    m_stokSaatIni = new QLabel(m_stockDetails);
    m_stokSaatIni->setObjectName(QStringLiteral("produkStokSaatIni"));
    m_stokSaatIni->setStyleSheet(QStringLiteral("QLabel{background:#e3f2fd;border-radius:8px;padding:8px;}"));
    details->addWidget(m_stokSaatIni);
    m_stokSaatIni->setVisible(m_params.produkEdit.has_value());
    m_serial = new QCheckBox(m_stockDetails);
    m_serial->setChecked(m_form.useSerial);
    // m_serial exists with or without the feature. With it, the plain checkbox gives way to the
    // one made by toggle(); deleting it at once is fine, as it is in no layout and has no
    // connections. Without it, the plain box stays hidden and carries the stored flag.
    if (m_params.fiturImei) {
        delete m_serial;
        m_serial = toggle(QStringLiteral("produkSerial"), QStringLiteral("Produk Wajib IMEI / SN?"),
            QStringLiteral("Harus input IMEI setiap tambah stok & jual"), details, m_stockDetails);
        // The replacement is a new object, so the state set on the deleted box has to be set
        // again.
        m_serial->setChecked(m_form.useSerial);
    } else {
        m_serial->setObjectName(QStringLiteral("produkSerial"));
        m_serial->hide();
    }
    body->addWidget(m_stockDetails);

    m_konsinyasi = toggle(QStringLiteral("produkKonsinyasi"), QStringLiteral("Barang Titipan (Konsinyasi)?"),
        QStringLiteral("Laba ditahan sampai disetor ke supplier"), body, m_stockBody);
    m_konsinyasi->setChecked(m_form.konsinyasi);
    m_pemasokLabel = fieldLabel(QStringLiteral("Pilih Pemasok (Supplier)"), m_stockBody);
    body->addWidget(m_pemasokLabel);
    m_pemasokBox = picker(QStringLiteral("produkPemasok"), m_stockBody);
    fill(m_pemasokBox, m_pemasok, m_form.pemasokId, QString());
    body->addWidget(m_pemasokBox);
    col->addWidget(m_stockBody);

    // The card opens unfolded when stock or consignment is already in use, and folded otherwise.
    m_stockBody->setVisible(m_form.useStock || m_form.konsinyasi);
    connect(head, &QPushButton::clicked, this, [this] { m_stockBody->setVisible(!m_stockBody->isVisible()); });
    connect(m_useStock, &QCheckBox::toggled, this, [this] { refreshStockCard(); });
    connect(m_konsinyasi, &QCheckBox::toggled, this, [this](bool on) {
        // Consignment goods are always stocked; switching it off leaves stock as it is.
        if (on)
            m_useStock->setChecked(true);
        // Needed even though checking m_useStock refreshes as well: if stock was already on,
        // setChecked changes nothing and emits no signal, and the supplier picker would not
        // appear. If stock was off, the refresh simply runs twice, with the same result.
        refreshStockCard();
    });
    // Shows or hides the stock details and the supplier picker for the values loaded above, which
    // were set before any handler was connected.
    refreshStockCard();
    return c;
}

// The rental counterpart of buildStockCard. It assigns m_stokSaatIni, m_modal and m_serial too, so
// a form should build only one of the two; a second would take over these pointers and leave the
// first card's widgets unread. The stock checkbox and supplier picker are not created here, and
// refreshStockCard returns before reaching them for rental units.
QWidget *ProdukFormPage::buildRentalCard()
{
    QFrame *c = card(QStringLiteral("produkCardSewa"), this);
    auto *col = new QVBoxLayout(c);
    col->setContentsMargins(16, 14, 16, 16);
    col->addWidget(cardTitle(QStringLiteral("Ketersediaan Unit & Biaya Perawatan"), c));
    col->addWidget(fieldLabel(QStringLiteral("Jumlah Unit Sewa Tersedia (Stok Sirkulasi)"), c));
    m_jumlahUnit = input(QStringLiteral("produkJumlahUnit"), c);
    m_jumlahUnit->setText(m_form.jumlahUnit);
    col->addWidget(m_jumlahUnit);
    m_stokSaatIni = new QLabel(c);
    m_stokSaatIni->setObjectName(QStringLiteral("produkStokSaatIni"));
    m_stokSaatIni->setStyleSheet(QStringLiteral("QLabel{background:#ede7f6;border-radius:8px;padding:8px;}"));
    m_stokSaatIni->setVisible(m_params.produkEdit.has_value());
    col->addWidget(m_stokSaatIni);
    col->addWidget(fieldLabel(QStringLiteral("Biaya Perawatan / Beban per Sewa (Rp - Opsional)"), c));
    // Here the cost field holds the upkeep per rental and stays editable for an existing product
    // as well, unlike the average cost on the stock card.
    m_modal = input(QStringLiteral("produkHargaModal"), c);
    products_ui::attachMoneyInput(m_modal);
    m_modal->setText(m_form.hargaModal);
    col->addWidget(m_modal);
    m_serial = new QCheckBox(c);
    m_serial->setChecked(m_form.useSerial);
    if (m_params.fiturImei) {
        delete m_serial;
        m_serial = toggle(QStringLiteral("produkSerial"), QStringLiteral("Lacak Nomor Seri / Barcode Tiap Unit?"),
            QStringLiteral("Wajib pilih nomor seri saat unit disewakan"), col, c);
        m_serial->setChecked(m_form.useSerial);
    } else {
        m_serial->setObjectName(QStringLiteral("produkSerial"));
        m_serial->hide();
    }
    refreshStockCard();
    return c;
}

// Finds the name of the unit in use by looking up its id in m_satuan. The picker decides the id
// once it is built; before that, the id stored in the form does. The fallback is returned both
// when no row has the id and when the row found has an empty name.
QString ProdukFormPage::satuanName(const QString &fallback) const
{
    const qint64 id = m_satuanBox ? selectedId(m_satuanBox, m_form.satuanId) : m_form.satuanId;
    for (const Row &r : m_satuan) {
        if (idOf(r) == id) {
            const QString n = namaOf(r);
            return n.isEmpty() ? fallback : n;
        }
    }
    return fallback;
}

// Rewrites the stock text and then sets the visibility of the parts that depend on the checkboxes.
// It can be called at any time and as often as needed, since it only reads widgets and parameters
// and stores nothing in the form. The quantity comes from the product being edited, so a new
// product gives an invalid value.
void ProdukFormPage::refreshStockCard()
{
    if (!m_stokSaatIni)
        return;
    const QVariant stock
        = m_params.produkEdit ? m_params.produkEdit->value(QStringLiteral("current_stock")) : QVariant();
    if (m_form.sewa) {
        m_stokSaatIni->setText(QStringLiteral("Stok Siap Disewa Saat Ini: ") + produk_form::formatCleanQty(stock) + u' '
            + satuanName(QStringLiteral("Unit")));
        return;
    }
    // The stored value as it comes: a real 12 reads "12.0".
    QString shown = QStringLiteral("0");
    if (stock.typeId() == QMetaType::Double) {
        const double v = stock.toDouble();
        // A whole number gets one decimal and no exponent. Others get at most 15 significant
        // digits, which hides binary rounding: 2.5 stays "2.5", and 0.1 + 0.2 reads "0.3". An
        // integer 12 takes the next branch and reads "12"; a missing value keeps "0".
        shown = v == std::floor(v) ? QString::number(v, 'f', 1) : QString::number(v, 'g', 15);
    } else if (!stock.isNull()) {
        shown = stock.toString();
    }
    m_stokSaatIni->setText(QStringLiteral("Stok Saat Ini: ") + shown + u' ' + satuanName(QStringLiteral("PCS")));
    if (m_stockDetails)
        m_stockDetails->setVisible(m_useStock->isChecked());
    if (m_pemasokBox) {
        // An empty supplier list hides the picker and its label even for consignment goods. Hiding
        // does not clear the selection.
        const bool show = m_konsinyasi->isChecked() && m_pemasokBox->count() > 0;
        m_pemasokBox->setVisible(show);
        m_pemasokLabel->setVisible(show);
    }
}

QWidget *ProdukFormPage::buildPhotoCard()
{
    QFrame *c = card(QStringLiteral("produkCardFoto"), this);
    auto *col = new QVBoxLayout(c);
    col->setContentsMargins(16, 14, 16, 16);
    col->addWidget(cardTitle(QStringLiteral("Foto Produk"), c));
    m_foto = new QPushButton(c);
    m_foto->setObjectName(QStringLiteral("produkFoto"));
    m_foto->setFixedHeight(160);
    m_foto->setCursor(Qt::PointingHandCursor);
    m_foto->setStyleSheet(QStringLiteral("QPushButton{background:#f5f5f5;border:1px dashed #bdbdbd;border-radius:10px;"
                                         "color:#757575;}"));
    col->addWidget(m_foto);
    connect(m_foto, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { pilihFoto(); }));
    // Has to come after m_foto is created, because refreshPhoto draws straight onto that button.
    refreshPhoto();
    return c;
}

void ProdukFormPage::refreshPhoto()
{
    // A path whose file is gone or can't be read gives a null pixmap and so the same placeholder
    // as no photo. The path itself stays in the form.
    const QPixmap pix = m_form.fotoPath ? QPixmap(*m_form.fotoPath) : QPixmap();
    if (pix.isNull()) {
        m_foto->setIcon(Icons::icon(QStringLiteral("add_a_photo"), QColor(0x9e, 0x9e, 0x9e), 36));
        m_foto->setIconSize(QSize(36, 36));
        m_foto->setText(QStringLiteral("Tap untuk upload foto"));
        return;
    }
    // The lower bound of 200 covers a button that has not been laid out yet and reports a small
    // width.
    const QSize box(qMax(200, m_foto->width() - 8), 150);
    const QPixmap scaled = pix.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    m_foto->setText(QString());
    // Expanding fills the box and lets one side overflow; the copy then cuts out the centre. For a
    // button 408 wide the box is 400 x 150: an 800 x 600 photo scales to 400 x 300, and 75 rows
    // are cut off at the top and at the bottom.
    m_foto->setIcon(QIcon(scaled.copy(
        (scaled.width() - box.width()) / 2, (scaled.height() - box.height()) / 2, box.width(), box.height())));
    m_foto->setIconSize(box);
}

// Asks the file selector for one image and takes it over in the reply, which may come after this
// method has returned. The form then points to a copy in the photo folder, not to the file the
// user picked. Where no file selector is available, a tap does nothing.
void ProdukFormPage::pilihFoto()
{
    auto *selector = PlatformPlugins::get<FileSelectorPlugin>();
    if (!selector)
        return;
    // The page may be closed while the chooser is open. The guarded pointer turns null then, and
    // the reply is dropped.
    QPointer<ProdukFormPage> self(this);
    selector->chooseFiles({ QStringLiteral("Pilih Foto Produk"),
                              { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png") }, false },
        [self](const PluginReply &reply) {
            if (!self || !reply.ok() || reply.value().isEmpty())
                return;
            ScreenGuard::run(self, [&] {
                const QString copy
                    = produk_form::copyPhoto(reply.value(), photoFolder(), QDateTime::currentMSecsSinceEpoch());
                // A failed copy leaves the form's photo and m_replacedPhoto as they were.
                if (copy.isEmpty()) {
                    AwesomeHelper::error(self, QStringLiteral("Gagal menyalin foto."));
                    return;
                }
                // The photo the form opened with is only noted here, and its file stays on disk.
                // Opened with A, picking B sets m_replacedPhoto to A; picking C then deletes the
                // file of B and leaves A alone. This must run before fotoPath is overwritten, as
                // the old path is needed.
                if (self->m_form.fotoPath && !self->m_replacedPhoto)
                    self->m_replacedPhoto = self->m_form.fotoPath;
                else if (self->m_form.fotoPath)
                    QFile::remove(*self->m_form.fotoPath); // an unsaved pick replaced again
                self->m_form.fotoPath = copy;
                self->refreshPhoto();
            });
        });
}
