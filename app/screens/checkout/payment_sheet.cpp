#include "payment_sheet.h"

#include "debt_question.h"

#include "checkout/checkout_money.h"
#include "checkout/penjualan_controller.h"
#include "database/row_values.h"
#include "formats/rupiah.h"
#include "formats/shown_date.h"
#include "services/permission_service.h"
#include "widgets/awesome_helper.h"
#include "widgets/currency_input_formatter.h"
#include "widgets/dialog_keys.h"
#include "widgets/file_dialog_texts.h"
#include "widgets/form_rules.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/no_typed_keys.h"
#include "widgets/number_fields.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace rowval;

namespace {

QString k(const char *name)
{
    return QString::fromLatin1(name);
}

PaymentSheet::PhotoPicker &picker()
{
    static PaymentSheet::PhotoPicker p = [](QWidget *parent) {
        QFileDialog dialog(
            parent, QStringLiteral("Pilih Foto"), {}, QStringLiteral("Gambar (*.jpg *.jpeg *.png *.webp)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        FileDialogTexts::apply(&dialog);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    return p;
}

QFrame *box(QWidget *parent, const char *name, const QString &style)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setStyleSheet(QStringLiteral("#%1{%2}").arg(QString::fromLatin1(name), style));
    return f;
}

QLabel *label(const QString &text, QWidget *parent, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit *field(QWidget *parent, const char *name, const QString &placeholder = {})
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setPlaceholderText(placeholder);
    e->setMinimumHeight(34);
    return e;
}

const QStringList &jaminanChoices()
{
    static const QStringList c { QStringLiteral("KTP Asli"), QStringLiteral("SIM A / C"), QStringLiteral("STNK / BPKB"),
        QStringLiteral("Kartu Pelajar/Mhs"), QStringLiteral("Deposit Uang"), QStringLiteral("Tanpa Jaminan"),
        QStringLiteral("Lainnya") };
    return c;
}

} // namespace

void PaymentSheet::setPhotoPicker(PhotoPicker p)
{
    picker() = std::move(p);
}

PaymentSheet::PaymentSheet(PenjualanController &controller, QWidget *parent)
    : QDialog(parent)
    , m_c(controller)
{
    setObjectName(QStringLiteral("PaymentSheet"));
    setWindowTitle(QStringLiteral("Pembayaran"));
    setStyleSheet(QStringLiteral("QDialog#PaymentSheet{background:white;}"
                                 "QLineEdit[readOnly=\"true\"]{background:#eef2f7;color:#64748b;}"));
    for (const Row &kas : m_c.daftarJenisKas())
        m_activeJenisKas.append({ intOr(kas.value(k("id")), 0), textOr(kas.value(k("nama")), QString()) });
    if (!m_activeJenisKas.isEmpty()) {
        m_selectedJenisKasId = m_activeJenisKas.first().first;
        for (const auto &kas : m_activeJenisKas) {
            if (m_c.idJenisKas() && kas.first == *m_c.idJenisKas())
                m_selectedJenisKasId = kas.first;
        }
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (m_activeJenisKas.isEmpty()) {
        auto *none = label(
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
    resize(kWidth, std::clamp(wanted, std::min(240, maxH), maxH));
}

void PaymentSheet::build()
{
    auto *v = new QVBoxLayout(m_body);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(10);
    const QString primary = LiveTheme::primary().name();

    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(label(QStringLiteral("Total Tagihan"), m_body));
    m_total = label(QString(), m_body, "sheetTotal");
    m_total->setStyleSheet(QStringLiteral("font-size:22px;font-weight:900;color:%1;").arg(primary));
    totalRow->addStretch();
    totalRow->addWidget(m_total);
    v->addLayout(totalRow);

    // ---- rental contract ----
    m_sewaBox
        = box(m_body, "sewaBox", QStringLiteral("background:#f5f7ff;border:1px solid #c5cae9;border-radius:10px;"));
    auto *sv = new QVBoxLayout(m_sewaBox);
    auto *sh = label(QStringLiteral("Data Kontrak & Jaminan Sewa (Wajib)"), m_sewaBox);
    sh->setStyleSheet(QStringLiteral("font-weight:bold;color:#303f9f;"));
    sv->addWidget(sh);
    m_konsumenCard = box(m_sewaBox, "sewaKonsumenCard", QStringLiteral("background:white;border-radius:8px;"));
    auto *kc = new QHBoxLayout(m_konsumenCard);
    m_konsumenText = label(QString(), m_konsumenCard, "sewaKonsumenText");
    m_konsumenText->setWordWrap(true);
    kc->addWidget(m_konsumenText, 1);
    auto *ubah = new QPushButton(QStringLiteral("Ubah"), m_konsumenCard);
    ubah->setObjectName(QStringLiteral("sewaUbah"));
    kc->addWidget(ubah);
    connect(ubah, &QPushButton::clicked, this, [this] {
        m_editKonsumen = true;
        refresh();
    });
    sv->addWidget(m_konsumenCard);
    m_konsumenForm = new QWidget(m_sewaBox);
    auto *kf = new QVBoxLayout(m_konsumenForm);
    kf->setContentsMargins(0, 0, 0, 0);
    auto *hintRow = new QHBoxLayout;
    m_konsumenHint = label(QString(), m_konsumenForm, "sewaHint");
    m_konsumenHint->setWordWrap(true);
    hintRow->addWidget(m_konsumenHint, 1);
    m_selesai = new QPushButton(QStringLiteral("Selesai"), m_konsumenForm);
    m_selesai->setObjectName(QStringLiteral("sewaSelesai"));
    m_selesai->setFlat(true);
    connect(m_selesai, &QPushButton::clicked, this, [this] {
        m_editKonsumen = false;
        refresh();
    });
    hintRow->addWidget(m_selesai);
    kf->addLayout(hintRow);
    auto *fields = new QGridLayout;
    fields->addWidget(label(QStringLiteral("Nama Pelanggan / Penyewa *"), m_konsumenForm), 0, 0);
    fields->addWidget(label(QStringLiteral("No. HP / WA *"), m_konsumenForm), 0, 1);
    m_sewaNama = field(m_konsumenForm, "sewaNama", QStringLiteral("Ketik nama pelanggan..."));
    m_sewaNoHp = field(m_konsumenForm, "sewaNoHp", QStringLiteral("08xxxx"));
    m_sewaNoHp->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    fields->addWidget(m_sewaNama, 1, 0);
    fields->addWidget(m_sewaNoHp, 1, 1);
    kf->addLayout(fields);
    // While the cashier types the form stays (it folds into the card only by
    // "Selesai" or a chosen customer), so no keystroke lands in another field.
    connect(m_sewaNama, &QLineEdit::textEdited, this, ScreenGuard::slot(this, [this](const QString &t) {
        m_editKonsumen = true;
        m_c.setNama(t);
        refresh();
    }));
    connect(m_sewaNoHp, &QLineEdit::textEdited, this, ScreenGuard::slot(this, [this](const QString &t) {
        m_editKonsumen = true;
        m_c.setNoHp(t);
        refresh();
    }));
    m_sewaSaran = new QListWidget(m_konsumenForm);
    m_sewaSaran->setObjectName(QStringLiteral("sewaSaran"));
    m_sewaSaran->setMaximumHeight(130);
    connect(m_sewaSaran, &QListWidget::itemClicked, this, ScreenGuard::slot(this, [this](QListWidgetItem *item) {
        const int i = m_sewaSaran->row(item);
        if (i >= 0 && i < m_c.saranKonsumen().size()) {
            const Row chosen = m_c.saranKonsumen().at(i);
            m_c.pilihKonsumen(chosen);
        }
        m_editKonsumen = false;
        refresh();
        recalculate();
    }));
    kf->addWidget(m_sewaSaran);
    sv->addWidget(m_konsumenForm);

    auto *kembaliRow = new QHBoxLayout;
    kembaliRow->addWidget(label(QStringLiteral("Batas Kembali: "), m_sewaBox));
    m_kembali = new QDateTimeEdit(m_sewaBox);
    m_kembali->setObjectName(QStringLiteral("sewaBatasKembali"));
    m_kembali->setCalendarPopup(true);
    m_kembali->setLocale(ShownDate::locale());
    m_kembali->setDisplayFormat(QStringLiteral("dd MMM yyyy, HH:mm"));
    const QDateTime now = QDateTime::currentDateTime();
    m_kembali->setDateTimeRange(now.addDays(-1), now.addDays(730));
    m_kembali->setDateTime(m_c.waktuKembaliRencana().isValid() ? m_c.waktuKembaliRencana() : now.addDays(1));
    connect(m_kembali, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &dt) {
        QDateTime at = dt;
        at.setTime(QTime(dt.time().hour(), dt.time().minute()));
        m_c.setWaktuSewa(m_c.waktuAmbilSewa(), at);
    });
    // The due date changes only through its calendar: typed keys (a stray
    // phone number, a scan) never move it unseen.
    NoTypedKeys::on(m_kembali);
    kembaliRow->addWidget(m_kembali, 1);
    sv->addLayout(kembaliRow);
    auto *jRow = new QGridLayout;
    jRow->addWidget(label(QStringLiteral("Jenis Jaminan"), m_sewaBox), 0, 0);
    jRow->addWidget(label(QStringLiteral("No. Identitas / Kelengkapan"), m_sewaBox), 0, 1);
    m_jaminan = new QComboBox(m_sewaBox);
    m_jaminan->setObjectName(QStringLiteral("sewaJaminan"));
    m_jaminan->addItems(jaminanChoices());
    m_jaminan->setCurrentText(m_c.jenisJaminan());
    connect(m_jaminan, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (!t.isEmpty())
            m_c.setJenisJaminan(t);
    });
    m_detailJaminan = field(m_sewaBox, "sewaDetailJaminan", QStringLiteral("Cth: NIK / Tas + Charger"));
    m_detailJaminan->setText(m_c.detailJaminan());
    connect(m_detailJaminan, &QLineEdit::textEdited, this, [this](const QString &t) { m_c.setDetailJaminan(t); });
    jRow->addWidget(m_jaminan, 1, 0);
    jRow->addWidget(m_detailJaminan, 1, 1);
    sv->addLayout(jRow);
    sv->addWidget(label(QStringLiteral("Dokumentasi Foto Jaminan & Penyewa (Opsional):"), m_sewaBox));
    auto *tiles = new QHBoxLayout;
    auto tile = [&](const QString &title, const char *name, const char *removeName, bool identitas, QPushButton *&btn,
                    QPushButton *&remove) {
        auto *t = new QWidget(m_sewaBox);
        auto *th = new QHBoxLayout(t);
        th->setContentsMargins(0, 0, 0, 0);
        btn = new QPushButton(title, t);
        btn->setObjectName(QString::fromLatin1(name));
        btn->setMinimumHeight(54);
        btn->setIconSize(QSize(42, 42));
        th->addWidget(btn, 1);
        remove = new QPushButton(t);
        remove->setObjectName(QString::fromLatin1(removeName));
        remove->setIcon(Icons::icon(QStringLiteral("close"), QColor(0xe5, 0x39, 0x35), 16));
        remove->setFlat(true);
        remove->setToolTip(QStringLiteral("Hapus foto"));
        th->addWidget(remove);
        connect(btn, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, identitas, title] {
            const QString path = identitas ? m_c.fotoIdentitasPath() : m_c.fotoPenyewaPath();
            if (!path.isEmpty() && QFileInfo::exists(path)) {
                auto *preview = new QDialog(this);
                preview->setObjectName(QStringLiteral("fotoPreview"));
                preview->setAttribute(Qt::WA_DeleteOnClose);
                preview->setWindowTitle(title);
                auto *pv = new QVBoxLayout(preview);
                auto *img = new QLabel(preview);
                const int maxH = screen() ? int(screen()->availableGeometry().height() * 0.65) : 480;
                img->setPixmap(QPixmap(path).scaled(QSize(640, maxH), Qt::KeepAspectRatio, Qt::SmoothTransformation));
                auto *scroll = new QScrollArea(preview);
                scroll->setWidget(img);
                pv->addWidget(scroll);
                auto *close = new QPushButton(QStringLiteral("Tutup"), preview);
                close->setObjectName(QStringLiteral("fotoPreviewTutup"));
                connect(close, &QPushButton::clicked, preview, &QDialog::accept);
                pv->addWidget(close);
                preview->open();
                return;
            }
            takePhoto(identitas);
        }));
        connect(remove, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, identitas] {
            m_c.hapusFotoSewa(identitas);
            refresh();
        }));
        tiles->addWidget(t);
    };
    tile(QStringLiteral("Foto KTP / Identitas"), "fotoIdentitas", "fotoIdentitasHapus", true, m_fotoIdentitas,
        m_hapusIdentitas);
    tile(
        QStringLiteral("Foto Penyewa / Unit"), "fotoPenyewa", "fotoPenyewaHapus", false, m_fotoPenyewa, m_hapusPenyewa);
    sv->addLayout(tiles);
    v->addWidget(m_sewaBox);

    // ---- old debt ----
    m_hutangBox = box(m_body, "hutangBox", QStringLiteral("background:#fff3e0;border-radius:10px;"));
    auto *hv = new QVBoxLayout(m_hutangBox);
    m_hutangCheck = new QCheckBox(QStringLiteral("Sertakan bayar hutang lama?"), m_hutangBox);
    m_hutangCheck->setObjectName(QStringLiteral("bayarHutangCheck"));
    hv->addWidget(m_hutangCheck, 0, Qt::AlignLeft);
    m_hutangSisa = label(QString(), m_hutangBox, "hutangSisa");
    hv->addWidget(m_hutangSisa);
    m_cicilan = field(m_hutangBox, "cicilanField", QStringLiteral("Jumlah Cicil Hutang"));
    CurrencyInputFormatter::attach(m_cicilan, CurrencyInputFormatter::Input::DigitsOnly);
    hv->addWidget(m_cicilan);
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
    auto *splitSub = label(QStringLiteral("Bayar pakai Tunai + Tranfer dll"), m_body, "splitSubtitle");
    splitSub->setStyleSheet(QStringLiteral("color:#64748b;font-size:11px;"));
    v->addWidget(splitSub);
    connect(m_split, &QCheckBox::toggled, splitSub, [] {});
    connect(m_split, &QCheckBox::clicked, this, ScreenGuard::slot(this, [this](bool on) {
        m_c.setSplitPayment(on, {});
        if (!on)
            writeBayar(m_c.hitungPembayaran().total);
        recalculate();
    }));
    v->addWidget(label(QStringLiteral("Diskon Faktur (nominal)"), m_body));
    m_diskon = field(m_body, "diskonFakturField");
    m_diskon->setText(m_c.diskonFakturText());
    // Without the grant the invoice discount is shown, not edited.
    m_diskon->setReadOnly(!m_c.canEditDiscount());
    connect(m_diskon, &QLineEdit::textEdited, this, ScreenGuard::slot(this, [this](const QString &t) {
        m_c.setDiskonFakturText(t);
        NumberFields::show(m_diskonError, CheckoutMoney::bacaDiskon(t));
        recalculate();
    }));
    v->addWidget(m_diskon);
    m_diskonError = NumberFields::errorLabel(QStringLiteral("diskonFakturError"), m_body);
    v->addWidget(m_diskonError);
    NumberFields::show(m_diskonError, CheckoutMoney::bacaDiskon(m_diskon->text()));
    auto *rows = new QGridLayout;
    m_pajakLabel = label(QString(), m_body, "pajakLabel");
    m_pajak = label(QString(), m_body, "pajakValue");
    m_layananLabel = label(QStringLiteral("Biaya Layanan"), m_body, "layananLabel");
    m_layanan = label(QString(), m_body, "layananValue");
    rows->addWidget(m_pajakLabel, 0, 0);
    rows->addWidget(m_pajak, 0, 1, Qt::AlignRight);
    rows->addWidget(m_layananLabel, 1, 0);
    rows->addWidget(m_layanan, 1, 1, Qt::AlignRight);
    v->addLayout(rows);

    // ---- split payment ----
    m_splitBox = box(m_body, "splitBox", QStringLiteral("background:#f8fafc;border-radius:10px;"));
    auto *spv = new QVBoxLayout(m_splitBox);
    auto *entries = new QWidget(m_splitBox);
    entries->setObjectName(QStringLiteral("splitEntries"));
    m_splitEntries = new QVBoxLayout(entries);
    m_splitEntries->setContentsMargins(0, 0, 0, 0);
    spv->addWidget(entries);
    m_splitTotal = label(QString(), m_splitBox, "splitTotal");
    m_splitTotal->setStyleSheet(QStringLiteral("font-weight:bold;"));
    spv->addWidget(m_splitTotal);
    spv->addWidget(label(QStringLiteral("Tambah Pembayaran"), m_splitBox));
    auto *entryRow = new QHBoxLayout;
    m_splitKas = new QComboBox(m_splitBox);
    m_splitKas->setObjectName(QStringLiteral("splitJenisKas"));
    m_splitNominal = field(m_splitBox, "splitNominal", QStringLiteral("Nominal"));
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
    connect(m_isiSisa, &QPushButton::clicked, this,
        [this] { m_splitNominal->setText(CheckoutMoney::tulisField(m_c.hitungPembayaran().sisaSplit)); });
    v->addWidget(m_splitBox);

    // ---- single payment ----
    m_singleBox = new QWidget(m_body);
    auto *sgl = new QVBoxLayout(m_singleBox);
    sgl->setContentsMargins(0, 0, 0, 0);
    sgl->addWidget(label(QStringLiteral("Jenis Kas"), m_singleBox));
    m_kas = new QComboBox(m_singleBox);
    m_kas->setObjectName(QStringLiteral("jenisKasCombo"));
    sgl->addWidget(m_kas);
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
    m_bayarLabel = label(QString(), m_singleBox, "bayarLabel");
    m_bayarLabel->setWordWrap(true);
    sgl->addWidget(m_bayarLabel);
    m_bayar = field(m_singleBox, "bayarField");
    m_bayar->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;"));
    CurrencyInputFormatter::attach(m_bayar, CurrencyInputFormatter::Input::DigitsOnly);
    connect(m_bayar, &QLineEdit::textEdited, this, ScreenGuard::slot(this, [this](const QString &t) {
        m_c.setBayarText(t);
        recalculate();
    }));
    sgl->addWidget(m_bayar);
    v->addWidget(m_singleBox);

    m_catatan = new QPlainTextEdit(m_c.catatanNota(), m_body);
    m_catatan->setObjectName(QStringLiteral("catatanNotaField"));
    m_catatan->setPlaceholderText(QStringLiteral("Catatan Nota (opsional)"));
    m_catatan->setFixedHeight(56);
    connect(m_catatan, &QPlainTextEdit::textChanged, this, [this] { m_c.setCatatanNota(m_catatan->toPlainText()); });
    v->addWidget(m_catatan);

    // ---- savings ----
    m_tabunganBox = box(m_body, "tabunganBox", QStringLiteral("background:#e8f5e9;border-radius:10px;"));
    auto *tv = new QVBoxLayout(m_tabunganBox);
    auto *tr = new QHBoxLayout;
    auto *tl = new QVBoxLayout;
    auto *tt = label(QStringLiteral("Bayar Pakai Tabungan"), m_tabunganBox);
    tt->setStyleSheet(QStringLiteral("font-weight:bold;"));
    tl->addWidget(tt);
    m_saldo = label(QString(), m_tabunganBox, "saldoTabunganLabel");
    tl->addWidget(m_saldo);
    tr->addLayout(tl, 1);
    m_tabungan = new QCheckBox(m_tabunganBox);
    m_tabungan->setObjectName(QStringLiteral("tabunganSwitch"));
    tr->addWidget(m_tabungan);
    tv->addLayout(tr);
    m_tabunganRow = new QWidget(m_tabunganBox);
    auto *trow = new QHBoxLayout(m_tabunganRow);
    trow->setContentsMargins(0, 0, 0, 0);
    trow->addWidget(label(QStringLiteral("Rp "), m_tabunganRow));
    m_tabunganField = field(m_tabunganRow, "tabunganField", QStringLiteral("Nominal Tabungan Dipakai"));
    CurrencyInputFormatter::attach(m_tabunganField, CurrencyInputFormatter::Input::DigitsOnly);
    trow->addWidget(m_tabunganField, 1);
    auto *maks = new QPushButton(QStringLiteral("Maks"), m_tabunganRow);
    maks->setObjectName(QStringLiteral("tabunganMaks"));
    trow->addWidget(maks);
    tv->addWidget(m_tabunganRow);
    connect(m_tabungan, &QCheckBox::clicked, this, ScreenGuard::slot(this, [this](bool on) { setTabungan(on, true); }));
    connect(maks, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { setTabungan(true, false); }));
    connect(m_tabunganField, &QLineEdit::textEdited, this, ScreenGuard::slot(this, [this](const QString &t) {
        m_c.setNominalTabunganText(t);
        recalculate();
    }));
    v->addWidget(m_tabunganBox);

    // ---- change ----
    m_kembalianBox = box(m_body, "kembalianBox", QString());
    auto *kb = new QHBoxLayout(m_kembalianBox);
    m_kembalianLabel = label(QString(), m_kembalianBox, "kembalianLabel");
    m_kembalian = label(QString(), m_kembalianBox, "kembalianValue");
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
    connect(m_pending, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
        PenjualanController &c = m_c;
        accept();
        c.simpanOpenBill();
    }));
    connect(m_simpan, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { submit(false); }));
    connect(m_cetak, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { submit(true); }));
    // No second sale while one is being stored.
    connect(&m_c, &PenjualanController::changed, this, [this] {
        for (QPushButton *b : { m_pending, m_simpan, m_cetak })
            b->setEnabled(!m_c.isSaving());
    });
    v->addStretch();
}

bool PaymentSheet::isGuest() const
{
    const QString nama = m_c.nama().trimmed();
    const QString hp = m_c.noHp().trimmed();
    return nama.isEmpty() || nama.compare(QLatin1String("guest"), Qt::CaseInsensitive) == 0 || hp.isEmpty()
        || hp == QLatin1String("00000");
}

void PaymentSheet::writeBayar(double value)
{
    m_c.setBayarText(CheckoutMoney::tulisField(value));
    m_bayar->setText(m_c.bayarText());
}

void PaymentSheet::setTabungan(bool on, bool fromSwitch)
{
    if (fromSwitch)
        m_c.setPakaiTabungan(on);
    const double total = m_c.hitungPembayaran().total;
    if (on) {
        const double used = std::min(m_c.saldoTabungan(), total);
        m_c.setNominalTabunganText(CheckoutMoney::tulisField(used));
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

void PaymentSheet::recalculate()
{
    const PenjualanController::Pembayaran p = m_c.hitungPembayaran();
    if (p.cicilanDipotong) {
        m_c.setBayarHutangLamaText(CheckoutMoney::tulisField(p.cicilan));
        m_cicilan->setText(m_c.bayarHutangLamaText());
    }
    refresh();
}

void PaymentSheet::refresh()
{
    if (!m_body || m_refreshing)
        return;
    m_refreshing = true;
    const PenjualanController::Pembayaran p = m_c.hitungPembayaran();
    m_total->setText(Rupiah::format(p.total));
    const bool sewa = m_c.hasSewaInCart();
    m_sewaBox->setVisible(sewa);
    if (sewa) {
        const QString nama = m_c.nama().trimmed(), hp = m_c.noHp().trimmed();
        const bool filled = !nama.isEmpty() && nama.compare(QLatin1String("guest"), Qt::CaseInsensitive) != 0
            && !hp.isEmpty() && hp != QLatin1String("00000");
        const bool card = filled && !m_editKonsumen;
        m_konsumenCard->setVisible(card);
        m_konsumenForm->setVisible(!card);
        m_konsumenText->setText(QStringLiteral("<b>Pelanggan / Penyewa: ") + nama.toHtmlEscaped()
            + QStringLiteral("</b><br>No. HP/WA: ") + hp.toHtmlEscaped() + QStringLiteral(" • ")
            + (m_c.isKonsumenTerdaftar() ? QStringLiteral("Pelanggan Terdaftar (Bisa DP/Piutang)")
                                         : QStringLiteral("Pelanggan Baru (Otomatis Disimpan)")));
        m_selesai->setVisible(filled);
        m_konsumenHint->setText(filled
                ? (m_c.isKonsumenTerdaftar() ? QStringLiteral("Pelanggan terdaftar terpilih (Bisa DP / Piutang)")
                                             : QStringLiteral("Penyewa baru otomatis tersimpan ke Pelanggan "
                                                              "(Bisa DP / Piutang)"))
                : QStringLiteral("Ketik untuk cari Pelanggan lama, atau isi Nama & No. HP "
                                 "Penyewa baru:"));
        if (m_sewaNama->text() != m_c.nama())
            m_sewaNama->setText(m_c.nama());
        if (m_sewaNoHp->text() != m_c.noHp())
            m_sewaNoHp->setText(m_c.noHp());
        m_sewaSaran->clear();
        for (const Row &s : m_c.saranKonsumen()) {
            const QString no = textOr(s.value(k("no_hp")), QString());
            m_sewaSaran->addItem(textOr(s.value(k("nama")), QString()) + QStringLiteral("   HP: ")
                + (no.isEmpty() ? QStringLiteral("-") : no) + QStringLiteral("   Pilih"));
        }
        m_sewaSaran->setVisible(!m_c.saranKonsumen().isEmpty());
        auto photo = [](QPushButton *btn, QPushButton *remove, const QString &path, const QString &icon) {
            const bool has = !path.isEmpty() && QFileInfo::exists(path);
            remove->setVisible(has);
            const QString title = btn->text().section(QLatin1Char('\n'), 0, 0);
            btn->setText(has ? title + QStringLiteral("\nKetuk untuk lihat") : title);
            btn->setIcon(has ? QIcon(QPixmap(path).scaled(42, 42, Qt::KeepAspectRatioByExpanding))
                             : Icons::icon(icon, QColor(0x30, 0x3f, 0x9f), 24));
            btn->setStyleSheet(has ? QStringLiteral("border:2px solid #43a047;border-radius:8px;") : QString());
        };
        photo(m_fotoIdentitas, m_hapusIdentitas, m_c.fotoIdentitasPath(), QStringLiteral("badge"));
        photo(m_fotoPenyewa, m_hapusPenyewa, m_c.fotoPenyewaPath(), QStringLiteral("person"));
    }
    const bool hutang = m_c.hutangLama() > 0 && m_c.noHp() != QLatin1String("00000");
    m_hutangBox->setVisible(hutang);
    m_hutangCheck->setChecked(m_c.bayarHutangLamaAktif());
    m_hutangSisa->setText(QStringLiteral("Sisa hutang pelanggan: ") + Rupiah::format(m_c.hutangLama()));
    m_cicilan->setVisible(m_c.bayarHutangLamaAktif());
    const bool splitEnabled = m_c.splitPaymentEnabled();
    m_split->setVisible(splitEnabled);
    m_body->findChild<QLabel *>(QStringLiteral("splitSubtitle"))->setVisible(splitEnabled);
    const bool split = m_c.isSplitPayment();
    m_split->setChecked(split);
    m_pajakLabel->setText(
        QStringLiteral("Pajak (") + QString::number(m_c.pajakPersen(), 'f', 0) + QStringLiteral("%)"));
    m_pajak->setText(Rupiah::format(p.dasarPajak * m_c.pajakPersen() / 100.0));
    const bool layanan = m_c.serviceChargeAktif() && p.biayaLayanan > 0;
    m_layananLabel->setVisible(layanan);
    m_layanan->setVisible(layanan);
    m_layanan->setText(Rupiah::format(p.biayaLayanan));

    m_splitBox->setVisible(split);
    m_singleBox->setVisible(!split);
    m_pending->setVisible(!split);
    if (split) {
        while (QLayoutItem *item = m_splitEntries->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const Rows &entries = m_c.splitPayments();
        for (int i = 0; i < entries.size(); ++i) {
            auto *row = new QWidget;
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(label(textOr(entries[i].value(k("jenis_kas")), QString()) + QStringLiteral(" : ")
                    + Rupiah::format(numberOr(entries[i].value(k("nominal")), 0)),
                row, "splitEntry"));
            h->addStretch();
            auto *x = new QPushButton(row);
            x->setObjectName(QStringLiteral("splitHapus_%1").arg(i));
            x->setIcon(Icons::icon(QStringLiteral("cancel"), QColor(0xe5, 0x39, 0x35), 18));
            x->setFlat(true);
            connect(x, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, i] {
                Rows list = m_c.splitPayments();
                if (i < list.size())
                    list.removeAt(i);
                m_c.setSplitPayment(true, list);
                QMetaObject::invokeMethod(
                    this, [this] { recalculate(); }, Qt::QueuedConnection);
            }));
            h->addWidget(x);
            m_splitEntries->addWidget(row);
            row->show();
        }
        m_splitTotal->setVisible(!entries.isEmpty());
        m_splitTotal->setText(QStringLiteral("Total Terkumpul: ") + Rupiah::format(m_c.totalInputSplit()));
        m_isiSisa->setText(QStringLiteral("Isi sisa tagihan: ") + Rupiah::format(p.sisaSplit));
    }
    m_chips->setVisible(sewa);
    m_bayarLabel->setText(
        sewa ? QStringLiteral("Nominal Bayar Sekarang / DP (Sisa masuk Piutang Pelanggan)") : QStringLiteral("Bayar"));
    if (m_bayar->text() != m_c.bayarText() && !m_bayar->hasFocus())
        m_bayar->setText(m_c.bayarText());
    for (QComboBox *combo : { m_kas, m_splitKas }) {
        const int at = m_selectedJenisKasId ? combo->findData(*m_selectedJenisKasId) : -1;
        combo->setCurrentIndex(at);
    }

    const bool tabungan = m_c.idKonsumen().has_value() && m_c.saldoTabungan() > 0;
    m_tabunganBox->setVisible(tabungan);
    m_saldo->setText(QStringLiteral("Saldo tersedia: ") + Rupiah::format(m_c.saldoTabungan()));
    m_tabungan->setChecked(m_c.pakaiTabungan());
    m_tabunganRow->setVisible(m_c.pakaiTabungan());

    const bool change = p.kembalian >= 0;
    m_kembalianLabel->setText(change ? QStringLiteral("Kembalian:") : QStringLiteral("Kurang Bayar:"));
    m_kembalian->setText(Rupiah::format(std::abs(p.kembalian)));
    const QString colour = change ? QStringLiteral("#2e7d32") : QStringLiteral("#e64a19");
    m_kembalianBox->setStyleSheet(
        QStringLiteral("#kembalianBox{background:%1;border-radius:10px;} #kembalianBox QLabel{color:white;}")
            .arg(colour));
    const bool keTabungan = m_c.idKonsumen().has_value() && p.kembalian > 0;
    m_keTabungan->setVisible(keTabungan);
    m_keTabungan->setText(
        QStringLiteral("Simpan Kembalian (") + Rupiah::format(p.kembalian) + QStringLiteral(") ke Tabungan"));
    m_keTabungan->setChecked(m_c.kembalianKeTabungan());
    m_refreshing = false;
    if (m_fitted != m_body->sizeHint().height()) {
        m_fitted = m_body->sizeHint().height();
        fitHeight();
    }
}

void PaymentSheet::takePhoto(bool identitas)
{
    const QString source = picker()(this);
    if (source.isEmpty())
        return;
    m_c.simpanFotoSewa(identitas, source);
    refresh();
}

void PaymentSheet::addSplitPayment()
{
    if (m_splitNominal->text().trimmed().isEmpty())
        return;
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
    if (!found) {
        id = m_activeJenisKas.first().first;
        nama = m_activeJenisKas.first().second;
        m_selectedJenisKasId = id;
        AwesomeHelper::warning(this, QStringLiteral("Jenis kas tidak valid, diganti ke ") + nama);
    }
    Rows list = m_c.splitPayments();
    Row entry;
    entry.insert(k("jenis_kas_id"), id);
    entry.insert(k("jenis_kas"), nama);
    entry.insert(k("nominal"), amount);
    list.append(entry);
    m_c.setSplitPayment(true, list);
    m_splitNominal->clear();
    recalculate();
}

bool PaymentSheet::validateBeforeSubmit()
{
    if (!NumberFields::show(m_diskonError, CheckoutMoney::bacaDiskon(m_c.diskonFakturText()))) {
        m_diskon->setFocus();
        return false;
    }
    const PenjualanController::Pembayaran p = m_c.hitungPembayaran();
    if (m_c.isSplitPayment() && p.kembalian < 0) {
        AwesomeHelper::error(this, QStringLiteral("Pembayaran split masih kurang!"));
        return false;
    }
    if (const QString rule = form_rules::checkPhone(m_c.noHp()); !rule.isEmpty()) {
        m_editKonsumen = true;
        refresh();
        AwesomeHelper::error(this, rule);
        return false;
    }
    if (m_c.hasSewaInCart() && isGuest()) {
        m_editKonsumen = true;
        refresh();
        AwesomeHelper::error(this, QStringLiteral("Wajib isi Nama & No. HP Pelanggan/Penyewa terlebih dahulu!"));
        return false;
    }
    if (p.kembalian < -CheckoutMoney::kToleransi && isGuest()) {
        AwesomeHelper::error(
            this, QStringLiteral("Transaksi Kurang Bayar (Piutang) wajib mengisi Nama & No. HP Pelanggan!"));
        return false;
    }
    return true;
}

void PaymentSheet::submit(bool cetak, bool debtConfirmed)
{
    if (m_c.isSaving())
        return;
    if (!validateBeforeSubmit())
        return;
    // A sale paid short becomes a debt: said before it is stored (a rental's
    // paid field already says the rest goes to the customer's account).
    const double kurang = -m_c.hitungPembayaran().kembalian;
    if (!debtConfirmed && kurang > CheckoutMoney::kToleransi && !m_c.hasSewaInCart()) {
        QPointer<PaymentSheet> self(this);
        DebtQuestion::ask(this, kurang, m_c.nama().trimmed(), [self, cetak] {
            if (self)
                self->submit(cetak, true);
        });
        return;
    }
    if (!m_c.isSplitPayment() && m_selectedJenisKasId) {
        for (const auto &kas : m_activeJenisKas) {
            if (kas.first == *m_selectedJenisKasId) {
                m_c.setJenisKas(kas.second);
                m_c.setIdJenisKas(kas.first);
            }
        }
    }
    PenjualanController &c = m_c;
    accept();
    c.simpanTransaksi(cetak);
}
