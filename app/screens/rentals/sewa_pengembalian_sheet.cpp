/*
 * Builds the modal sheet that takes a rental back and the dialog that follows a stored return. The
 * constructor computes a plan from the contract once, build() lays out the widgets around it, and
 * refresh() recalculates the amounts after each edit of the fine or the extra charge. confirm()
 * reads the same fields, writes through SewaReturn::confirm and, on success, emits returned() with
 * an updated copy of the contract. SewaReturnSuccessDialog takes its values in the same order as
 * that signal, followed by the parent, and offers to send a message or print a slip.
 */
#include "sewa_pengembalian_sheet.h"

#include "sewa_actions.h"
#include "sewa_sheet_parts.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"
#include "lan/lan_protocol.h"
#include "print/printer_helper.h"
#include "rentals/sewa_contract.h"
#include "rentals/sewa_journal.h"
#include "repositories/base/base_transaksi_repository.h"
#include "services/app_registry.h"
#include "widgets/awesome_helper.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"
#include "widgets/screen_guard.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace rowval;
using namespace sewa_sheet;

namespace {

const QString kConfirmText = QStringLiteral("Konfirmasi Barang Kembali & Selesai");

// Scopes the style to the object name because QLabel and the separator lines are QFrames too: a
// plain "QFrame{border:...}" rule would draw the border around each label inside the box as well.
// The name must therefore be unique within the sheet.
QFrame *box(const QString &objectName, const QString &background, const QString &border, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border:1px solid %3;border-radius:10px;}")
                             .arg(objectName, background, border));
    return frame;
}

QString rupiah(double v)
{
    return Rupiah::format(v);
}

} // namespace

// The plan is taken once, against the time of opening, so the lateness and the suggested fine do
// not move while the sheet is open. build() has to run before refresh(), which dereferences the
// widgets build() creates.
SewaPengembalianSheet::SewaPengembalianSheet(const Row &contract, const SewaSheetContext &context, QWidget *parent)
    : QDialog(parent)
    , m_contract(contract)
    , m_plan(SewaReturn::plan(contract, SewaContract::now()))
    , m_jenisKas(context.defaultJenisKas)
{
    setObjectName(QStringLiteral("sewaPengembalianSheet"));
    setWindowTitle(QStringLiteral("Proses Pengembalian Sewa"));
    setModal(true);
    // Its failures show on the sheet itself, above the inputs they keep.
    AwesomeHelper::setToastHost(this);
    build(context);
    refresh();
}

// Parsed from the field on each call, so there is no cached amount to keep in step with the text.
// The suggested fine is only the starting text; what stands in the field is what gets charged.
double SewaPengembalianSheet::fee() const
{
    return SewaReturn::readAmount(m_fee->text());
}

double SewaPengembalianSheet::extra() const
{
    return SewaReturn::readAmount(m_extra->text());
}

// Called once, from the constructor. The contract and plan texts are written here for good; only
// the widgets kept in members are changed later by refresh(). The signal connections are made
// along the way, but nothing here may trigger refresh() before the summary labels and the cash box
// exist.
void SewaPengembalianSheet::build(const SewaSheetContext &context)
{
    setStyleSheet(QStringLiteral("QDialog#sewaPengembalianSheet{background:white;}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sewaKembaliScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("sewaKembaliBody"));
    body->setStyleSheet(QStringLiteral("QWidget#sewaKembaliBody{background:white;}"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(12);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    addHeader(column, QStringLiteral("assignment_return"), kIndigo, QStringLiteral("Proses Pengembalian Sewa"),
        m_plan.noFaktur + QStringLiteral(" • ") + textOr(m_contract.value(key("nama")), QStringLiteral("-")),
        QStringLiteral("sewaKembali"), body);

    // What comes back into stock and the guarantee to hand back.
    QFrame *goods
        = box(QStringLiteral("sewaKembaliUnitBox"), QStringLiteral("#f1f8e9"), QStringLiteral("#c5e1a5"), body);
    auto *g = new QVBoxLayout(goods);
    g->setContentsMargins(14, 12, 14, 12);
    g->setSpacing(6);
    auto *goodsTitle = new QLabel(QStringLiteral("📦 Unit yang Dikembalikan (Otomatis Masuk Stok):"), goods);
    goodsTitle->setObjectName(QStringLiteral("sewaKembaliUnitJudul"));
    goodsTitle->setStyleSheet(QStringLiteral("font-weight:bold;"));
    goodsTitle->setWordWrap(true);
    g->addWidget(goodsTitle);
    int n = 0;
    // Lists only the plan's rentalLines, whereas returned() later passes on the plan's `lines`. A
    // missing quantity counts as 1 and a missing unit reads "Unit"; the serial number is trimmed
    // first, so one made of blanks adds no "[SN: ]" part.
    for (const Row &line : m_plan.rentalLines) {
        QString text = textOr(line.value(key("nama_produk")), QStringLiteral("-")) + QStringLiteral(" (+")
            + Rupiah::quantity(numberOr(line.value(key("jumlah")), 1)) + u' '
            + textOr(line.value(key("satuan")), QStringLiteral("Unit")) + u')';
        const QString serial = textOr(line.value(key("serial_number")), QString()).trimmed();
        if (!serial.isEmpty())
            text += QStringLiteral(" [SN: ") + serial + u']';
        auto *row = new QHBoxLayout;
        auto *check = new QLabel(goods);
        check->setPixmap(Icons::pixmap(QStringLiteral("check_circle"), kGreen, 16));
        row->addWidget(check, 0, Qt::AlignTop);
        auto *label = new QLabel(text, goods);
        // The counter makes the object names distinct, in list order: sewaKembaliUnit_0,
        // sewaKembaliUnit_1 and so on.
        label->setObjectName(QStringLiteral("sewaKembaliUnit_") + QString::number(n++));
        label->setWordWrap(true);
        row->addWidget(label, 1);
        g->addLayout(row);
    }
    auto *rule = new QFrame(goods);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color:#c5e1a5;"));
    g->addWidget(rule);
    QString jaminan = QStringLiteral("Kembalikan Jaminan Penyewa: ")
        + textOr(m_contract.value(key("jenis_jaminan")), QStringLiteral("-"));
    // The fallback is an empty text here, not "-", so that a guarantee without details leaves out
    // the brackets altogether.
    const QString detail = textOr(m_contract.value(key("detail_jaminan")), QString());
    if (!detail.isEmpty())
        jaminan += QStringLiteral(" (") + detail + u')';
    auto *jaminanLabel = new QLabel(jaminan, goods);
    jaminanLabel->setObjectName(QStringLiteral("sewaKembaliJaminan"));
    jaminanLabel->setWordWrap(true);
    jaminanLabel->setStyleSheet(QStringLiteral("font-weight:bold;color:#33691e;"));
    g->addWidget(jaminanLabel);
    // fotoRow() may return null, in which case the box simply has no photo row.
    if (QWidget *photos = fotoRow(m_contract, goods))
        g->addWidget(photos);
    column->addWidget(goods);

    // How late, measured to the opening of the sheet.
    const bool late = m_plan.late.late;
    QFrame *lateBox
        = box(QStringLiteral("sewaKembaliTelat"), late ? QStringLiteral("#ffebee") : QStringLiteral("#e8f5e9"),
            late ? QStringLiteral("#ef9a9a") : QStringLiteral("#a5d6a7"), body);
    auto *l = new QHBoxLayout(lateBox);
    l->setContentsMargins(14, 10, 14, 10);
    auto *lateIcon = new QLabel(lateBox);
    lateIcon->setPixmap(
        Icons::pixmap(late ? QStringLiteral("warning") : QStringLiteral("verified"), late ? kRed : kGreen, 22));
    l->addWidget(lateIcon);
    auto *lateText = new QLabel(m_plan.infoKeterlambatan, lateBox);
    lateText->setObjectName(QStringLiteral("sewaKembaliTelatInfo"));
    lateText->setWordWrap(true);
    lateText->setStyleSheet(QStringLiteral("font-weight:bold;color:%1;").arg((late ? kRed : kGreen).name()));
    l->addWidget(lateText, 1);
    column->addWidget(lateBox);

    // The cast to qint64 drops any fraction and also keeps the text in plain digits:
    // QString::number on the double 1500000 would give "1.5e+06", on the integer it gives
    // "1500000". With no suggested fine the field starts at "0".
    m_fee = amountField(QStringLiteral("sewaKembaliDenda"),
        m_plan.dendaRekomendasi > 0 ? QString::number(qint64(m_plan.dendaRekomendasi)) : QStringLiteral("0"), body);
    column->addWidget(labelled(QStringLiteral("Denda Keterlambatan / Kerusakan (Opsional)"), m_fee, body));
    if (m_plan.dendaRekomendasi > 0) {
        auto *hint
            = new QLabel(QStringLiteral("Rekomendasi denda sesuai tarif: ") + rupiah(m_plan.dendaRekomendasi), body);
        hint->setObjectName(QStringLiteral("sewaKembaliRekomendasi"));
        hint->setStyleSheet(QStringLiteral("color:%1;font-size:11px;").arg(kRed.name()));
        column->addWidget(hint);
    }
    // Connected to textChanged, so text set by code refreshes the summary just as typing does. The
    // connection comes after the field got its initial text, because refresh() could not run yet
    // at that point.
    connect(m_fee, &QLineEdit::textChanged, this, [this] { refresh(); });

    // The callback uses m_extraLabel, which is created a few lines below. That works because it
    // captures `this` and reads the member when it is invoked, not when it is made; it must not be
    // invoked during build().
    column->addWidget(extraChips(QStringLiteral("sewaKembali"), body, [this](const QString &label) {
        m_extraLabel->setText(label);
        refresh();
    }));
    auto *extraRow = new QHBoxLayout;
    extraRow->setSpacing(10);
    m_extraLabel = new QLineEdit(body);
    m_extraLabel->setObjectName(QStringLiteral("sewaKembaliEkstraKeterangan"));
    m_extraLabel->setPlaceholderText(QStringLiteral("Listrik/Air/dll"));
    m_extraLabel->setMinimumHeight(34);
    extraRow->addWidget(labelled(QStringLiteral("Keterangan Biaya Ekstra"), m_extraLabel, body), 3);
    m_extra = amountField(QStringLiteral("sewaKembaliEkstraNominal"), QStringLiteral("0"), body);
    extraRow->addWidget(labelled(QStringLiteral("Nominal Ekstra"), m_extra, body), 2);
    column->addLayout(extraRow);
    connect(m_extra, &QLineEdit::textChanged, this, [this] { refresh(); });

    m_note = new QLineEdit(body);
    m_note->setObjectName(QStringLiteral("sewaKembaliCatatan"));
    m_note->setPlaceholderText(QStringLiteral("Cth: Barang lengkap & kondisi baik"));
    m_note->setMinimumHeight(34);
    column->addWidget(labelled(QStringLiteral("Catatan Kondisi Barang Saat Kembali"), m_note, body));

    QFrame *summary
        = box(QStringLiteral("sewaKembaliRingkasan"), QStringLiteral("#fafafa"), QStringLiteral("#e0e0e0"), body);
    auto *s = new QVBoxLayout(summary);
    s->setContentsMargins(14, 10, 14, 10);
    s->setSpacing(4);
    // Both pointers are reused: each summaryRow() call below points them at the labels of its own
    // row. Set a row's texts before the next call, or they land on the wrong row. Amounts that
    // change later go into members instead.
    QLabel *label = nullptr;
    QLabel *amount = nullptr;
    s->addWidget(summaryRow(QStringLiteral("sewaKembaliSisa"), &label, &amount, summary));
    label->setText(QStringLiteral("Sisa Kurang Bayar (DP):"));
    // Written once, since the unpaid rest belongs to the plan and no input on this sheet changes
    // it.
    amount->setText(rupiah(m_plan.sisaKurangBayar));
    amount->setStyleSheet(QStringLiteral("font-weight:bold;color:%1;")
                              .arg(m_plan.sisaKurangBayar > 0 ? kDeepOrange.name() : QStringLiteral("#212121")));
    s->addWidget(summaryRow(QStringLiteral("sewaKembaliSumDenda"), &label, &m_sumDenda, summary));
    label->setText(QStringLiteral("Denda Sewa:"));
    // The whole row is kept as a member, next to its two labels, so refresh() can hide it when
    // there is no extra charge.
    m_extraRow = summaryRow(QStringLiteral("sewaKembaliSumEkstra"), &m_extraRowLabel, &m_extraRowAmount, summary);
    s->addWidget(m_extraRow);
    auto *line = new QFrame(summary);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#e0e0e0;"));
    s->addWidget(line);
    s->addWidget(summaryRow(QStringLiteral("sewaKembaliTotal"), &label, &m_total, summary));
    label->setText(QStringLiteral("Total Dibayar Saat Kembali:"));
    label->setStyleSheet(QStringLiteral("font-weight:bold;"));
    m_total->setStyleSheet(QStringLiteral("font-weight:bold;font-size:17px;color:%1;").arg(kGreen.name()));
    column->addWidget(summary);

    // The combo box sits in a container of its own so that caption and list hide together. It
    // starts hidden, and refresh() decides whether it shows.
    m_kasBox = new QWidget(body);
    auto *k = new QVBoxLayout(m_kasBox);
    k->setContentsMargins(0, 0, 0, 0);
    m_kas = new QComboBox(m_kasBox);
    m_kas->setObjectName(QStringLiteral("sewaKembaliKas"));
    m_kas->setMinimumHeight(34);
    for (const Row &kas : context.jenisKasList)
        m_kas->addItem(kas.value(key("nama")).toString());
    // findText() gives -1 when the default cash type is not in the list, and the box then shows no
    // choice. m_jenisKas keeps its value all the same and is what confirm() saves.
    m_kas->setCurrentIndex(m_kas->findText(m_jenisKas));
    k->addWidget(labelled(QStringLiteral("Masuk ke Kas / Metode Pembayaran"), m_kas, m_kasBox));
    m_kasBox->setVisible(false);
    // `activated` fires only when the user picks an entry, so setting the index by code never
    // overwrites m_jenisKas.
    connect(m_kas, &QComboBox::activated, this, [this](int index) {
        m_jenisKas = m_kas->itemText(index);
        refresh();
    });
    column->addWidget(m_kasBox);
    // A marker for refresh(): without cash types there is nothing to choose, so the box stays
    // hidden even when money is due, and the default from the context is saved.
    if (context.jenisKasList.isEmpty())
        m_kasBox->setProperty("noKas", true);

    m_confirm = confirmButton(QStringLiteral("sewaKembaliKonfirmasi"), kConfirmText, kIndigo, body);
    column->addWidget(m_confirm);
    connect(m_confirm, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { confirm(); }));
    DialogKeys::setPrimary(this, m_confirm);
    column->addStretch(1);

    setMinimumWidth(520);
    resize(560, 720);
}

// Brings everything that depends on the inputs up to date from the current field texts. It only
// reads the inputs and never writes to them, so calling it from their textChanged signals cannot
// loop.
void SewaPengembalianSheet::refresh()
{
    const double f = fee();
    const double e = extra();
    const double collect = SewaReturn::amountToCollect(f, m_plan.sisaKurangBayar, e);
    m_sumDenda->setText(rupiah(f));
    // An extra charge of zero takes the row out of the summary; its texts are still set below,
    // ready for when it shows again.
    m_extraRow->setVisible(e > 0);
    const QString label = m_extraLabel->text().trimmed();
    // The label typed by the user names the row, for example "Listrik" gives "Listrik:". A blank
    // one falls back to the general wording.
    m_extraRowLabel->setText(label.isEmpty() ? QStringLiteral("Biaya Utilitas / Ekstra:") : label + u':');
    m_extraRowAmount->setText(rupiah(e));
    m_total->setText(rupiah(collect));
    // A cash type is asked for only when there is money to collect and a list to choose from.
    m_kasBox->setVisible(collect > 0 && !m_kasBox->property("noKas").toBool());
}

// Stores the return and announces it. It is public, so it can be called without the button, and
// the guard at the top, not the button's state, is what stops a second run. On success
// m_processing stays true, so this sheet cannot store the return again.
void SewaPengembalianSheet::confirm()
{
    if (m_processing)
        return;
    // A non-empty text means this station may not do the return. The check comes before
    // m_processing is set, so leaving here keeps the sheet usable.
    if (const QString refusal = lan::clientRefusal(QStringLiteral("Pengembalian sewa")); !refusal.isEmpty()) {
        shortToast(this, refusal);
        return;
    }
    m_processing = true;
    setBusy(m_confirm, true, kConfirmText);
    // The inputs are read once into locals, so the write, its key and the signal all carry the
    // same note and amounts.
    const QString note = m_note->text().trimmed();
    const double f = fee();
    const double e = extra();
    try {
        // Mind the order of the two amounts: the extra charge comes before the fine here, but
        // after it in returned(). Both are doubles, so a swap would compile without a warning. The
        // key is requested with the values the user can change plus the sale's id; a new input
        // that affects the write belongs in that list too.
        SewaReturn::confirm(AppRegistry::current()->get<BaseTransaksiRepository>(), *makeJournal(), m_plan, note,
            m_jenisKas, m_extraLabel->text(), e, f, currentUserId(), SewaContract::now(),
            m_saveKey.keyFor({ m_plan.idPenjualan, note, m_jenisKas, m_extraLabel->text(), e, f }));
    } catch (...) {
        // Nothing was stored: every input stays for another try.
        m_processing = false;
        setBusy(m_confirm, false, kConfirmText);
        shortToast(this, QStringLiteral("Terjadi kesalahan: ") + errorText(std::current_exception()));
        return;
    }
    // The listener gets a changed copy, and m_contract keeps the values from the opening. Only the
    // return time, the total and the paid amount are replaced; status_sewa still has its old value
    // in this copy.
    Row copy = m_contract;
    copy.insert(key("waktu_kembali_aktual"), IsoDate::toText(SewaContract::now()));
    // As the store left it: the charges raise the total, and what was taken
    // now is paid.
    const double total = rowval::textform::real(m_contract.value(key("total")));
    const double bayar = rowval::textform::real(m_contract.value(key("bayar")));
    // With a total of 500000, a fine of 50000 and an extra charge of 20000, the copy's total
    // becomes 570000. The unpaid rest is not added, since it is already part of the old total.
    copy.insert(key("total"), total + f + e);
    // Uses the same call with the same arguments as refresh(), so the amount counted as paid is
    // the one the sheet showed as due.
    copy.insert(key("bayar"), bayar + SewaReturn::amountToCollect(f, m_plan.sisaKurangBayar, e));
    // Outside the try block, so an exception from a listener is not reported as a failed return.
    // It is also the last statement: nothing here touches the sheet after a slot may have closed
    // it. Closing is left to the receiver.
    emit returned(note, m_plan.lines, m_jenisKas, copy, m_plan.sisaKurangBayar, f, e, m_extraLabel->text());
}

// Takes all values by copy into the button handlers, so it does not depend on the return sheet
// that produced them. Nothing is stored here: "Tutup" merely closes, and the other two buttons
// accept the dialog before they start their work.
SewaReturnSuccessDialog::SewaReturnSuccessDialog(const QString &catatan, const Rows &lines, const QString &jenisKas,
    const Row &rowCopy, double sisaKurangBayar, double denda, double biayaTambahan, const QString &labelBiayaTambahan,
    QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("sewaKembaliBerhasil"));
    setWindowTitle(QStringLiteral("Pengembalian Berhasil!"));
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog#sewaKembaliBerhasil{background:white;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 16);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(QStringLiteral("check_circle"), kGreen, 28));
    head->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Pengembalian Berhasil!"), this);
    title->setObjectName(QStringLiteral("sewaKembaliBerhasilJudul"));
    title->setStyleSheet(QStringLiteral("font-size:17px;font-weight:bold;"));
    head->addWidget(title, 1);
    column->addLayout(head);
    auto *text = new QLabel(QStringLiteral("Stok unit untuk faktur ")
            + textOr(rowCopy.value(key("no_faktur")), QStringLiteral("-"))
            + QStringLiteral(" telah dikembalikan ke gudang dan kontrak sewa ditandai SELESAI.\n\n"
                             "Apakah Anda ingin mencetak Bukti Pengembalian Sewa?"),
        this);
    text->setObjectName(QStringLiteral("sewaKembaliBerhasilTeks"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    auto *close = new QPushButton(QStringLiteral("Tutup"), this);
    close->setObjectName(QStringLiteral("sewaKembaliBerhasilTutup"));
    close->setFlat(true);
    auto *wa = new QPushButton(Icons::icon(QStringLiteral("chat"), kGreen, 18), QStringLiteral("Kirim WA"), this);
    wa->setObjectName(QStringLiteral("sewaKembaliBerhasilWa"));
    wa->setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;border-radius:8px;padding:7px 14px;color:%1;"
                                     "background:white;}")
                          .arg(kGreen.name()));
    auto *print
        = new QPushButton(Icons::icon(QStringLiteral("print"), Qt::white, 18), QStringLiteral("Cetak Bukti"), this);
    print->setObjectName(QStringLiteral("sewaKembaliBerhasilCetak"));
    print->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:8px;padding:8px 14px;color:white;"
                                        "background:%1;font-weight:bold;}")
                             .arg(kIndigo.name()));
    buttons->addWidget(close);
    buttons->addStretch(1);
    buttons->addWidget(wa);
    buttons->addWidget(print);
    column->addLayout(buttons);
    setMinimumWidth(440);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Both hand over to work of their own once the dialog is gone.
    QPointer<QWidget> owner = parent;
    connect(wa, &QPushButton::clicked, this, [this, owner, rowCopy] {
        // The copy from the return sheet still carries the old rental status, so "selesai" is set
        // here for the message. A local copy is needed because the captured row is const inside
        // the lambda.
        Row finished = rowCopy;
        finished.insert(key("status_sewa"), QStringLiteral("selesai"));
        accept();
        ScreenGuard::run(owner.data(), [&] { kirimWaPengingat(owner.data(), finished); });
    });
    connect(print, &QPushButton::clicked, this,
        [this, catatan, lines, jenisKas, rowCopy, sisaKurangBayar, denda, biayaTambahan, labelBiayaTambahan] {
            accept();
            // The slip is filled completely from the captured values, so the deferred call below
            // needs nothing from the dialog.
            PrinterHelper::PengembalianSlip slip;
            slip.catatan = catatan;
            slip.items = lines;
            slip.jenisKas = jenisKas;
            slip.penjualan = rowCopy;
            slip.sisaSewa = sisaKurangBayar;
            slip.denda = denda;
            slip.biayaTambahan = biayaTambahan;
            slip.labelBiayaTambahan = labelBiayaTambahan;
            // A zero timer runs the print from the event loop, after this click handler has
            // returned and the dialog has had its chance to close. The slip is captured by value
            // and no context object is given, so the call still happens if the dialog is deleted
            // first.
            QTimer::singleShot(0, [slip] { PrinterHelper::cetakBuktiPengembalianSewa(slip); });
        });
}
