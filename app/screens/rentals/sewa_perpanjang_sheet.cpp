/*
 * Runs the modal sheet that extends a rental by a number of periods. Three things drive the
 * amounts: the period count, the extra charge and the use of the customer's savings. A change to
 * one of them first lets syncBayarDefaults() rewrite the cash field and then calls refresh(),
 * which redraws the summary from amounts(). Editing the cash field only refreshes, so a typed
 * payment stands until one of the three changes again. save() stores the result of amounts(),
 * prints a proof if asked and emits saved().
 */
#include "sewa_perpanjang_sheet.h"

#include "sewa_sheet_parts.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/rupiah.h"
#include "formats/shown_date.h"
#include "formats/text_key.h"
#include "lan/lan_protocol.h"
#include "print/printer_helper.h"
#include "rentals/sewa_contract.h"
#include "rentals/sewa_journal.h"
#include "rentals/sewa_return.h"
#include "repositories/base/base_transaksi_repository.h"
#include "services/app_registry.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/screen_guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace rowval;
using namespace sewa_sheet;

namespace {

const QString kSaveText = QStringLiteral("Simpan Perpanjangan Sewa");

// The locale comes from ShownDate and not from the system, so a month name in the pattern reads
// the same on each machine. The pattern is taken as Latin-1; use plain ASCII in it.
QString dueText(const QDateTime &due, const char *pattern)
{
    return ShownDate::locale().toString(due, QString::fromLatin1(pattern));
}

// The radius of 17 is half of the fixed size of 34, which makes the button a circle; change both
// together.
QToolButton *stepButton(const QString &objectName, const QString &icon, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setIcon(Icons::icon(icon, kTeal, 20));
    b->setFixedSize(34, 34);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QToolButton{border:1px solid #b2dfdb;border-radius:17px;background:white;}"
                                    "QToolButton:disabled{border-color:#eeeeee;}"));
    return b;
}

} // namespace

// The order matters. The savings balance goes into the plan first, because build() creates the
// savings box only for a balance above zero. syncBayarDefaults() then fills the cash field, and
// refresh() comes last since it reads that field.
SewaPerpanjangSheet::SewaPerpanjangSheet(
    const Row &contract, const SewaSheetContext &context, double saldoTabungan, QWidget *parent)
    : QDialog(parent)
    , m_plan(SewaExtension::plan(contract, SewaContract::now()))
    , m_jenisKas(context.defaultJenisKas)
{
    m_plan.saldoTabungan = saldoTabungan;
    setObjectName(QStringLiteral("sewaPerpanjangSheet"));
    setWindowTitle(QStringLiteral("Perpanjang Sewa / Kamar"));
    setModal(true);
    AwesomeHelper::setToastHost(this);
    build(context);
    syncBayarDefaults();
    refresh();
}

// The single place where the inputs become amounts. refresh(), save() and proofSlip() all go
// through it, so the figures shown, stored and printed follow the same calculation. It reads the
// fields anew on each call.
SewaExtension::Amounts SewaPerpanjangSheet::amounts() const
{
    return SewaExtension::amounts(m_plan, m_periods, SewaReturn::readAmount(m_extra->text()),
        SewaReturn::readAmount(m_cash->text()), m_pakaiTabungan);
}

// Called once, from the constructor. Labels that depend on the inputs are created empty and get
// their text from the first refresh(), so that call may not be dropped.
void SewaPerpanjangSheet::build(const SewaSheetContext &context)
{
    setStyleSheet(QStringLiteral("QDialog#sewaPerpanjangSheet{background:white;}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sewaPerpanjangScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("sewaPerpanjangBody"));
    body->setStyleSheet(QStringLiteral("QWidget#sewaPerpanjangBody{background:white;}"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(12);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    addHeader(column, QStringLiteral("update"), kTeal, QStringLiteral("Perpanjang Sewa / Kamar"),
        m_plan.nama + QStringLiteral(" • ") + m_plan.unitName, QStringLiteral("sewaPerpanjang"), body);

    auto *stepRow = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *what = new QLabel(QStringLiteral("Tambah Durasi (") + m_plan.durationUnit + u')', body);
    what->setObjectName(QStringLiteral("sewaPerpanjangDurasiJudul"));
    what->setStyleSheet(QStringLiteral("font-weight:bold;"));
    texts->addWidget(what);
    m_due = new QLabel(body);
    m_due->setObjectName(QStringLiteral("sewaPerpanjangJatuhTempo"));
    m_due->setStyleSheet(QStringLiteral("color:%1;").arg(kTeal.name()));
    texts->addWidget(m_due);
    stepRow->addLayout(texts, 1);
    m_minus = stepButton(QStringLiteral("sewaPerpanjangKurang"), QStringLiteral("remove"), body);
    m_count = new QLabel(body);
    m_count->setObjectName(QStringLiteral("sewaPerpanjangJumlah"));
    m_count->setMinimumWidth(36);
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setStyleSheet(QStringLiteral("font-weight:bold;font-size:16px;"));
    auto *plus = stepButton(QStringLiteral("sewaPerpanjangTambah"), QStringLiteral("add"), body);
    stepRow->addWidget(m_minus);
    stepRow->addWidget(m_count);
    stepRow->addWidget(plus);
    column->addLayout(stepRow);
    connect(m_minus, &QToolButton::clicked, this, [this] {
        // Keeps at least one period: at 2 a click goes down to 1, at 1 it does nothing. refresh()
        // also disables the button then, but this check holds the rule on its own.
        if (m_periods < 2)
            return;
        --m_periods;
        syncBayarDefaults();
        refresh();
    });
    // No upper limit is applied here. The cash field is brought up to date before refresh(),
    // because refresh() calculates from what the field contains.
    connect(plus, &QToolButton::clicked, this, [this] {
        ++m_periods;
        syncBayarDefaults();
        refresh();
    });

    // m_extraLabel is created just below; the callback looks it up through `this` when a chip is
    // used. A chip sets only the description, not the amount, so the suggested payment stays as it
    // is.
    column->addWidget(extraChips(QStringLiteral("sewaPerpanjang"), body, [this](const QString &label) {
        m_extraLabel->setText(label);
        refresh();
    }));
    auto *extraRow = new QHBoxLayout;
    extraRow->setSpacing(10);
    m_extraLabel = new QLineEdit(body);
    m_extraLabel->setObjectName(QStringLiteral("sewaPerpanjangEkstraKeterangan"));
    m_extraLabel->setPlaceholderText(QStringLiteral("Listrik/Air/dll"));
    m_extraLabel->setMinimumHeight(34);
    extraRow->addWidget(labelled(QStringLiteral("Biaya Ekstra (Opsional)"), m_extraLabel, body), 3);
    m_extra = amountField(QStringLiteral("sewaPerpanjangEkstraNominal"), QStringLiteral("0"), body);
    extraRow->addWidget(labelled(QStringLiteral("Nominal Ekstra"), m_extra, body), 2);
    column->addLayout(extraRow);
    // textEdited reports typing only, not setText(). A new extra amount changes the total, so the
    // cash field gets a new suggestion before the summary is drawn.
    connect(m_extra, &QLineEdit::textEdited, this, [this] {
        syncBayarDefaults();
        refresh();
    });

    // Without a balance there is no savings box and m_tabungan is not assigned here, so code
    // outside this block should use m_pakaiTabungan and not the check box.
    if (m_plan.saldoTabungan > 0) {
        auto *savings = new QFrame(body);
        savings->setObjectName(QStringLiteral("sewaPerpanjangTabunganBox"));
        savings->setStyleSheet(QStringLiteral(
            "QFrame#sewaPerpanjangTabunganBox{background:#e8f5e9;border:1px solid #a5d6a7;border-radius:10px;}"));
        auto *h = new QHBoxLayout(savings);
        h->setContentsMargins(14, 10, 14, 10);
        auto *icon = new QLabel(savings);
        icon->setPixmap(Icons::pixmap(QStringLiteral("savings"), kGreen, 24));
        h->addWidget(icon);
        auto *t = new QVBoxLayout;
        auto *title = new QLabel(QStringLiteral("Potong dari Tabungan Pelanggan"), savings);
        title->setStyleSheet(QStringLiteral("font-weight:bold;"));
        t->addWidget(title);
        auto *saldo = new QLabel(QStringLiteral("Saldo: ") + Rupiah::format(m_plan.saldoTabungan), savings);
        saldo->setObjectName(QStringLiteral("sewaPerpanjangSaldo"));
        saldo->setStyleSheet(QStringLiteral("color:%1;").arg(kGreen.name()));
        t->addWidget(saldo);
        h->addLayout(t, 1);
        m_tabungan = new QCheckBox(savings);
        m_tabungan->setObjectName(QStringLiteral("sewaPerpanjangPakaiTabungan"));
        m_tabungan->setStyleSheet(QStringLiteral("QCheckBox::indicator{width:22px;height:22px;}"));
        h->addWidget(m_tabungan);
        // Switching savings on or off changes how much is left to pay in cash, so the suggested
        // payment is replaced, including one typed by hand.
        connect(m_tabungan, &QCheckBox::toggled, this, [this](bool on) {
            m_pakaiTabungan = on;
            syncBayarDefaults();
            refresh();
        });
        column->addWidget(savings);
    }

    auto *payRow = new QHBoxLayout;
    payRow->setSpacing(10);
    m_cash = amountField(QStringLiteral("sewaPerpanjangBayar"), QStringLiteral("0"), body);
    payRow->addWidget(labelled(QStringLiteral("Bayar Kas/Transfer"), m_cash, body), 1);
    m_kas = new QComboBox(body);
    m_kas->setObjectName(QStringLiteral("sewaPerpanjangKas"));
    m_kas->setMinimumHeight(34);
    for (const Row &kas : context.jenisKasList)
        m_kas->addItem(kas.value(key("nama")).toString());
    // A cash type not in the list shows nothing chosen; it is still the one saved.
    m_kas->setCurrentIndex(m_kas->findText(m_jenisKas));
    payRow->addWidget(labelled(QStringLiteral("Metode Kas"), m_kas, body), 1);
    column->addLayout(payRow);
    // Must not call syncBayarDefaults(): that would overwrite the amount while the user is typing
    // it. With textEdited, the setText() in syncBayarDefaults() does not come back here either,
    // which is why its callers refresh themselves.
    connect(m_cash, &QLineEdit::textEdited, this, [this] { refresh(); });
    // Reacts to a choice by the user only, so the setCurrentIndex() above leaves m_jenisKas alone.
    connect(m_kas, &QComboBox::activated, this, [this](int index) {
        m_jenisKas = m_kas->itemText(index);
        refresh();
    });

    m_note = new QLineEdit(body);
    m_note->setObjectName(QStringLiteral("sewaPerpanjangCatatan"));
    m_note->setMinimumHeight(34);
    column->addWidget(labelled(QStringLiteral("Catatan Perpanjangan (Opsional)"), m_note, body));

    auto *summary = new QFrame(body);
    summary->setObjectName(QStringLiteral("sewaPerpanjangRingkasan"));
    summary->setStyleSheet(QStringLiteral(
        "QFrame#sewaPerpanjangRingkasan{background:#fafafa;border:1px solid #e0e0e0;border-radius:10px;}"));
    auto *s = new QVBoxLayout(summary);
    s->setContentsMargins(14, 10, 14, 10);
    s->setSpacing(4);
    s->addWidget(summaryRow(QStringLiteral("sewaPerpanjangSumSewa"), &m_feeLabel, &m_feeAmount, summary));
    m_extraRow = summaryRow(QStringLiteral("sewaPerpanjangSumEkstra"), &m_extraRowLabel, &m_extraRowAmount, summary);
    s->addWidget(m_extraRow);
    auto *line = new QFrame(summary);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#e0e0e0;"));
    s->addWidget(line);
    // Shared by the rows below: each summaryRow() call points it at the caption of the new row, so
    // a caption must be set before the next call.
    QLabel *label = nullptr;
    s->addWidget(summaryRow(QStringLiteral("sewaPerpanjangTotal"), &label, &m_total, summary));
    label->setText(QStringLiteral("Total Tagihan:"));
    label->setStyleSheet(QStringLiteral("font-weight:bold;"));
    m_total->setStyleSheet(QStringLiteral("font-weight:bold;font-size:17px;"));
    // Kept as a whole row so refresh() can hide it when nothing remains open.
    m_restRow = summaryRow(QStringLiteral("sewaPerpanjangPiutang"), &label, &m_rest, summary);
    label->setText(QStringLiteral("Masuk Piutang:"));
    label->setStyleSheet(QStringLiteral("color:%1;").arg(kDeepOrange.name()));
    m_rest->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;").arg(kDeepOrange.name()));
    s->addWidget(m_restRow);
    column->addWidget(summary);

    m_print = new QCheckBox(QStringLiteral("Cetak bukti perpanjangan (Thermal)"), body);
    m_print->setObjectName(QStringLiteral("sewaPerpanjangCetak"));
    m_print->setChecked(true);
    column->addWidget(m_print, 0, Qt::AlignLeft);

    m_save = confirmButton(QStringLiteral("sewaPerpanjangSimpan"), kSaveText, kTeal, body);
    column->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { save(); }));
    column->addStretch(1);

    setMinimumWidth(520);
    resize(560, 720);
}

// Replaces the cash field with the suggested payment for the current periods, extra charge and
// savings choice. Whatever was typed there is lost, so call it only when one of these three has
// changed, and follow it with refresh().
void SewaPerpanjangSheet::syncBayarDefaults()
{
    m_cash->setText(
        SewaExtension::defaultCashText(m_plan, m_periods, SewaReturn::readAmount(m_extra->text()), m_pakaiTabungan));
}

// Redraws everything derived from the inputs and changes none of them, so it can be called at any
// time after build().
void SewaPerpanjangSheet::refresh()
{
    const SewaExtension::Amounts a = amounts();
    m_count->setText(QString::number(m_periods));
    m_minus->setEnabled(m_periods >= 2);
    // The new due date is counted from the contract's old due date, not from today. proofSlip()
    // uses the same call, so sheet and proof name the same moment.
    m_due->setText(QStringLiteral("Jatuh tempo baru: ")
        + dueText(SewaExtension::hitungWaktuKembaliBaru(m_plan.oldDue, m_periods, m_plan.durationUnit),
            "dd MMM yyyy, HH:mm"));
    m_feeLabel->setText(QStringLiteral("Sewa +") + QString::number(m_periods) + u' ' + m_plan.durationUnit + u':');
    m_feeAmount->setText(Rupiah::format(a.fee));
    m_extraRow->setVisible(a.extra > 0);
    // A description such as "Air" becomes the caption "Air:"; a blank one falls back to the
    // general text. The row itself depends on the amount alone, so a description without an amount
    // stays hidden.
    const QString label = m_extraLabel->text().trimmed();
    m_extraRowLabel->setText(label.isEmpty() ? QStringLiteral("Biaya Ekstra:") : label + u':');
    m_extraRowAmount->setText(Rupiah::format(a.extra));
    m_total->setText(Rupiah::format(a.total));
    // The row appears only when the payment leaves something open, which then goes to the
    // customer's receivables as its caption says.
    m_restRow->setVisible(a.openRest > 0);
    m_rest->setText(Rupiah::format(a.openRest));
}

// Stores the extension, then prints, then tells the listeners. m_processing is cleared on failure
// only; after a success it stays set, so the same sheet cannot extend the contract a second time.
void SewaPerpanjangSheet::save()
{
    if (m_processing)
        return;
    // Checked before the busy state is set, so a refusal leaves the button and the inputs as they
    // were.
    if (const QString refusal = lan::clientRefusal(QStringLiteral("Perpanjangan sewa")); !refusal.isEmpty()) {
        shortToast(this, refusal);
        return;
    }
    m_processing = true;
    setBusy(m_save, true, kSaveText);
    // Calculated once, before the write, so the stored amounts and those in the write key are the
    // same. The extra charge and the cash part come from this result and not from the raw field
    // texts.
    const SewaExtension::Amounts a = amounts();
    const QDateTime now = SewaContract::now();
    // Declared outside the try block because the proof and the signal need it after the write has
    // succeeded.
    SewaExtension::Saved result;
    try {
        // The repository lookup and the journal are evaluated inside the try as well, so a failure
        // there also ends in the message below with the button usable again. The list given to
        // keyFor() repeats the user's inputs of this call; an input added to one belongs in the
        // other.
        result = SewaExtension::save(AppRegistry::current()->get<BaseTransaksiRepository>(), *makeJournal(), m_plan,
            m_periods, m_note->text(), m_jenisKas, m_extraLabel->text(), a.extra, a.cashPart, m_pakaiTabungan,
            currentUserId(), now,
            m_saveKey.keyFor({ m_plan.idPenjualan, m_periods, m_note->text(), m_jenisKas, m_extraLabel->text(), a.extra,
                a.cashPart, m_pakaiTabungan }));
    } catch (...) {
        // One transaction: nothing was stored, the inputs stay for another try.
        m_processing = false;
        setBusy(m_save, false, kSaveText);
        shortToast(this, QStringLiteral("❌ Gagal perpanjang: ") + errorText(std::current_exception()));
        return;
    }
    // The print reports its own outcome and never fails the saving.
    if (m_print->isChecked())
        PrinterHelper::cetakBuktiPerpanjanganSewa(proofSlip(result));
    // Comes last and after the proof, which still reads the sheet's fields. A slot may close the
    // sheet, as nothing here uses it afterwards; this method does not close it.
    emit saved(result);
}

// Combines the stored result with what the sheet still shows. It recalculates from the fields, so
// call it after a successful save and before an input is changed or cleared.
PrinterHelper::PerpanjanganSlip SewaPerpanjangSheet::proofSlip(const SewaExtension::Saved &result) const
{
    const SewaExtension::Amounts a = amounts();
    PrinterHelper::PerpanjanganSlip slip;
    slip.catatan = m_note->text().trimmed();
    // Same moment as on the sheet, but with a numeric month: the pattern has MM where the sheet
    // uses MMM.
    slip.jatuhTempoBaru = dueText(
        SewaExtension::hitungWaktuKembaliBaru(m_plan.oldDue, m_periods, m_plan.durationUnit), "dd/MM/yyyy HH:mm");
    slip.jenisKas = m_jenisKas;
    slip.labelBiayaTambahan = m_extraLabel->text().trimmed();
    slip.namaPenyewa = m_plan.nama;
    slip.namaUnit = m_plan.unitName;
    // The payment is split by source, savings and cash, as amounts() divided it; the two are not
    // added up here.
    slip.bayarTabungan = a.savingsPart;
    slip.bayarTunai = a.cashPart;
    slip.biayaTambahan = a.extra;
    slip.biayaPerpanjangan = a.fee;
    slip.durasiTambah = m_periods;
    // The extension's own invoice number comes from the store's result, with "-" when there is
    // none. The contract's number below comes from the plan and is a different one.
    slip.noFakturPerpanjangan = result.noFaktur.isEmpty() ? QStringLiteral("-") : result.noFaktur;
    slip.noFakturKontrak = m_plan.noFaktur;
    slip.noHp = m_plan.phone;
    slip.satuanDurasi = m_plan.durationUnit;
    if (!result.sisaSaldoTabungan.isNull())
        slip.saldoTabungan = result.sisaSaldoTabungan.toDouble();
    return slip;
}
