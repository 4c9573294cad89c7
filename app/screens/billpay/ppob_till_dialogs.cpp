/*
 * Carries a digital purchase through the till in separate windows. PpobProductDialog collects the
 * target and selling price, insists on a meter check where the product needs one, and emits a
 * finished cart line. PpobWaitDialog follows an order already placed, known by its trId, with a
 * status poller, and closes with an outcome map. PpobTillDialogs opens the waiting and failure
 * windows over the sales screen and turns their closing into callbacks. When that screen is not
 * visible it opens nothing and calls back at once, so the sale's flow can go on.
 */
#include "ppob_till_dialogs.h"

#include "billpay/ppob_api_service.h"
#include "billpay/ppob_status_poller.h"
#include "formats/typed_number.h"
#include "widgets/awesome_helper.h"
#include "widgets/circular_progress.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/number_fields.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// The same three values as the badges of the history page, where they stand for success, pending
// and failure. Change them together to keep both screens alike.
const QColor kTillGreen(0x2e, 0x7d, 0x32);
const QColor kTillOrange(0xef, 0x6c, 0x00);
const QColor kTillRed(0xc6, 0x28, 0x28);

// The radius of 30 is half the fixed side of 60, which makes the square a circle; the two must
// change together. The fill is the icon's colour at alpha 30 of 255.
QLabel *circleIcon(const QString &icon, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setFixedSize(60, 60);
    l->setAlignment(Qt::AlignCenter);
    l->setPixmap(Icons::pixmap(icon, color, 32));
    l->setStyleSheet(QStringLiteral("background:%1;border-radius:30px;")
                         .arg(QColor(color.red(), color.green(), color.blue(), 30).name(QColor::HexArgb)));
    return l;
}

// A missing key reads as an empty string, so callers need test only for emptiness.
QString textOf(const QVariantMap &m, const char *key)
{
    return m.value(QString::fromLatin1(key)).toString();
}

// One labelled row of the detail boxes.
void detailRow(QVBoxLayout *box, const QString &label, const QString &value, bool bold = false)
{
    // The labels take the widget that owns the layout as their parent, so the box must be
    // installed on its widget before rows are added.
    auto *row = new QHBoxLayout;
    auto *l = new QLabel(label, box->parentWidget());
    l->setFixedWidth(96);
    l->setStyleSheet(QStringLiteral("color:#757575;font-size:12pt;"));
    auto *v = new QLabel(value, box->parentWidget());
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setWordWrap(true);
    v->setStyleSheet(QStringLiteral("color:#212121;font-size:12.5pt;font-weight:%1;").arg(bold ? 700 : 600));
    row->addWidget(l);
    row->addWidget(v, 1);
    box->addLayout(row);
}

// A filled button marks the main choice and an outlined one the lesser choice. Both take their
// look from one colour.
QPushButton *button(const QString &text, const QString &name, const QColor &color, QWidget *parent, bool filled = true)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(40);
    b->setStyleSheet(filled ? QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;"
                                             "font-weight:600;padding:0 16px;}")
                                  .arg(color.name())
                            : QStringLiteral("QPushButton{background:transparent;color:%1;border:1px solid %1;"
                                             "border-radius:8px;font-weight:600;padding:0 16px;}")
                                  .arg(color.name()));
    return b;
}

// The selling price by the rupiah rule: "12.500" and "12500" are 12500,
// "12.500,5" is 12500 (the fraction is dropped), "12500.0" is refused.
TypedNumber::Reading readPrice(const QString &text)
{
    return TypedNumber::rupiah(text);
}

} // namespace

// ---------------------------------------------------------------------------

QString PpobProductDialog::priceKey(const QVariant &voId)
{
    // One setting for each product id: vo_id 15 gives "ppob_harga_jual_15". The constructor reads
    // this key and confirm() writes it, so a changed prefix would lose the prices already
    // remembered.
    return QStringLiteral("ppob_harga_jual_") + voId.toString();
}

// Writes a price in a form readPrice() accepts. 12500.0 becomes "12500", since "12500.0" would be
// refused. 12500.5 is first "12500.50", then "12500.5" without the closing zero, and last
// "12500,5".
QString PpobProductDialog::priceText(double price)
{
    const qint64 whole = qint64(price);
    if (double(whole) == price)
        return QString::number(whole);
    // The field reads "." as grouping, so the fraction keeps the Indonesian ",".
    return QString::number(price, 'f', 2)
        .remove(QRegularExpression(QStringLiteral("0+$")))
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

// Settles from the product what kind of target is asked for and whether it must be checked, then
// builds the form to suit. The product is kept as a copy, which confirm() later extends into the
// cart line.
PpobProductDialog::PpobProductDialog(const QVariantMap &product, billpay::PpobApiService *api, QWidget *parent)
    : QDialog(parent)
    , m_product(product)
    , m_api(api)
{
    setObjectName(QStringLiteral("ppobProductDialog"));
    setWindowTitle(QStringLiteral("Pembelian PPOB"));
    setModal(true);
    setMinimumWidth(380);
    setStyleSheet(QStringLiteral("QDialog{background:white;} QLineEdit{border:1px solid #bdbdbd;border-radius:6px;"
                                 "padding:6px;min-height:24px;} QLabel{color:#212121;}"));

    const QString op = textOf(product, "op_produk").toLower();
    const QString opId = textOf(product, "op_id").toLower();
    const QString name = textOf(product, "nama");
    // A product counts as a PLN token if either id says "token_pln", if op_produk holds both "pln"
    // and "token" in any order, or if the name contains "token pln". An op_produk of plain "pln"
    // is not enough by itself, so such a product gets the phone-style field.
    m_pln = op == QLatin1String("token_pln") || opId == QLatin1String("token_pln")
        || (op.contains(QLatin1String("pln")) && op.contains(QLatin1String("token")))
        || name.toLower().contains(QLatin1String("token pln"));
    // The presence of op_cek decides, not its content: an empty op_cek still hides cek_vo_id. The
    // comparison is made on text, so the number 1 and the string "1" both ask for the check.
    const QVariant cek = product.contains(QStringLiteral("op_cek")) ? product.value(QStringLiteral("op_cek"))
                                                                    : product.value(QStringLiteral("cek_vo_id"));
    m_lookupRequired = cek.toString() == QLatin1String("1");

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->addWidget(circleIcon(QStringLiteral("receipt_long"), LiveTheme::primary(), this));
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Pembelian PPOB"), this);
    title->setObjectName(QStringLiteral("ppobProductTitle"));
    title->setStyleSheet(QStringLiteral("font-size:15pt;font-weight:700;"));
    auto *productName = new QLabel(name.isEmpty() ? QStringLiteral("Produk Digital") : name, this);
    productName->setObjectName(QStringLiteral("ppobProductName"));
    productName->setWordWrap(true);
    productName->setStyleSheet(QStringLiteral("color:#616161;"));
    titles->addWidget(title);
    titles->addWidget(productName);
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto *targetLabel
        = new QLabel(m_pln ? QStringLiteral("ID Pelanggan / Meter PLN") : QStringLiteral("Nomor Tujuan"), this);
    targetLabel->setObjectName(QStringLiteral("ppobTargetLabel"));
    column->addWidget(targetLabel);
    auto *targetRow = new QHBoxLayout;
    m_target = new QLineEdit(this);
    m_target->setObjectName(QStringLiteral("ppobTarget"));
    m_target->setPlaceholderText(m_pln ? QStringLiteral("Misal: 561234567890") : QStringLiteral("Misal: 08123456789"));
    m_target->addAction(Icons::icon(m_pln ? QStringLiteral("bolt") : QStringLiteral("phone"), QColor(0x75, 0x75, 0x75)),
        QLineEdit::LeadingPosition);
    // A meter or customer number is digits only, so other characters are kept out while typing.
    // Other targets are left free.
    if (m_pln)
        NumberFields::digitsOnly(m_target);
    targetRow->addWidget(m_target, 1);
    // The search button and its spinner are created in this case alone. lookUp() uses both without
    // a test, so it may be called only when both flags are set; the click here and the Enter key
    // keep to that.
    if (m_pln && m_lookupRequired) {
        m_search = new QToolButton(this);
        m_search->setObjectName(QStringLiteral("ppobCekId"));
        m_search->setToolTip(QStringLiteral("Cek ID Pelanggan"));
        m_search->setIcon(Icons::icon(QStringLiteral("search"), LiveTheme::primary()));
        m_search->setIconSize(QSize(24, 24));
        m_search->setAutoRaise(true);
        m_spinner = new CircularProgress(this);
        m_spinner->setObjectName(QStringLiteral("ppobCekBusy"));
        m_spinner->setFixedSize(24, 24);
        m_spinner->hide();
        targetRow->addWidget(m_search);
        targetRow->addWidget(m_spinner);
        connect(m_search, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { lookUp(); }));
    }
    column->addLayout(targetRow);
    // textEdited fires for the user's typing, not for setText(). The first change after a finished
    // check drops its result, so a name found for one meter is not carried over to another number,
    // and confirm() asks for a new check.
    connect(m_target, &QLineEdit::textEdited, this, [this] {
        if (m_pln && (!m_name.isEmpty() || !m_details.isEmpty()))
            forgetLookup();
    });

    m_lookupBox = new QLabel(this);
    m_lookupBox->setObjectName(QStringLiteral("ppobLookupBox"));
    m_lookupBox->setWordWrap(true);
    m_lookupBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lookupBox->setStyleSheet(
        QStringLiteral("background:#e8f5e9;border:1px solid #66bb6a;border-radius:6px;padding:8px;color:#1b5e20;"));
    m_lookupBox->hide();
    column->addWidget(m_lookupBox);

    column->addWidget(new QLabel(QStringLiteral("Harga Modal (Info)"), this));
    auto *modal = new QLineEdit(priceText(product.value(QStringLiteral("harga_modal")).toDouble()), this);
    modal->setObjectName(QStringLiteral("ppobHargaModal"));
    modal->setReadOnly(true);
    modal->setStyleSheet(QStringLiteral("background:#f5f5f5;"));
    column->addWidget(modal);

    column->addWidget(new QLabel(QStringLiteral("Harga Jual"), this));
    // The price last used for this product comes before the catalogue's: with 13000 remembered and
    // harga_jual at 12500 the field opens with 13000. With no setting, or one that is no number,
    // the conversion fails and harga_jual is used.
    const QVariant remembered = QSettings().value(priceKey(product.value(QStringLiteral("vo_id"))));
    bool ok = false;
    const double rememberedPrice = remembered.toDouble(&ok);
    m_price
        = new QLineEdit(priceText(ok ? rememberedPrice : product.value(QStringLiteral("harga_jual")).toDouble()), this);
    m_price->setObjectName(QStringLiteral("ppobHargaJual"));
    column->addWidget(m_price);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QToolButton(this);
    cancel->setObjectName(QStringLiteral("ppobProductCancel"));
    cancel->setToolTip(QStringLiteral("Batal"));
    cancel->setIcon(Icons::icon(QStringLiteral("close"), Qt::white));
    cancel->setIconSize(QSize(26, 26));
    cancel->setFixedSize(48, 48);
    cancel->setStyleSheet(QStringLiteral("background:%1;border-radius:24px;").arg(kTillRed.name()));
    auto *ok2 = new QToolButton(this);
    ok2->setObjectName(QStringLiteral("ppobProductConfirm"));
    ok2->setToolTip(QStringLiteral("Tambahkan"));
    ok2->setIcon(Icons::icon(QStringLiteral("check"), Qt::white));
    ok2->setIconSize(QSize(26, 26));
    ok2->setFixedSize(48, 48);
    ok2->setStyleSheet(QStringLiteral("background:%1;border-radius:24px;").arg(kTillGreen.name()));
    buttons->addWidget(cancel);
    buttons->addSpacing(12);
    buttons->addWidget(ok2);
    column->addLayout(buttons);
    connect(cancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(ok2, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { confirm(); }));
}

// Overrides two QDialog habits, closing on Escape and pressing a default button on Enter. Other
// keys keep their usual handling.
void PpobProductDialog::keyPressEvent(QKeyEvent *event)
{
    // Only the cross closes it, so a typed target is not lost by a stray key.
    if (event->key() == Qt::Key_Escape)
        return;
    // Enter runs the step the dialog waits for: the meter check while it is
    // still needed, else adding the line.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ScreenGuard::run(this, [this] {
            // The same condition blocks confirm(), so for a token that needs checking the first
            // Enter looks the meter up and the next one adds the line. An Enter during a running
            // check ends in lookUp(), which ignores it.
            if (m_pln && m_lookupRequired && m_name.isEmpty())
                lookUp();
            else
                confirm();
        });
        return;
    }
    QDialog::keyPressEvent(event);
}

// Name and details belong to one answer and are cleared together. The empty name both hides the
// box and makes confirm() demand a new check where one is required.
void PpobProductDialog::forgetLookup()
{
    m_name.clear();
    m_details.clear();
    showLookup();
}

// The name alone decides whether the box is shown. The other lines appear only when the answer
// filled them, so a short answer leaves no empty labels.
void PpobProductDialog::showLookup()
{
    if (m_name.isEmpty()) {
        m_lookupBox->hide();
        return;
    }
    QStringList lines { QStringLiteral("Nama: ") + m_name };
    auto add = [&](const char *key, const QString &label) {
        const QString v = textOf(m_details, key).trimmed();
        if (!v.isEmpty())
            lines << label + v;
    };
    add("no_meter", QStringLiteral("No. Meter / ID: "));
    add("daya_va", QStringLiteral("Daya Meteran: "));
    add("segment_power", QStringLiteral("Tarif / Segmen: "));
    const QVariant extra = m_details.value(QStringLiteral("extra"));
    // Extra fields are listed under the service's own keys, in key order because QVariantMap is
    // sorted. Anything but a map here is passed over.
    if (extra.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = extra.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            lines << it.key() + QStringLiteral(": ") + it.value().toString();
    }
    m_lookupBox->setText(lines.join(QLatin1Char('\n')));
    m_lookupBox->show();
}

// Asks the service who owns the typed meter number. The result lands in m_name and m_details,
// where showLookup() displays it and confirm() finds proof of the check.
void PpobProductDialog::lookUp()
{
    const QString target = m_target->text().trimmed();
    if (target.isEmpty()) {
        AwesomeHelper::warning(this, QStringLiteral("ID Pelanggan tidak boleh kosong"));
        return;
    }
    // One check at a time: the flag also stops the Enter key, which hiding the search button would
    // not.
    if (!m_api || m_lookingUp)
        return;
    m_lookingUp = true;
    m_search->hide();
    m_spinner->show();
    m_api->cekIdPln(textOf(m_product, "vo_id"), target, this, [this](const QVariantMap &result) {
        m_lookingUp = false;
        m_spinner->hide();
        m_search->show();
        if (billpay::PpobApiService::isSuccess(result)) {
            const QVariant data = result.value(QStringLiteral("data"));
            // A successful answer need not carry an object. Without one the details stay empty and
            // the name falls back to "Ditemukan" below.
            m_details = data.typeId() == QMetaType::QVariantMap ? data.toMap() : QVariantMap {};
            m_name
                = m_details.contains(QStringLiteral("nama")) ? textOf(m_details, "nama") : QStringLiteral("Ditemukan");
            // A name that is present but empty needs the same fallback as a missing one. An empty
            // m_name means "not checked", so without it confirm() would go on refusing a meter the
            // service had accepted.
            if (m_name.isEmpty())
                m_name = QStringLiteral("Ditemukan");
            showLookup();
            AwesomeHelper::success(this, QStringLiteral("Nama: ") + m_name);
            return;
        }
        // A failed check also drops an earlier good result, so the line cannot be added on the
        // strength of the old name.
        forgetLookup();
        AwesomeHelper::error(this, result.value(QStringLiteral("message")).toString());
    });
}

// Checks the target, then the meter check, then the price, and saves or emits nothing until all
// three pass. Each refusal leaves the dialog open with the typed text in place.
void PpobProductDialog::confirm()
{
    const QString target = m_target->text().trimmed();
    if (target.isEmpty()) {
        AwesomeHelper::warning(this, QStringLiteral("Nomor Tujuan wajib diisi!"));
        return;
    }
    if (m_pln && m_lookupRequired && m_name.isEmpty()) {
        AwesomeHelper::warning(this, QStringLiteral("Harap Cek ID Pelanggan PLN terlebih dahulu (klik icon cari)"));
        return;
    }
    // An empty field keeps the product's price; a price that does not read
    // is refused rather than replaced.
    const TypedNumber::Reading typedPrice = readPrice(m_price->text());
    if (!typedPrice.ok()) {
        AwesomeHelper::warning(this, QStringLiteral("Harga Jual: ") + typedPrice.error);
        return;
    }
    const bool productPrice = m_price->text().trimmed().isEmpty();
    // The empty case is settled first, so the typed value is read only when there is text behind
    // it.
    const double price = productPrice ? m_product.value(QStringLiteral("harga_jual")).toDouble() : *typedPrice.value;
    // The price used is remembered whichever way it was found. Leaving the field empty therefore
    // also replaces an earlier remembered price with the product's own.
    QSettings().setValue(priceKey(m_product.value(QStringLiteral("vo_id"))), price);

    // The line starts as a copy of the whole product, so the product's other fields travel with
    // it. harga and harga_jual are overwritten with the same figure. The serial starts empty, and
    // the PLN name stays empty for products that were not checked.
    QVariantMap line = m_product;
    line.insert(QStringLiteral("harga_jual"), price);
    line.insert(QStringLiteral("harga"), price);
    line.insert(QStringLiteral("nomor_tujuan"), target);
    line.insert(QStringLiteral("nama_pelanggan_pln"), m_name);
    line.insert(QStringLiteral("sn_token"), QString());
    // The key of this line's one order, kept with the line wherever it goes.
    line.insert(QStringLiteral("ppob_line_key"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    emit lineReady(line);
    // The message goes to the parent because this dialog is closed by then. The parent is read
    // before accept(), so nothing of the dialog is needed afterwards.
    QWidget *host = parentWidget();
    accept();
    if (host)
        AwesomeHelper::success(host, QStringLiteral("Produk ditambahkan ke keranjang"));
}

// ---------------------------------------------------------------------------

PpobWaitDialog::PpobWaitDialog(billpay::PpobApiService *api, const QString &customer, const QString &product,
    qint64 trId, const QString &target, QWidget *parent)
    : QDialog(parent)
    , m_poller(new billpay::PpobStatusPoller(api, trId, this))
{
    // The poller is a child of this dialog and goes with it. It is set going at the end of the
    // constructor, once the widgets its signals write to exist and the signals are connected.
    setObjectName(QStringLiteral("ppobWaitDialog"));
    setWindowTitle(QStringLiteral("Transaksi PPOB"));
    setModal(true);
    setMaximumWidth(400);
    setMinimumWidth(360);
    setStyleSheet(QStringLiteral("QDialog{background:white;} QLabel{color:#212121;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(10);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("ppobWaitIcon"));
    m_icon->setFixedSize(60, 60);
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("ppobWaitTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-size:14pt;font-weight:700;"));
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(QStringLiteral("ppobWaitSubtitle"));
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    m_subtitle->setStyleSheet(QStringLiteral("color:#616161;"));
    column->addWidget(m_title);
    column->addWidget(m_subtitle);

    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("ppobWaitDetails"));
    // Lets the style sheet paint the background of a plain QWidget; the id selector keeps that
    // background from being set on the labels inside.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#ppobWaitDetails{background:#f5f5f5;border-radius:8px;}"));
    auto *rows = new QVBoxLayout(box);
    detailRow(rows, QStringLiteral("Produk"), product, true);
    detailRow(rows, QStringLiteral("Tujuan / ID"), target);
    if (!customer.trimmed().isEmpty())
        detailRow(rows, QStringLiteral("Pelanggan"), customer);
    // Serial, label and copy button share one widget so that setState() can show or hide them with
    // one call.
    m_snBox = new QWidget(box);
    auto *snColumn = new QVBoxLayout(m_snBox);
    snColumn->setContentsMargins(0, 8, 0, 0);
    auto *snLabel = new QLabel(QStringLiteral("SN / Token PLN"), m_snBox);
    snLabel->setStyleSheet(QStringLiteral("color:#757575;border-top:1px solid #e0e0e0;padding-top:6px;"));
    auto *snRow = new QHBoxLayout;
    m_sn = new QLabel(m_snBox);
    m_sn->setObjectName(QStringLiteral("ppobWaitSerial"));
    m_sn->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_sn->setStyleSheet(QStringLiteral("font-family:monospace;font-size:13pt;font-weight:700;"));
    m_sn->setWordWrap(true);
    auto *copy = new QToolButton(m_snBox);
    copy->setObjectName(QStringLiteral("ppobCopySerial"));
    copy->setToolTip(QStringLiteral("Salin SN / Token"));
    copy->setIcon(Icons::icon(QStringLiteral("content_copy"), LiveTheme::primary()));
    copy->setAutoRaise(true);
    snRow->addWidget(m_sn, 1);
    snRow->addWidget(copy);
    snColumn->addWidget(snLabel);
    snColumn->addLayout(snRow);
    rows->addWidget(m_snBox);
    column->addWidget(box);
    connect(copy, &QToolButton::clicked, this, [this] {
        QApplication::clipboard()->setText(m_serial);
        AwesomeHelper::success(this, QStringLiteral("SN / Token disalin ke clipboard"));
    });

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ppobWaitProgress"));
    // The bar counts in thousandths, so it moves evenly whatever number of attempts the poller
    // makes.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    m_progressText = new QLabel(this);
    m_progressText->setObjectName(QStringLiteral("ppobWaitProgressText"));
    m_progressText->setAlignment(Qt::AlignCenter);
    m_progressText->setStyleSheet(QStringLiteral("color:#757575;"));
    column->addWidget(m_progress);
    column->addWidget(m_progressText);

    m_queuedBox = new QWidget(this);
    auto *queued = new QVBoxLayout(m_queuedBox);
    queued->setContentsMargins(0, 0, 0, 0);
    auto *note = new QLabel(QStringLiteral("Anda dapat menunggu lagi atau menyimpannya sebagai Pending dan cetak struk "
                                           "nanti dari Riwayat PPOB."),
        m_queuedBox);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#616161;"));
    auto *queuedButtons = new QHBoxLayout;
    QPushButton *pending = button(
        QStringLiteral("Simpan Pending"), QStringLiteral("ppobSimpanPending"), kTillOrange, m_queuedBox, false);
    QPushButton *again
        = button(QStringLiteral("Tunggu Lagi"), QStringLiteral("ppobTungguLagi"), LiveTheme::primary(), m_queuedBox);
    queuedButtons->addWidget(pending);
    queuedButtons->addWidget(again);
    queued->addWidget(note);
    queued->addLayout(queuedButtons);
    column->addWidget(m_queuedBox);
    // The doubled ampersand prints as one; a single one would mark a keyboard shortcut in the
    // button's text.
    m_ok = button(QStringLiteral("OK && Simpan Struk"), QStringLiteral("ppobOkSimpan"), kTillGreen, this);
    column->addWidget(m_ok);

    // Closing as pending ends the waiting here without calling the order failed or successful; the
    // caller reads the choice from the outcome.
    connect(pending, &QPushButton::clicked, this, [this] {
        finishWith({ { QStringLiteral("outcome"), QStringLiteral("pending") } });
    });
    connect(again, &QPushButton::clicked, this, [this] {
        // The state is reset before the poller starts again, so the new round begins with a fresh
        // bar and not with the queued choices on show.
        setState(State::Working);
        m_poller->start();
    });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        finishWith({ { QStringLiteral("outcome"), QStringLiteral("sukses") }, { QStringLiteral("sn"), m_serial } });
    });
    connect(m_poller, &billpay::PpobStatusPoller::progress, this, [this](int seconds) {
        const int attempts = billpay::PpobStatusPoller::kAttempts;
        // Multiplies before dividing, because whole-number seconds / attempts would stay 0 until
        // the end. If there were 60 attempts, second 30 would give 500, while second 2 would give
        // 33 and be raised to 50, so a little of the bar is filled from the start.
        m_progress->setValue(qBound(50, seconds * 1000 / attempts, 1000));
        m_progressText->setText(QStringLiteral("Mengecek status otomatis... (%1/%2 dtk)").arg(seconds).arg(attempts));
    });
    // Running out of attempts is not a failure. The dialog stays open and leaves it to the user to
    // wait another round or keep the sale as pending.
    connect(m_poller, &billpay::PpobStatusPoller::queued, this, [this] { setState(State::Queued); });
    connect(m_poller, &billpay::PpobStatusPoller::succeeded, this, [this](const QString &serial) {
        // A success without a serial is shown, copied and returned as "-", so the "sn" in the
        // outcome is not empty.
        m_serial = serial.isEmpty() ? QStringLiteral("-") : serial;
        m_sn->setText(m_serial);
        setState(State::Success);
    });
    connect(m_poller, &billpay::PpobStatusPoller::failed, this, [this](const QString &reason) {
        // A failure has no look of its own in setState(): the dialog closes at once and hands the
        // reason, or a general text, to the caller under "message".
        finishWith({ { QStringLiteral("outcome"), QStringLiteral("gagal") },
            { QStringLiteral("message"),
                reason.isEmpty() ? QStringLiteral("Transaksi ditolak atau dibatalkan oleh provider.") : reason } });
    });
    // Puts the first look in place before polling begins, so an early signal is not overwritten by
    // this setup.
    setState(State::Working);
    m_poller->start();
}

// The single place that decides what each state shows. The icon, texts and visible parts are all
// set on each call, so any state can follow any other, as Working does after Queued.
void PpobWaitDialog::setState(State state)
{
    struct Look {
        const char *icon;
        QColor color;
        const char *title;
        const char *subtitle;
    };
    const Look look = state == State::Working ? Look { "bolt", LiveTheme::primary(), "Memproses Transaksi PPOB",
        "Mohon tunggu, sedang menghubungi provider..." }
        : state == State::Queued
        ? Look { "hourglass_empty", kTillOrange, "Masih Dalam Antrean", "Provider membutuhkan waktu lebih lama" }
        : Look { "check_circle", kTillGreen, "Transaksi PPOB Berhasil", "Transaksi telah dikonfirmasi oleh provider" };
    m_icon->setPixmap(Icons::pixmap(QString::fromLatin1(look.icon), look.color, 32));
    m_icon->setStyleSheet(
        QStringLiteral("background:%1;border-radius:30px;")
            .arg(QColor(look.color.red(), look.color.green(), look.color.blue(), 30).name(QColor::HexArgb)));
    m_title->setText(QString::fromUtf8(look.title));
    m_subtitle->setText(QString::fromUtf8(look.subtitle));
    m_progress->setVisible(state == State::Working);
    m_progressText->setVisible(state == State::Working);
    // Returns the bar to its floor of 50 and the count to 0; otherwise a second round would open
    // with the figures of the first.
    if (state == State::Working) {
        m_progress->setValue(50);
        m_progressText->setText(
            QStringLiteral("Mengecek status otomatis... (0/%1 dtk)").arg(billpay::PpobStatusPoller::kAttempts));
    }
    m_queuedBox->setVisible(state == State::Queued);
    m_snBox->setVisible(state == State::Success);
    m_ok->setVisible(state == State::Success);
    // The parts shown differ in height from state to state, so the window is fitted again after
    // the change.
    adjustSize();
}

// The shared way out for pending, success and failure. The outcome must be stored before accept(),
// because accept() emits finished and waitForResult() reads the outcome in that signal.
void PpobWaitDialog::finishWith(const QVariantMap &outcome)
{
    m_poller->stop();
    m_outcome = outcome;
    accept();
}

// Swallows Escape, so a stray key cannot end the wait for an order that is already placed.
void PpobWaitDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

// Covers closing by the window's own button. It stops the poller but sets no outcome, so outcome()
// keeps what it held before.
void PpobWaitDialog::closeEvent(QCloseEvent *event)
{
    m_poller->stop();
    QDialog::closeEvent(event);
}

// ---------------------------------------------------------------------------

PpobTillDialogs::PpobTillDialogs(QWidget *screen, billpay::PpobApiService *api)
    : m_screen(screen)
    , m_api(api)
{
}

// A missing screen and a hidden one count the same. The methods below ask this before they open a
// window or show a message.
bool PpobTillDialogs::screenShown() const
{
    return m_screen && m_screen->isVisible();
}

void PpobTillDialogs::waitForResult(const QString &customerName, const QString &productName, qint64 trId,
    const QString &target, std::function<void(const QVariantMap &)> done)
{
    // With nowhere to show the wait, the order is reported as pending, since its result is not
    // known. done then runs before this method returns, while otherwise it runs after the dialog
    // closes, so callers must cope with both.
    if (!screenShown() || !m_api) {
        done({ { QStringLiteral("outcome"), QStringLiteral("pending") } });
        return;
    }
    auto *dialog = new PpobWaitDialog(m_api, customerName, productName, trId, target, m_screen->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // finished covers every way the dialog can close. Deletion on close is deferred to the event
    // loop, so the outcome can still be read here.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done](int) { done(dialog->outcome()); });
    // open() returns at once and blocks input to the parent window alone; the rest of the sale has
    // to continue from done.
    dialog->open();
}

// Shows why an order failed and calls closed once the user has dismissed the window. The reason is
// shown as passed in, with no fallback text here.
void PpobTillDialogs::showFailure(const QString &productName, const QString &target, const QString &customerName,
    const QString &reason, std::function<void()> closed)
{
    // The caller waits for closed before going on, so it must be called even when no window is
    // opened.
    if (!screenShown()) {
        closed();
        return;
    }
    auto *dialog = new QDialog(m_screen->window());
    dialog->setObjectName(QStringLiteral("ppobFailureDialog"));
    dialog->setWindowTitle(QStringLiteral("Transaksi PPOB Gagal"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(360);
    dialog->setMaximumWidth(400);
    dialog->setStyleSheet(QStringLiteral("QDialog{background:white;} QLabel{color:#212121;}"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 20, 20, 16);
    column->addWidget(circleIcon(QStringLiteral("close"), kTillRed, dialog), 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("Transaksi PPOB Gagal"), dialog);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size:14pt;font-weight:700;"));
    auto *subtitle = new QLabel(QStringLiteral("Transaksi ditolak atau dibatalkan provider"), dialog);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setStyleSheet(QStringLiteral("color:#616161;"));
    column->addWidget(title);
    column->addWidget(subtitle);
    auto *box = new QWidget(dialog);
    box->setObjectName(QStringLiteral("ppobFailureDetails"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#ppobFailureDetails{background:#ffebee;border-radius:8px;}"));
    auto *rows = new QVBoxLayout(box);
    detailRow(rows, QStringLiteral("Produk"), productName, true);
    detailRow(rows, QStringLiteral("Tujuan / ID"), target);
    if (!customerName.isEmpty())
        detailRow(rows, QStringLiteral("Pelanggan"), customerName);
    auto *reasonLabel = new QLabel(QStringLiteral("Alasan Gagal:"), box);
    reasonLabel->setStyleSheet(QStringLiteral("color:#757575;border-top:1px solid #ef9a9a;padding-top:6px;"));
    auto *reasonText = new QLabel(reason, box);
    reasonText->setObjectName(QStringLiteral("ppobFailureReason"));
    reasonText->setWordWrap(true);
    reasonText->setStyleSheet(QStringLiteral("color:%1;font-weight:700;").arg(kTillRed.name()));
    rows->addWidget(reasonLabel);
    rows->addWidget(reasonText);
    column->addWidget(box);
    auto *note
        = new QLabel(QStringLiteral("Saldo PPOB Anda otomatis tetap aman / dikembalikan oleh server, dan transaksi "
                                    "tidak dicatat di zorvo."),
            dialog);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#616161;"));
    column->addWidget(note);
    QPushButton *ok = button(QStringLiteral("Mengerti"), QStringLiteral("ppobFailureOk"), kTillRed, dialog);
    column->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    // Tied to finished and not to the button, so closed also runs after Escape or the window's own
    // close button, both of which work in this dialog.
    QObject::connect(dialog, &QDialog::finished, dialog, [closed](int) { closed(); });
    dialog->open();
}

// The message is dropped when the screen is not visible; nothing is queued for later.
void PpobTillDialogs::toastError(const QString &text)
{
    if (screenShown())
        AwesomeHelper::error(m_screen, text);
}
