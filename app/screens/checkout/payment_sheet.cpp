/*
 * Builds the payment dialog and drives a sale through it, with the controller holding the amounts
 * and texts. An edit is first written to the controller, then recalculate() has the payment worked
 * out and refresh() redraws the widgets from the result. Single and split payment live in the same
 * sheet, and refresh() shows one or the other. The selected cash type is state of the sheet:
 * submit() passes it on for a single payment, while a split entry carries its own. Before storing,
 * submit() validates and may ask about a debt, then closes the sheet and calls the controller.
 */
#include "payment_sheet.h"

#include "debt_question.h"
#include "payment_sheet_parts.h"

#include "checkout/checkout_money.h"
#include "checkout/penjualan_controller.h"
#include "database/row_values.h"
#include "formats/rupiah.h"
#include "services/permission_service.h"
#include "widgets/awesome_helper.h"
#include "widgets/currency_input_formatter.h"
#include "widgets/dialog_keys.h"
#include "widgets/form_rules.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/number_fields.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace rowval;

namespace psp = payment_sheet_parts;

namespace payment_sheet_parts {

// Reads the name as Latin-1, so keys have to be plain ASCII to match the row's keys.
QString k(const char *name)
{
    return QString::fromLatin1(name);
}

// The style is wrapped in a "#name{...}" selector, which keeps a background from spreading to the
// child widgets. Code that restyles a box later has to repeat the selector, as refresh() does for
// kembalianBox.
QFrame *box(QWidget *parent, const char *name, const QString &style)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setStyleSheet(QStringLiteral("#%1{%2}").arg(QString::fromLatin1(name), style));
    return f;
}

// With a null name the label stays unnamed and cannot be found by object name.
QLabel *label(const QString &text, QWidget *parent, const char *name)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit *field(QWidget *parent, const char *name, const QString &placeholder)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setPlaceholderText(placeholder);
    e->setMinimumHeight(34);
    return e;
}

} // namespace payment_sheet_parts

PaymentSheet::PaymentSheet(PenjualanController &controller, QWidget *parent)
    : QDialog(parent)
    , m_c(controller)
{
    setObjectName(QStringLiteral("PaymentSheet"));
    setWindowTitle(QStringLiteral("Pembayaran"));
    setStyleSheet(QStringLiteral("QDialog#PaymentSheet{background:white;}"
                                 "QLineEdit[readOnly=\"true\"]{background:#eef2f7;color:#64748b;}"));
    // The cash types are copied once, so a change to them while the sheet is open does not reach
    // its lists.
    for (const Row &kas : m_c.daftarJenisKas())
        m_activeJenisKas.append({ intOr(kas.value(psp::k("id")), 0), textOr(kas.value(psp::k("nama")), QString()) });
    // The first cash type is the default, and the controller's own choice replaces it when that is
    // still active. With active ids 3 and 5, a controller id of 5 selects 5, while 9 or no id
    // selects 3.
    if (!m_activeJenisKas.isEmpty()) {
        m_selectedJenisKasId = m_activeJenisKas.first().first;
        for (const auto &kas : m_activeJenisKas) {
            if (m_c.idJenisKas() && kas.first == *m_c.idJenisKas())
                m_selectedJenisKasId = kas.first;
        }
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Without a cash type the sheet is just this notice. It returns before m_body is created,
    // which is why refresh() tests m_body first.
    if (m_activeJenisKas.isEmpty()) {
        auto *none = psp::label(
            QStringLiteral("Tidak ada jenis kas aktif. Tambahkan di Menu Pengaturan."), this, "noJenisKasLabel");
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumSize(420, 160);
        outer->addWidget(none);
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sheetScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(scroll);
    scroll->setWidget(m_body);
    outer->addWidget(scroll, 1);
    build();
    refresh();
    recalculate();
    // Fitted after the refresh, because hidden boxes do not count towards the body's size hint.
    fitHeight();
}

void PaymentSheet::fitHeight()
{
    // As tall as what it shows, never taller than a 720-pixel screen allows
    // (the rest scrolls).
    int maxH = kMaxHeight;
    if (QScreen *s = screen())
        maxH = std::min(maxH, int(s->availableGeometry().height() * 0.88));
    const int wanted = m_body->sizeHint().height() + 2;
    // std::clamp needs a lower bound that is not above the upper one, so the minimum of 240 is
    // itself limited by maxH. With maxH at 176 both bounds become 176.
    resize(kWidth, std::clamp(wanted, std::min(240, maxH), maxH));
}

// Creates the widgets once, whatever the cart holds, and leaves visibility and amounts to
// refresh(). The inputs are mostly connected through clicked, textEdited and activated, which fire
// for the user's actions and not for setChecked(), setText() or setCurrentIndex(). That lets
// refresh() write to the widgets without running these handlers; switching to toggled or
// textChanged would break this.
void PaymentSheet::build()
{
    auto *v = new QVBoxLayout(m_body);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(10);
    const QString primary = LiveTheme::primary().name();

    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(psp::label(QStringLiteral("Total Tagihan"), m_body));
    m_total = psp::label(QString(), m_body, "sheetTotal");
    m_total->setStyleSheet(QStringLiteral("font-size:22px;font-weight:900;color:%1;").arg(primary));
    totalRow->addStretch();
    totalRow->addWidget(m_total);
    v->addLayout(totalRow);

    buildSewa();
    v->addWidget(m_sewaBox);

    // ---- old debt ----
    m_hutangBox = psp::box(m_body, "hutangBox", QStringLiteral("background:#fff3e0;border-radius:10px;"));
    auto *hv = new QVBoxLayout(m_hutangBox);
    m_hutangCheck = new QCheckBox(QStringLiteral("Sertakan bayar hutang lama?"), m_hutangBox);
    m_hutangCheck->setObjectName(QStringLiteral("bayarHutangCheck"));
    hv->addWidget(m_hutangCheck, 0, Qt::AlignLeft);
    m_hutangSisa = psp::label(QString(), m_hutangBox, "hutangSisa");
    hv->addWidget(m_hutangSisa);
    m_cicilan = psp::field(m_hutangBox, "cicilanField", QStringLiteral("Jumlah Cicil Hutang"));
    CurrencyInputFormatter::attach(m_cicilan, CurrencyInputFormatter::Input::DigitsOnly);
    hv->addWidget(m_cicilan);
    // Ticking proposes the whole old debt as the instalment, and unticking empties it. The field
    // is written here because refresh() changes its visibility but not its text.
    connect(m_hutangCheck, &QCheckBox::clicked, this, ScreenGuard::slot(this, [this](bool on) {
        m_c.setBayarHutangLamaAktif(on);
        m_c.setBayarHutangLamaText(on ? CheckoutMoney::tulisField(m_c.hutangLama()) : QString());
        m_cicilan->setText(m_c.bayarHutangLamaText());
        recalculate();
    }));
    connect(m_cicilan, &QLineEdit::textEdited, this, ScreenGuard::slot(this, [this](const QString &t) {
        m_c.setBayarHutangLamaText(t);
        recalculate();
    }));
    v->addWidget(m_hutangBox);

    // ---- split switch and invoice discount ----
    m_split = new QCheckBox(QStringLiteral("Mode Split (Multi-Payment)"), m_body);
    m_split->setObjectName(QStringLiteral("splitSwitch"));
    m_split->setToolTip(QStringLiteral("Bayar pakai Tunai + Tranfer dll"));
    v->addWidget(m_split, 0, Qt::AlignLeft);
    auto *splitSub = psp::label(QStringLiteral("Bayar pakai Tunai + Tranfer dll"), m_body, "splitSubtitle");
    splitSub->setStyleSheet(QStringLiteral("color:#64748b;font-size:11px;"));
    v->addWidget(splitSub);
    connect(m_split, &QCheckBox::toggled, splitSub, [] {});
    // Either direction starts with an empty list of entries. On switching off, the paid amount is
    // reset to the full total, which is asked for after the mode change so that it belongs to the
    // single payment.
    connect(m_split, &QCheckBox::clicked, this, ScreenGuard::slot(this, [this](bool on) {
        m_c.setSplitPayment(on, {});
        if (!on)
            writeBayar(m_c.hitungPembayaran().total);
        recalculate();
    }));
    v->addWidget(psp::label(QStringLiteral("Diskon Faktur (nominal)"), m_body));
    m_diskon = psp::field(m_body, "diskonFakturField");
    m_diskon->setText(m_c.diskonFakturText());
    // Without the grant the invoice discount is shown, not edited.
    m_diskon->setReadOnly(!m_c.canEditDiscount());
    // The text reaches the controller even when it does not read as a valid discount. The error
    // label tells the cashier at once, and validateBeforeSubmit() stops the sale on the same
    // check.
    connect(m_diskon, &QLineEdit::textEdited, this, ScreenGuard::slot(this, [this](const QString &t) {
        m_c.setDiskonFakturText(t);
        NumberFields::show(m_diskonError, CheckoutMoney::bacaDiskon(t));
        recalculate();
    }));
    v->addWidget(m_diskon);
    m_diskonError = NumberFields::errorLabel(QStringLiteral("diskonFakturError"), m_body);
    v->addWidget(m_diskonError);
    // A discount text already held by the controller is checked here too, since setText() above
    // does not fire textEdited.
    NumberFields::show(m_diskonError, CheckoutMoney::bacaDiskon(m_diskon->text()));
    auto *rows = new QGridLayout;
    m_pajakLabel = psp::label(QString(), m_body, "pajakLabel");
    m_pajak = psp::label(QString(), m_body, "pajakValue");
    m_layananLabel = psp::label(QStringLiteral("Biaya Layanan"), m_body, "layananLabel");
    m_layanan = psp::label(QString(), m_body, "layananValue");
    rows->addWidget(m_pajakLabel, 0, 0);
    rows->addWidget(m_pajak, 0, 1, Qt::AlignRight);
    rows->addWidget(m_layananLabel, 1, 0);
    rows->addWidget(m_layanan, 1, 1, Qt::AlignRight);
    v->addLayout(rows);

    // ---- split payment ----
    m_splitBox = psp::box(m_body, "splitBox", QStringLiteral("background:#f8fafc;border-radius:10px;"));
    auto *spv = new QVBoxLayout(m_splitBox);
    auto *entries = new QWidget(m_splitBox);
    entries->setObjectName(QStringLiteral("splitEntries"));
    m_splitEntries = new QVBoxLayout(entries);
    m_splitEntries->setContentsMargins(0, 0, 0, 0);
    spv->addWidget(entries);
    m_splitTotal = psp::label(QString(), m_splitBox, "splitTotal");
    m_splitTotal->setStyleSheet(QStringLiteral("font-weight:bold;"));
    spv->addWidget(m_splitTotal);
    spv->addWidget(psp::label(QStringLiteral("Tambah Pembayaran"), m_splitBox));
    auto *entryRow = new QHBoxLayout;
    m_splitKas = new QComboBox(m_splitBox);
    m_splitKas->setObjectName(QStringLiteral("splitJenisKas"));
    m_splitNominal = psp::field(m_splitBox, "splitNominal", QStringLiteral("Nominal"));
    CurrencyInputFormatter::attach(m_splitNominal, CurrencyInputFormatter::Input::DigitsOnly);
    auto *add = new QPushButton(Icons::icon(QStringLiteral("add"), Qt::white, 18), QString(), m_splitBox);
    add->setObjectName(QStringLiteral("splitTambah"));
    add->setStyleSheet(QStringLiteral("QPushButton{background:#2e7d32;border-radius:16px;padding:6px;}"));
    entryRow->addWidget(m_splitKas);
    entryRow->addWidget(m_splitNominal, 1);
    entryRow->addWidget(add);
    spv->addLayout(entryRow);
    m_isiSisa = new QPushButton(m_splitBox);
    m_isiSisa->setObjectName(QStringLiteral("splitIsiSisa"));
    m_isiSisa->setFlat(true);
    m_isiSisa->setStyleSheet(QStringLiteral("text-align:left;color:%1;").arg(primary));
    spv->addWidget(m_isiSisa);
    connect(add, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { addSplitPayment(); }));
    // Enter in the amount adds the entry; a code scanned into it is refused.
    DialogKeys::onEnter(m_splitNominal, [add] { add->click(); });
    NumberFields::refuseScans(m_splitNominal);
    // Just fills in the remaining amount; nothing is added to the payment until the add button or
    // Enter is used.
    connect(m_isiSisa, &QPushButton::clicked, this,
        [this] { m_splitNominal->setText(CheckoutMoney::tulisField(m_c.hitungPembayaran().sisaSplit)); });
    v->addWidget(m_splitBox);

    // ---- single payment ----
    m_singleBox = new QWidget(m_body);
    auto *sgl = new QVBoxLayout(m_singleBox);
    sgl->setContentsMargins(0, 0, 0, 0);
    sgl->addWidget(psp::label(QStringLiteral("Jenis Kas"), m_singleBox));
    m_kas = new QComboBox(m_singleBox);
    m_kas->setObjectName(QStringLiteral("jenisKasCombo"));
    sgl->addWidget(m_kas);
    // Both lists write the same m_selectedJenisKasId, and refresh() sets both from it, so the
    // choice survives a switch between single and split. Each item carries the cash type's id as
    // its data.
    for (QComboBox *combo : { m_kas, m_splitKas }) {
        for (const auto &kas : m_activeJenisKas)
            combo->addItem(kas.second, kas.first);
        connect(combo, &QComboBox::activated, this, [this, combo](int i) {
            if (i < 0)
                return;
            m_selectedJenisKasId = combo->itemData(i).toLongLong();
            refresh();
        });
    }
    m_chips = new QWidget(m_singleBox);
    auto *ch = new QHBoxLayout(m_chips);
    ch->setContentsMargins(0, 0, 0, 0);
    // The function turns the total into the amount paid and runs at the click, so it uses the
    // total of that moment. For a total of 150000, "DP 50%" writes 75000. It is captured by value
    // because the handler outlives build().
    auto chip = [&](const QString &text, const char *name, std::function<double(double)> value) {
        auto *b = new QPushButton(text, m_chips);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, value] {
            writeBayar(value(m_c.hitungPembayaran().total));
            recalculate();
        }));
        ch->addWidget(b);
    };
    chip(QStringLiteral("Lunas Penuh"), "chipLunas", [](double t) { return t; });
    // A part payment is a credit sale: offered only to a user who may sell on credit.
    if (PermissionService::hasPermission(QStringLiteral("hutang"), QStringLiteral("allow_credit_sale"))) {
        chip(QStringLiteral("DP 50%"), "chipDp", [](double t) { return t * 0.5; });
        chip(QStringLiteral("Bayar Saat Kembali (Rp 0)"), "chipNanti", [](double) { return 0.0; });
    }
    sgl->addWidget(m_chips);
    m_bayarLabel = psp::label(QString(), m_singleBox, "bayarLabel");
    m_bayarLabel->setWordWrap(true);
    sgl->addWidget(m_bayarLabel);
    m_bayar = psp::field(m_singleBox, "bayarField");
    m_bayar->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;"));
    CurrencyInputFormatter::attach(m_bayar, CurrencyInputFormatter::Input::DigitsOnly);
    connect(m_bayar, &QLineEdit::textEdited, this, ScreenGuard::slot(this, [this](const QString &t) {
        m_c.setBayarText(t);
        recalculate();
    }));
    sgl->addWidget(m_bayar);
    v->addWidget(m_singleBox);

    // The stored note is passed to the constructor, before the connection exists, so showing it
    // does not write it back. textChanged also fires for changes made by code, so a later
    // setPlainText() would reach the controller.
    m_catatan = new QPlainTextEdit(m_c.catatanNota(), m_body);
    m_catatan->setObjectName(QStringLiteral("catatanNotaField"));
    m_catatan->setPlaceholderText(QStringLiteral("Catatan Nota (opsional)"));
    m_catatan->setFixedHeight(56);
    connect(m_catatan, &QPlainTextEdit::textChanged, this, [this] { m_c.setCatatanNota(m_catatan->toPlainText()); });
    v->addWidget(m_catatan);

    // ---- savings ----
    m_tabunganBox = psp::box(m_body, "tabunganBox", QStringLiteral("background:#e8f5e9;border-radius:10px;"));
    auto *tv = new QVBoxLayout(m_tabunganBox);
    auto *tr = new QHBoxLayout;
    auto *tl = new QVBoxLayout;
    auto *tt = psp::label(QStringLiteral("Bayar Pakai Tabungan"), m_tabunganBox);
    tt->setStyleSheet(QStringLiteral("font-weight:bold;"));
    tl->addWidget(tt);
    m_saldo = psp::label(QString(), m_tabunganBox, "saldoTabunganLabel");
    tl->addWidget(m_saldo);
    tr->addLayout(tl, 1);
    m_tabungan = new QCheckBox(m_tabunganBox);
    m_tabungan->setObjectName(QStringLiteral("tabunganSwitch"));
    tr->addWidget(m_tabungan);
    tv->addLayout(tr);
    m_tabunganRow = new QWidget(m_tabunganBox);
    auto *trow = new QHBoxLayout(m_tabunganRow);
    trow->setContentsMargins(0, 0, 0, 0);
    trow->addWidget(psp::label(QStringLiteral("Rp "), m_tabunganRow));
    m_tabunganField = psp::field(m_tabunganRow, "tabunganField", QStringLiteral("Nominal Tabungan Dipakai"));
    CurrencyInputFormatter::attach(m_tabunganField, CurrencyInputFormatter::Input::DigitsOnly);
    trow->addWidget(m_tabunganField, 1);
    auto *maks = new QPushButton(QStringLiteral("Maks"), m_tabunganRow);
    maks->setObjectName(QStringLiteral("tabunganMaks"));
    trow->addWidget(maks);
    tv->addWidget(m_tabunganRow);
    // The switch changes the controller's savings flag as well as the amounts. "Maks" works on a
    // flag that is already on and just fills in the largest amount.
    connect(m_tabungan, &QCheckBox::clicked, this, ScreenGuard::slot(this, [this](bool on) { setTabungan(on, true); }));
    connect(maks, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { setTabungan(true, false); }));
    connect(m_tabunganField, &QLineEdit::textEdited, this, ScreenGuard::slot(this, [this](const QString &t) {
        m_c.setNominalTabunganText(t);
        recalculate();
    }));
    v->addWidget(m_tabunganBox);

    // ---- change ----
    m_kembalianBox = psp::box(m_body, "kembalianBox", QString());
    auto *kb = new QHBoxLayout(m_kembalianBox);
    m_kembalianLabel = psp::label(QString(), m_kembalianBox, "kembalianLabel");
    m_kembalian = psp::label(QString(), m_kembalianBox, "kembalianValue");
    m_kembalian->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;"));
    kb->addWidget(m_kembalianLabel);
    kb->addStretch();
    kb->addWidget(m_kembalian);
    v->addWidget(m_kembalianBox);
    m_keTabungan = new QCheckBox(m_body);
    m_keTabungan->setObjectName(QStringLiteral("kembalianTabunganCheck"));
    connect(m_keTabungan, &QCheckBox::clicked, this, [this](bool on) { m_c.setKembalianKeTabungan(on); });
    v->addWidget(m_keTabungan, 0, Qt::AlignLeft);

    // ---- buttons ----
    auto *buttons = new QHBoxLayout;
    auto button = [&](const QString &text, const char *icon, const char *name, const QString &bg, const QString &fg) {
        auto *b = new QPushButton(Icons::icon(QString::fromLatin1(icon), QColor(fg), 20), text, m_body);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(52);
        b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;font-weight:bold;border-radius:12px;}"
                                        "QPushButton:disabled{background:#cbd5e1;}")
                             .arg(bg, fg));
        buttons->addWidget(b, 1);
        return b;
    };
    m_pending = button(
        QStringLiteral("Pending"), "schedule", "pendingButton", QStringLiteral("#fb8c00"), QStringLiteral("#ffffff"));
    m_simpan = button(
        QStringLiteral("Simpan"), "save", "simpanButton", QStringLiteral("#607d8b"), QStringLiteral("#ffffff"));
    m_cetak
        = button(QStringLiteral("Cetak"), "print", "cetakButton", QStringLiteral("#fdd835"), QStringLiteral("#212121"));
    v->addLayout(buttons);
    // The controller is taken into a local reference before accept(): closing may end the sheet's
    // life, and m_c must not be read through it afterwards.
    connect(m_pending, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
        PenjualanController &c = m_c;
        accept();
        c.simpanOpenBill();
    }));
    connect(m_simpan, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { submit(false); }));
    connect(m_cetak, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { submit(true); }));
    // No second sale while one is being stored.
    connect(&m_c, &PenjualanController::changed, this, [this] {
        // The state follows each changed signal in both directions, so the buttons come back once
        // isSaving() is false again.
        for (QPushButton *b : { m_pending, m_simpan, m_cetak })
            b->setEnabled(!m_c.isSaving());
    });
    v->addStretch();
}

// A customer counts as known when there is a real name and a real phone number. A blank name,
// "guest" in any letter case, a blank phone or the placeholder "00000" is enough to make a guest.
// validateBeforeSubmit() refuses rentals and debts for guests.
bool PaymentSheet::isGuest() const
{
    const QString nama = m_c.nama().trimmed();
    const QString hp = m_c.noHp().trimmed();
    return nama.isEmpty() || nama.compare(QLatin1String("guest"), Qt::CaseInsensitive) == 0 || hp.isEmpty()
        || hp == QLatin1String("00000");
}

// Stores the amount first and then shows the controller's own text, so field and controller agree.
// Unlike refresh() it writes even while the field has focus. setText() does not fire textEdited,
// so the caller has to call recalculate().
void PaymentSheet::writeBayar(double value)
{
    m_c.setBayarText(CheckoutMoney::tulisField(value));
    m_bayar->setText(m_c.bayarText());
}

// Uses as much of the savings as the total allows and leaves the rest to be paid. A balance of
// 30000 against a total of 100000 uses 30000 and sets the paid amount to 70000; a balance of
// 150000 uses 100000 and sets it to 0. Switching off clears the savings amount and sets the paid
// amount back to the total.
void PaymentSheet::setTabungan(bool on, bool fromSwitch)
{
    // The flag is set before the total is asked for, so the calculation already sees the new
    // state.
    if (fromSwitch)
        m_c.setPakaiTabungan(on);
    const double total = m_c.hitungPembayaran().total;
    if (on) {
        const double used = std::min(m_c.saldoTabungan(), total);
        m_c.setNominalTabunganText(CheckoutMoney::tulisField(used));
        // In split mode the entries are the payment, so the single amount is left alone.
        if (!m_c.isSplitPayment())
            writeBayar(std::max(0.0, total - used));
    } else {
        m_c.setNominalTabunganText(QString());
        if (!m_c.isSplitPayment())
            writeBayar(total);
    }
    m_tabunganField->setText(m_c.nominalTabunganText());
    recalculate();
}

// To be called after a change to the controller's amounts. When the calculation reports that the
// instalment was cut, the reduced figure replaces the typed one in both controller and field.
// refresh() then calculates again, so it works with the corrected text.
void PaymentSheet::recalculate()
{
    const PenjualanController::Pembayaran p = m_c.hitungPembayaran();
    if (p.cicilanDipotong) {
        m_c.setBayarHutangLamaText(CheckoutMoney::tulisField(p.cicilan));
        m_cicilan->setText(m_c.bayarHutangLamaText());
    }
    refresh();
}

// Redraws the sheet from the controller and the selected cash type. It does nothing when there is
// no body, and m_refreshing stops a nested call from redrawing halfway through.
void PaymentSheet::refresh()
{
    if (!m_body || m_refreshing)
        return;
    m_refreshing = true;
    const PenjualanController::Pembayaran p = m_c.hitungPembayaran();
    m_total->setText(Rupiah::format(p.total));
    const bool sewa = m_c.hasSewaInCart();
    m_sewaBox->setVisible(sewa);
    if (sewa)
        refreshSewa();
    // Old debt is offered when there is some and the phone is not the placeholder number.
    const bool hutang = m_c.hutangLama() > 0 && m_c.noHp() != QLatin1String("00000");
    m_hutangBox->setVisible(hutang);
    m_hutangCheck->setChecked(m_c.bayarHutangLamaAktif());
    m_hutangSisa->setText(QStringLiteral("Sisa hutang pelanggan: ") + Rupiah::format(m_c.hutangLama()));
    m_cicilan->setVisible(m_c.bayarHutangLamaAktif());
    const bool splitEnabled = m_c.splitPaymentEnabled();
    m_split->setVisible(splitEnabled);
    // The name has to stay the one given in build(), because the result is used without a null
    // test.
    m_body->findChild<QLabel *>(QStringLiteral("splitSubtitle"))->setVisible(splitEnabled);
    const bool split = m_c.isSplitPayment();
    m_split->setChecked(split);
    m_pajakLabel->setText(
        QStringLiteral("Pajak (") + QString::number(m_c.pajakPersen(), 'f', 0) + QStringLiteral("%)"));
    // The base comes from the calculation and the rate is a percentage: 200000 at 10 gives 20000.
    m_pajak->setText(Rupiah::format(p.dasarPajak * m_c.pajakPersen() / 100.0));
    const bool layanan = m_c.serviceChargeAktif() && p.biayaLayanan > 0;
    m_layananLabel->setVisible(layanan);
    m_layanan->setVisible(layanan);
    m_layanan->setText(Rupiah::format(p.biayaLayanan));

    m_splitBox->setVisible(split);
    m_singleBox->setVisible(!split);
    m_pending->setVisible(!split);
    if (split) {
        // takeAt() hands the layout item over to the caller, and deleting the item does not delete
        // its widget, so both are deleted here. Otherwise old rows would remain below the new
        // ones.
        while (QLayoutItem *item = m_splitEntries->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const Rows &entries = m_c.splitPayments();
        for (int i = 0; i < entries.size(); ++i) {
            auto *row = new QWidget;
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(psp::label(textOr(entries[i].value(psp::k("jenis_kas")), QString()) + QStringLiteral(" : ")
                    + Rupiah::format(numberOr(entries[i].value(psp::k("nominal")), 0)),
                row, "splitEntry"));
            h->addStretch();
            auto *x = new QPushButton(row);
            x->setObjectName(QStringLiteral("splitHapus_%1").arg(i));
            x->setIcon(Icons::icon(QStringLiteral("cancel"), QColor(0xe5, 0x39, 0x35), 18));
            x->setFlat(true);
            // The index stays right because the rows are rebuilt after each change to the list.
            // The bounds test covers a click that arrives when the list has already become
            // shorter.
            connect(x, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, i] {
                Rows list = m_c.splitPayments();
                if (i < list.size())
                    list.removeAt(i);
                m_c.setSplitPayment(true, list);
                // Queued because the redraw deletes this row together with the button whose click
                // is still being handled. Calling it directly would destroy the sender inside its
                // own signal.
                QMetaObject::invokeMethod(
                    this, [this] { recalculate(); }, Qt::QueuedConnection);
            }));
            h->addWidget(x);
            m_splitEntries->addWidget(row);
            // A widget added to a parent that is already visible starts hidden, and a hidden row
            // is left out of the size hint read at the end of this method.
            row->show();
        }
        m_splitTotal->setVisible(!entries.isEmpty());
        m_splitTotal->setText(QStringLiteral("Total Terkumpul: ") + Rupiah::format(m_c.totalInputSplit()));
        m_isiSisa->setText(QStringLiteral("Isi sisa tagihan: ") + Rupiah::format(p.sisaSplit));
    }
    m_chips->setVisible(sewa);
    m_bayarLabel->setText(
        sewa ? QStringLiteral("Nominal Bayar Sekarang / DP (Sisa masuk Piutang Pelanggan)") : QStringLiteral("Bayar"));
    // The field is left alone while it has focus, so a redraw does not replace the text or move
    // the cursor under the cashier's typing. Amounts set by a chip or the savings switch go
    // through writeBayar() instead.
    if (m_bayar->text() != m_c.bayarText() && !m_bayar->hasFocus())
        m_bayar->setText(m_c.bayarText());
    for (QComboBox *combo : { m_kas, m_splitKas }) {
        // Without a selection, or with an id that is not in the list, the index is -1 and the
        // combo shows no choice.
        const int at = m_selectedJenisKasId ? combo->findData(*m_selectedJenisKasId) : -1;
        combo->setCurrentIndex(at);
    }

    // Savings need a selected customer with a positive balance.
    const bool tabungan = m_c.idKonsumen().has_value() && m_c.saldoTabungan() > 0;
    m_tabunganBox->setVisible(tabungan);
    m_saldo->setText(QStringLiteral("Saldo tersedia: ") + Rupiah::format(m_c.saldoTabungan()));
    m_tabungan->setChecked(m_c.pakaiTabungan());
    m_tabunganRow->setVisible(m_c.pakaiTabungan());

    // The sign tells change from shortfall: 20000 is shown as "Kembalian" and -5000 as "Kurang
    // Bayar" with 5000. Exactly zero counts as change.
    const bool change = p.kembalian >= 0;
    m_kembalianLabel->setText(change ? QStringLiteral("Kembalian:") : QStringLiteral("Kurang Bayar:"));
    m_kembalian->setText(Rupiah::format(std::abs(p.kembalian)));
    const QString colour = change ? QStringLiteral("#2e7d32") : QStringLiteral("#e64a19");
    m_kembalianBox->setStyleSheet(
        QStringLiteral("#kembalianBox{background:%1;border-radius:10px;} #kembalianBox QLabel{color:white;}")
            .arg(colour));
    // Stricter than the test above: with an exact payment there is nothing to put into savings, so
    // the box is hidden.
    const bool keTabungan = m_c.idKonsumen().has_value() && p.kembalian > 0;
    m_keTabungan->setVisible(keTabungan);
    m_keTabungan->setText(
        QStringLiteral("Simpan Kembalian (") + Rupiah::format(p.kembalian) + QStringLiteral(") ke Tabungan"));
    m_keTabungan->setChecked(m_c.kembalianKeTabungan());
    m_refreshing = false;
    // m_fitted holds the content height of the last fit. The sheet is resized when that height
    // changes, so a size the user dragged it to stays through redraws that keep the same height.
    // The hint is read here because visibility and rows are settled by now.
    if (m_fitted != m_body->sizeHint().height()) {
        m_fitted = m_body->sizeHint().height();
        fitHeight();
    }
}

// Adds one entry from the amount field and the selected cash type. An empty field is ignored
// without a message, so a stray Enter does no harm.
void PaymentSheet::addSplitPayment()
{
    if (m_splitNominal->text().trimmed().isEmpty())
        return;
    // Text that cannot be read becomes 0 and so gets the same warning as a zero or negative
    // amount.
    const double amount = TypedNumber::rupiah(m_splitNominal->text()).valueOr(0);
    if (amount <= 0) {
        AwesomeHelper::warning(this, QStringLiteral("Nominal tidak valid"));
        return;
    }
    if (!m_selectedJenisKasId) {
        if (m_activeJenisKas.isEmpty()) {
            AwesomeHelper::warning(this, QStringLiteral("Pilih Jenis Kas dahulu"));
            return;
        }
        m_selectedJenisKasId = m_activeJenisKas.first().first;
    }
    qint64 id = *m_selectedJenisKasId;
    QString nama;
    bool found = false;
    for (const auto &kas : m_activeJenisKas) {
        if (kas.first == id) {
            nama = kas.second;
            found = true;
            break;
        }
    }
    // A selection that is not among the active cash types is replaced by the first one. The
    // cashier is told, but the entry is still added with the replacement.
    if (!found) {
        id = m_activeJenisKas.first().first;
        nama = m_activeJenisKas.first().second;
        m_selectedJenisKasId = id;
        AwesomeHelper::warning(this, QStringLiteral("Jenis kas tidak valid, diganti ke ") + nama);
    }
    // The controller takes the list as a whole, so a copy is extended and handed back. refresh()
    // reads the keys "jenis_kas" and "nominal" from these rows; a renamed key would show an empty
    // label or a zero amount.
    Rows list = m_c.splitPayments();
    Row entry;
    entry.insert(psp::k("jenis_kas_id"), id);
    entry.insert(psp::k("jenis_kas"), nama);
    entry.insert(psp::k("nominal"), amount);
    list.append(entry);
    m_c.setSplitPayment(true, list);
    m_splitNominal->clear();
    recalculate();
}

// Stops at the first rule that fails, shows its message and returns false. The discount comes
// first because the amounts tested below are calculated with it.
bool PaymentSheet::validateBeforeSubmit()
{
    if (!NumberFields::show(m_diskonError, CheckoutMoney::bacaDiskon(m_c.diskonFakturText()))) {
        m_diskon->setFocus();
        return false;
    }
    const PenjualanController::Pembayaran p = m_c.hitungPembayaran();
    // A split payment has to cover the total, with no tolerance. A single payment may fall short
    // and becomes a debt, subject to the customer check below.
    if (m_c.isSplitPayment() && p.kembalian < 0) {
        AwesomeHelper::error(this, QStringLiteral("Pembayaran split masih kurang!"));
        return false;
    }
    // checkPhone() returns the message to show, and an empty string means that the number passes.
    if (const QString rule = form_rules::checkPhone(m_c.noHp()); !rule.isEmpty()) {
        m_editKonsumen = true;
        refresh();
        AwesomeHelper::error(this, rule);
        return false;
    }
    // A rental needs a known customer even when it is paid in full.
    if (m_c.hasSewaInCart() && isGuest()) {
        m_editKonsumen = true;
        refresh();
        AwesomeHelper::error(this, QStringLiteral("Wajib isi Nama & No. HP Pelanggan/Penyewa terlebih dahulu!"));
        return false;
    }
    // A shortfall up to kToleransi is not treated as a debt, here or in submit(). Beyond it the
    // customer must be known, as someone has to owe the rest.
    if (p.kembalian < -CheckoutMoney::kToleransi && isGuest()) {
        AwesomeHelper::error(
            this, QStringLiteral("Transaksi Kurang Bayar (Piutang) wajib mengisi Nama & No. HP Pelanggan!"));
        return false;
    }
    return true;
}

// Runs once for an ordinary sale and twice for one that needs the debt question: the first pass
// ends at the question, and a yes calls it again with debtConfirmed set. The saving and validation
// checks are repeated on the second pass, so they apply to the state at that moment.
void PaymentSheet::submit(bool cetak, bool debtConfirmed)
{
    if (m_c.isSaving())
        return;
    if (!validateBeforeSubmit())
        return;
    // A sale paid short becomes a debt: said before it is stored (a rental's
    // paid field already says the rest goes to the customer's account).
    const double kurang = -m_c.hitungPembayaran().kembalian;
    // kurang is the change with its sign turned: a kembalian of -5000 gives 5000, while a payment
    // with change gives a negative number and asks nothing.
    if (!debtConfirmed && kurang > CheckoutMoney::kToleransi && !m_c.hasSewaInCart()) {
        // The answer may come after the sheet has been destroyed. The QPointer is null by then and
        // the callback does nothing.
        QPointer<PaymentSheet> self(this);
        DebtQuestion::ask(this, kurang, m_c.nama().trimmed(), [self, cetak] {
            if (self)
                self->submit(cetak, true);
        });
        return;
    }
    // The cash type of a single payment reaches the controller here and not when it is picked, so
    // closing the sheet without storing leaves the controller's choice as it was. The name and id
    // are set together from the same entry.
    if (!m_c.isSplitPayment() && m_selectedJenisKasId) {
        for (const auto &kas : m_activeJenisKas) {
            if (kas.first == *m_selectedJenisKasId) {
                m_c.setJenisKas(kas.second);
                m_c.setIdJenisKas(kas.first);
            }
        }
    }
    // As with the pending button, the sheet closes first and the sale is stored through a local
    // reference, so no member is read after accept(). cetak is passed on to tell the controller
    // whether to print.
    PenjualanController &c = m_c;
    accept();
    c.simpanTransaksi(cetak);
}
