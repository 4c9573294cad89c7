// The rental contract of the payment sheet: the renter, the due date, the
// deposit and its photos.
#include "payment_sheet.h"

#include "payment_sheet_parts.h"

#include "checkout/penjualan_controller.h"
#include "database/row_values.h"
#include "formats/shown_date.h"
#include "widgets/file_dialog_texts.h"
#include "widgets/icons.h"
#include "widgets/no_typed_keys.h"
#include "widgets/screen_guard.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace psp = payment_sheet_parts;

namespace {

// Holds the one photo picker that all payment sheets share. It is a function-local static, made on
// the first call and returned by reference, so setPhotoPicker() can put another function in its
// place and takePhoto() finds it there.
PaymentSheet::PhotoPicker &picker()
{
    static PaymentSheet::PhotoPicker p = [](QWidget *parent) {
        QFileDialog dialog(
            parent, QStringLiteral("Pilih Foto"), {}, QStringLiteral("Gambar (*.jpg *.jpeg *.png *.webp)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        FileDialogTexts::apply(&dialog);
        // exec() blocks until the chooser is closed. A cancelled dialog or an empty selection
        // gives an empty string, which takePhoto() reads as no choice made.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    return p;
}

// The wording is also the value: the combo's text goes to the controller through
// setJenisJaminan(), and buildSewa() finds the stored choice again by comparing text. A changed
// wording here no longer matches a value kept under the old one.
const QStringList &jaminanChoices()
{
    static const QStringList c { QStringLiteral("KTP Asli"), QStringLiteral("SIM A / C"), QStringLiteral("STNK / BPKB"),
        QStringLiteral("Kartu Pelajar/Mhs"), QStringLiteral("Deposit Uang"), QStringLiteral("Tanpa Jaminan"),
        QStringLiteral("Lainnya") };
    return c;
}

} // namespace

// Works for the whole process, also for a sheet already open, since takePhoto() asks picker() at
// the moment of the tap. The function must have a target: calling an empty std::function throws
// std::bad_function_call.
void PaymentSheet::setPhotoPicker(PhotoPicker p)
{
    picker() = std::move(p);
}

// Creates the section's widgets once and wires them to the controller; m_body must exist by then.
// refreshSewa() later fills in the renter, the suggestions and the photos. The due date and the
// deposit fields get their starting values here, because refreshSewa() does not touch them.
void PaymentSheet::buildSewa()
{
    m_sewaBox = psp::box(
        m_body, "sewaBox", QStringLiteral("background:#f5f7ff;border:1px solid #c5cae9;border-radius:10px;"));
    auto *sv = new QVBoxLayout(m_sewaBox);
    auto *sh = psp::label(QStringLiteral("Data Kontrak & Jaminan Sewa (Wajib)"), m_sewaBox);
    sh->setStyleSheet(QStringLiteral("font-weight:bold;color:#303f9f;"));
    sv->addWidget(sh);
    m_konsumenCard = psp::box(m_sewaBox, "sewaKonsumenCard", QStringLiteral("background:white;border-radius:8px;"));
    auto *kc = new QHBoxLayout(m_konsumenCard);
    m_konsumenText = psp::label(QString(), m_konsumenCard, "sewaKonsumenText");
    m_konsumenText->setWordWrap(true);
    kc->addWidget(m_konsumenText, 1);
    auto *ubah = new QPushButton(QStringLiteral("Ubah"), m_konsumenCard);
    ubah->setObjectName(QStringLiteral("sewaUbah"));
    kc->addWidget(ubah);
    // The flag overrides a complete customer: refreshSewa() shows the form instead of the card for
    // as long as it is set.
    connect(ubah, &QPushButton::clicked, this, [this] {
        m_editKonsumen = true;
        refresh();
    });
    sv->addWidget(m_konsumenCard);
    m_konsumenForm = new QWidget(m_sewaBox);
    auto *kf = new QVBoxLayout(m_konsumenForm);
    kf->setContentsMargins(0, 0, 0, 0);
    auto *hintRow = new QHBoxLayout;
    m_konsumenHint = psp::label(QString(), m_konsumenForm, "sewaHint");
    m_konsumenHint->setWordWrap(true);
    hintRow->addWidget(m_konsumenHint, 1);
    m_selesai = new QPushButton(QStringLiteral("Selesai"), m_konsumenForm);
    m_selesai->setObjectName(QStringLiteral("sewaSelesai"));
    m_selesai->setFlat(true);
    // Clearing the flag is enough to fold the form, because refreshSewa() offers this button only
    // when name and phone are filled in, which is also what the card needs.
    connect(m_selesai, &QPushButton::clicked, this, [this] {
        m_editKonsumen = false;
        refresh();
    });
    hintRow->addWidget(m_selesai);
    kf->addLayout(hintRow);
    auto *fields = new QGridLayout;
    fields->addWidget(psp::label(QStringLiteral("Nama Pelanggan / Penyewa *"), m_konsumenForm), 0, 0);
    fields->addWidget(psp::label(QStringLiteral("No. HP / WA *"), m_konsumenForm), 0, 1);
    m_sewaNama = psp::field(m_konsumenForm, "sewaNama", QStringLiteral("Ketik nama pelanggan..."));
    m_sewaNoHp = psp::field(m_konsumenForm, "sewaNoHp", QStringLiteral("08xxxx"));
    m_sewaNoHp->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    fields->addWidget(m_sewaNama, 1, 0);
    fields->addWidget(m_sewaNoHp, 1, 1);
    kf->addLayout(fields);
    // While the cashier types the form stays (it folds into the card only by
    // "Selesai" or a chosen customer), so no keystroke lands in another field.
    connect(m_sewaNama, &QLineEdit::textEdited, this, ScreenGuard::slot(this, [this](const QString &t) {
        // textEdited comes from the user's typing and not from setText(), so refreshSewa() can
        // write the field without ending up here again.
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
            // The row number is the index into saranKonsumen(), as refreshSewa() adds the items in
            // that order. The customer is copied first, so the row stays valid if the choice
            // changes the suggestion list.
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
    kembaliRow->addWidget(psp::label(QStringLiteral("Batas Kembali: "), m_sewaBox));
    m_kembali = new QDateTimeEdit(m_sewaBox);
    m_kembali->setObjectName(QStringLiteral("sewaBatasKembali"));
    m_kembali->setCalendarPopup(true);
    m_kembali->setLocale(ShownDate::locale());
    m_kembali->setDisplayFormat(QStringLiteral("dd MMM yyyy, HH:mm"));
    const QDateTime now = QDateTime::currentDateTime();
    // The calendar reaches from one day back to 730 days ahead. A stored date outside this range
    // is pulled to the nearer end when it is set below.
    m_kembali->setDateTimeRange(now.addDays(-1), now.addDays(730));
    // Without a valid planned return the field starts at this time tomorrow. The signal is
    // connected afterwards, so setting the starting value does not write to the controller.
    m_kembali->setDateTime(m_c.waktuKembaliRencana().isValid() ? m_c.waktuKembaliRencana() : now.addDays(1));
    connect(m_kembali, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &dt) {
        // Seconds are cut off, because the field shows minutes: 14:30:45 is passed on as 14:30:00.
        // The pick-up time goes back unchanged, as setWaktuSewa() takes both ends together.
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
    jRow->addWidget(psp::label(QStringLiteral("Jenis Jaminan"), m_sewaBox), 0, 0);
    jRow->addWidget(psp::label(QStringLiteral("No. Identitas / Kelengkapan"), m_sewaBox), 0, 1);
    m_jaminan = new QComboBox(m_sewaBox);
    m_jaminan->setObjectName(QStringLiteral("sewaJaminan"));
    m_jaminan->addItems(jaminanChoices());
    // A combo that cannot be edited selects the entry with exactly this text; a text not in the
    // list leaves the first entry selected. As with the date, the signal is connected later.
    m_jaminan->setCurrentText(m_c.jenisJaminan());
    connect(m_jaminan, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (!t.isEmpty())
            m_c.setJenisJaminan(t);
    });
    m_detailJaminan = psp::field(m_sewaBox, "sewaDetailJaminan", QStringLiteral("Cth: NIK / Tas + Charger"));
    m_detailJaminan->setText(m_c.detailJaminan());
    connect(m_detailJaminan, &QLineEdit::textEdited, this, [this](const QString &t) { m_c.setDetailJaminan(t); });
    jRow->addWidget(m_jaminan, 1, 0);
    jRow->addWidget(m_detailJaminan, 1, 1);
    sv->addLayout(jRow);
    sv->addWidget(psp::label(QStringLiteral("Dokumentasi Foto Jaminan & Penyewa (Opsional):"), m_sewaBox));
    auto *tiles = new QHBoxLayout;
    // Builds one photo button with its remove button and hands both back through the reference
    // parameters. The lambda itself may capture by reference since it runs only inside
    // buildSewa(); the slots in it outlive the call and so copy identitas and title.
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
        // One button has two uses: with a photo whose file exists it opens the preview, otherwise
        // it asks for a picture. To replace a photo the cashier therefore removes the present one
        // first.
        connect(btn, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, identitas, title] {
            const QString path = identitas ? m_c.fotoIdentitasPath() : m_c.fotoPenyewaPath();
            if (!path.isEmpty() && QFileInfo::exists(path)) {
                auto *preview = new QDialog(this);
                preview->setObjectName(QStringLiteral("fotoPreview"));
                preview->setAttribute(Qt::WA_DeleteOnClose);
                preview->setWindowTitle(title);
                auto *pv = new QVBoxLayout(preview);
                auto *img = new QLabel(preview);
                // The preview may take 65 % of the free screen height, for example 702 of 1080
                // pixels; 480 is used when the sheet has no screen.
                const int maxH = screen() ? int(screen()->availableGeometry().height() * 0.65) : 480;
                // The picture is fitted into the box with its proportions kept: 3000 by 4000
                // pixels in a box of 640 by 702 becomes about 526 by 702. Smaller pictures are
                // scaled up the same way.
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
}

// Copies the controller's renter, suggestions and photos into the widgets and chooses between card
// and form. It may run on each keystroke, so it must leave the field being typed in undisturbed.
void PaymentSheet::refreshSewa()
{
    const QString nama = m_c.nama().trimmed(), hp = m_c.noHp().trimmed();
    // The name "guest", in upper or lower case, and the phone "00000" count as not filled in.
    // "Budi" with "00000" therefore keeps the form open, while "Budi" with a real number can fold
    // into the card.
    const bool filled = !nama.isEmpty() && nama.compare(QLatin1String("guest"), Qt::CaseInsensitive) != 0
        && !hp.isEmpty() && hp != QLatin1String("00000");
    const bool card = filled && !m_editKonsumen;
    m_konsumenCard->setVisible(card);
    m_konsumenForm->setVisible(!card);
    // The label shows rich text, so name and phone are escaped; a "<" in a name would otherwise be
    // read as markup.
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
    // The text is set only when it differs, because setText() moves the cursor to the end. While
    // the cashier types in the middle of a name both sides are equal and the cursor stays. The
    // comparison uses the untrimmed name, so a space just typed is not lost.
    if (m_sewaNama->text() != m_c.nama())
        m_sewaNama->setText(m_c.nama());
    if (m_sewaNoHp->text() != m_c.noHp())
        m_sewaNoHp->setText(m_c.noHp());
    // The items must keep the order of saranKonsumen() with one item for one customer, since the
    // click handler turns the row number straight into an index.
    m_sewaSaran->clear();
    for (const Row &s : m_c.saranKonsumen()) {
        const QString no = rowval::textOr(s.value(psp::k("no_hp")), QString());
        m_sewaSaran->addItem(rowval::textOr(s.value(psp::k("nama")), QString()) + QStringLiteral("   HP: ")
            + (no.isEmpty() ? QStringLiteral("-") : no) + QStringLiteral("   Pilih"));
    }
    m_sewaSaran->setVisible(!m_c.saranKonsumen().isEmpty());
    auto photo = [](QPushButton *btn, QPushButton *remove, const QString &path, const QString &icon) {
        // A stored path whose file is gone counts as no photo, the same test the button's click
        // uses, so look and action agree.
        const bool has = !path.isEmpty() && QFileInfo::exists(path);
        remove->setVisible(has);
        // The first line of the button's text is its title. Taking it alone keeps the hint from
        // piling up: "Foto KTP / Identitas" plus the hint line is cut back to the title before the
        // hint is added again.
        const QString title = btn->text().section(QLatin1Char('\n'), 0, 0);
        btn->setText(has ? title + QStringLiteral("\nKetuk untuk lihat") : title);
        // The picture is scaled until it covers the 42 by 42 icon, so 400 by 200 pixels become 84
        // by 42.
        btn->setIcon(has ? QIcon(QPixmap(path).scaled(42, 42, Qt::KeepAspectRatioByExpanding))
                         : Icons::icon(icon, QColor(0x30, 0x3f, 0x9f), 24));
        btn->setStyleSheet(has ? QStringLiteral("border:2px solid #43a047;border-radius:8px;") : QString());
    };
    photo(m_fotoIdentitas, m_hapusIdentitas, m_c.fotoIdentitasPath(), QStringLiteral("badge"));
    photo(m_fotoPenyewa, m_hapusPenyewa, m_c.fotoPenyewaPath(), QStringLiteral("person"));
}

// Asks the shared picker for a file, with this sheet as parent, and gives the path to the
// controller. An empty path ends it there and leaves an earlier photo in place.
void PaymentSheet::takePhoto(bool identitas)
{
    const QString source = picker()(this);
    if (source.isEmpty())
        return;
    m_c.simpanFotoSewa(identitas, source);
    refresh();
}
