/*
 * Adds or edits one branch and, when cloud sync is on, obtains the pairing code that links the
 * branch's device. m_cabang is empty for a new branch and holds the row when editing; this decides
 * the titles, insert or update, and the closing message. saveCabang() first asks the cloud service
 * for a slot if the branch has no cloud id yet, then writeRow() stores the form and finishSave()
 * leaves the page. regeneratePairing() replaces the code of a linked branch and stays on the page.
 * Both show the code in a PairingCodeDialog.
 */
#include "form_cabang_page.h"

#include "branches/cloud_branch_sync_service.h"
#include "branches_ui.h"
#include "lan/pairing_qr.h"
#include "repositories/base/base_cabang_repository.h"
#include "screens/cash/cash_ui.h"
#include "screens/settings/settings_ui.h"
#include "services/app_registry.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace branches_ui;

namespace {

// Reads one field for the form. No row, a missing key and a NULL column all give an empty string,
// so the constructor and saveCabang() need no separate case for a new branch.
QString textOf(const std::optional<Row> &row, const char *key)
{
    if (!row)
        return {};
    const QVariant v = row->value(QString::fromLatin1(key));
    return v.isNull() ? QString() : v.toString();
}

// Throws DbError when no registry is current, so callers put it in a try block. The reference is
// used at once and not kept across a cloud request; each use asks the registry again.
BaseCabangRepository &formCabangRepo()
{
    AppRegistry *registry = AppRegistry::current();
    if (!registry)
        throw DbError(QStringLiteral("Database belum siap"));
    return registry->get<BaseCabangRepository>();
}

} // namespace

// The QR image is drawn from the payload, while the label and the clipboard carry the bare code,
// so the two forms must belong to the same pairing. The dialog only displays them and changes
// nothing in the row.
PairingCodeDialog::PairingCodeDialog(
    const QString &branchName, const QString &code, const QString &payload, QWidget *parent)
    : QDialog(parent)
    , m_payload(payload)
{
    setObjectName(QStringLiteral("pairingCodeDialog"));
    setWindowTitle(QStringLiteral("Kode Pairing"));
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog#pairingCodeDialog{background:white;}"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 16);
    col->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(icon(QStringLiteral("qr_code_2"), LiveTheme::primary(), 28, this));
    QLabel *title
        = label(QStringLiteral("pairingTitle"), QStringLiteral("Kode Pairing: ") + branchName, this, true, 1.2);
    title->setWordWrap(true);
    titleRow->addWidget(title, 1);
    col->addLayout(titleRow);
    QLabel *hint = label(QStringLiteral("pairingHint"),
        QStringLiteral("Scan QR ini atau masukkan kode di aplikasi Cabang pada menu \"Kirim Data ke Pusat (Cloud)\"."),
        this);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    col->addWidget(hint);
    auto *qr = new QLabel(this);
    qr->setObjectName(QStringLiteral("pairingQr"));
    qr->setFixedSize(180, 180);
    qr->setStyleSheet(QStringLiteral("background:white;"));
    qr->setPixmap(QPixmap::fromImage(pairingQrImage(payload, 180)));
    col->addWidget(qr, 0, Qt::AlignCenter);
    auto *codeRow = new QHBoxLayout;
    codeRow->addStretch(1);
    QLabel *codeLabel = label(QStringLiteral("pairingCode"), code, this, true, 2.0);
    // label() has already made the font bold and doubled its size. Starting from the label's own
    // font adds the letter spacing without losing either.
    QFont f = codeLabel->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    codeLabel->setFont(f);
    codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    codeRow->addWidget(codeLabel);
    auto *copy = new QToolButton(this);
    copy->setObjectName(QStringLiteral("pairingCopy"));
    copy->setToolTip(QStringLiteral("Salin Kode"));
    copy->setIcon(Icons::icon(QStringLiteral("content_copy"), LiveTheme::primary(), 22));
    copy->setAutoRaise(true);
    codeRow->addWidget(copy);
    codeRow->addStretch(1);
    col->addLayout(codeRow);
    QLabel *valid = label(QStringLiteral("pairingValidity"),
        QStringLiteral("Berlaku 24 jam (1x pakai untuk menautkan perangkat cabang)."), this, false, 0.9, kGrey);
    valid->setAlignment(Qt::AlignCenter);
    col->addWidget(valid);
    QPushButton *done = filled(QStringLiteral("pairingDone"), QStringLiteral("Selesai"), LiveTheme::primary(), this);
    col->addWidget(done);
    connect(copy, &QToolButton::clicked, this, [this, code] {
        QApplication::clipboard()->setText(code);
        SnackBar::Options o;
        o.durationMs = 4000;
        SnackBar::show(this, QStringLiteral("Kode pairing disalin ke clipboard"), o);
    });
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
}

FormCabangPage::FormCabangPage(std::optional<Row> cabang, QWidget *parent)
    : QWidget(parent)
    , m_cabang(std::move(cabang))
{
    setObjectName(QStringLiteral("formCabangPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Fixed for the life of the form: it only picks the wording here, while writeRow() and
    // finishSave() test m_cabang themselves.
    const bool editing = m_cabang.has_value();
    column->addWidget(cash_ui::pageBar(editing ? QStringLiteral("Edit Cabang") : QStringLiteral("Tambah Cabang"),
        QStringLiteral("formCabangBack"), this, LiveTheme::primary()));

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("formCabangStack"));
    auto *scroll = new QScrollArea(m_stack);
    scroll->setObjectName(QStringLiteral("formCabangScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *outer = new QHBoxLayout(body);
    outer->setContentsMargins(16, 16, 16, 16);
    auto *content = new QWidget(body);
    content->setMaximumWidth(640);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    outer->addWidget(content);
    scroll->setWidget(body);

    m_name = new auth_ui::FormField(
        QStringLiteral("formCabangNama"), QStringLiteral("Nama Cabang"), QStringLiteral("store"), content);
    m_name->edit()->setPlaceholderText(QStringLiteral("Misal: Cabang Babakan"));
    m_name->edit()->setText(textOf(m_cabang, "nama_cabang"));
    m_name->setCheck(auth_ui::notBlank(QStringLiteral("Nama cabang tidak boleh kosong")));
    col->addWidget(m_name);

    col->addWidget(label(
        QStringLiteral("formCabangKeteranganLabel"), QStringLiteral("Keterangan Cabang (Opsional)"), content, true));
    m_keterangan = new QPlainTextEdit(content);
    m_keterangan->setObjectName(QStringLiteral("formCabangKeterangan"));
    m_keterangan->setPlaceholderText(QStringLiteral("Misal: Lokasi atau penanggung jawab"));
    m_keterangan->setPlainText(textOf(m_cabang, "keterangan"));
    // Room for three lines plus 20 pixels for frame and margins: with a line spacing of 17 the box
    // is 17 * 3 + 20 = 71 pixels high.
    m_keterangan->setFixedHeight(QFontMetrics(m_keterangan->font()).lineSpacing() * 3 + 20);
    col->addWidget(m_keterangan);

    QVBoxLayout *cloudCol = nullptr;
    QFrame *cloudCard = card(QStringLiteral("formCabangCloudCard"), content, &cloudCol);
    m_cloud = settings_ui::toggle(QStringLiteral("formCabangCloud"), cloudCard);
    // Only the exact value "cloud" switches this on. A new branch, an empty field or "manual"
    // starts with it off.
    m_cloud->setChecked(textOf(m_cabang, "sync_mode") == QLatin1String("cloud"));
    cloudCol->addWidget(settings_ui::row(QStringLiteral("Aktifkan Cloud Sync (Semi-Online)"),
        QStringLiteral("Cabang dapat push database langsung ke Pusat tanpa kirim file manual."), m_cloud, cloudCard));
    m_regenerate
        = outlined(QStringLiteral("formCabangRegenerate"), QStringLiteral("Buat Ulang Kode Pairing / QR Cabang"),
            LiveTheme::primary(), cloudCard, QStringLiteral("qr_code_2"));
    cloudCol->addWidget(m_regenerate);
    // A new code makes sense only for a stored branch that already has a cloud id and is still set
    // to cloud. A branch just being switched to cloud has no id yet and gets its first code by
    // saving.
    auto updateRegenerate = [this] {
        m_regenerate->setVisible(m_cabang && m_cloud->isChecked() && !textOf(m_cabang, "cloud_branch_id").isEmpty());
    };
    // Called once by hand because the box was set before the signal is connected, and toggled()
    // reports only later changes.
    updateRegenerate();
    connect(m_cloud, &QCheckBox::toggled, this, updateRegenerate);
    col->addWidget(cloudCard);

    QPushButton *save = filled(QStringLiteral("formCabangSave"),
        editing ? QStringLiteral("Update Cabang") : QStringLiteral("Simpan Cabang"), LiveTheme::primary(), content,
        QStringLiteral("save"));
    save->setMinimumHeight(48);
    col->addWidget(save);
    col->addStretch(1);

    // The order matters to setBusy(): index 0 is the form and index 1 the spinner.
    m_stack->addWidget(scroll);
    m_stack->addWidget(spinnerPage(QStringLiteral("formCabangBusy"), m_stack));
    column->addWidget(m_stack, 1);

    connect(save, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { saveCabang(); }));
    connect(m_regenerate, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { regeneratePairing(); }));
    auth_ui::setUpButtons(this);
}

void FormCabangPage::setBusy(bool on)
{
    m_busy = on;
    m_stack->setCurrentIndex(on ? 1 : 0);
}

// Has two routes. Cloud on without a cloud id needs a slot from the service first, and the rest
// happens in its reply. Otherwise the row is written directly: a linked branch passes its present
// id and code on unchanged, and for a manual one writeRow() ignores both.
void FormCabangPage::saveCabang()
{
    if (!m_name->validate())
        return;
    setBusy(true);
    const QString cloudId = textOf(m_cabang, "cloud_branch_id");
    const QString code = textOf(m_cabang, "pairing_code");
    if (m_cloud->isChecked() && cloudId.isEmpty()) {
        // Taken before the request, so the slot and the pairing dialog carry the same name.
        // writeRow() reads the fields again when the reply comes, which gives the same values to
        // the user because the spinner hides the form in between.
        const QString name = m_name->text().trimmed();
        CloudBranchSyncService::instance().createBranchSlot(
            name, this, ScreenGuard::slot(this, [this, name](const SyncResult &r) {
                if (!r.ok) {
                    SnackBar::show(this, QStringLiteral("Terjadi kesalahan: ") + r.error);
                    setBusy(false);
                    return;
                }
                const QVariantMap reply = r.value.toMap();
                const QString newId = reply.value(QStringLiteral("branch_id")).toString();
                const QString newCode = reply.value(QStringLiteral("pairing_code")).toString();
                const QVariant payload = reply.value(QStringLiteral("qr_payload"));
                // The row is stored before the code is shown, so nobody pairs a device with a code
                // whose branch id was not saved here.
                try {
                    writeRow(newId, newCode);
                } catch (const std::exception &e) {
                    SnackBar::show(this, QStringLiteral("Terjadi kesalahan: ") + errorText(e));
                    setBusy(false);
                    return;
                }
                // Without a payload or a code there is nothing to scan, so the dialog is skipped
                // and the save ends normally.
                if (!payload.isNull() && payload.isValid() && !newCode.isEmpty()) {
                    auto *dialog = new PairingCodeDialog(name, newCode, payload.toString(), this);
                    dialog->setAttribute(Qt::WA_DeleteOnClose);
                    // Leaving the page must wait until the dialog is closed, since the dialog is a
                    // child of this page. finished() comes for the button as well as for Escape or
                    // the window's close button, so the save is completed in each case.
                    connect(dialog, &QDialog::finished, this, ScreenGuard::slot(this, [this] { finishSave(); }));
                    dialog->open();
                    return;
                }
                finishSave();
            }));
        // The request is still running at this point. Falling through would write the row with an
        // empty cloud id and leave the page too early.
        return;
    }
    try {
        writeRow(cloudId, code);
    } catch (const std::exception &e) {
        SnackBar::show(this, QStringLiteral("Terjadi kesalahan: ") + errorText(e));
        setBusy(false);
        return;
    }
    finishSave();
}

// Stores the form as it stands, with the given cloud id and code. Throws when the repository
// cannot be reached; saveCabang() catches that, keeps the page open and shows the message.
void FormCabangPage::writeRow(const QString &cloudId, const QString &code)
{
    QVariantMap values { { QStringLiteral("nama_cabang"), m_name->text().trimmed() },
        { QStringLiteral("keterangan"), m_keterangan->toPlainText().trimmed() },
        { QStringLiteral("sync_mode"), m_cloud->isChecked() ? QStringLiteral("cloud") : QStringLiteral("manual") } };
    // With cloud off these two columns are not handed over at all, so switching to manual does not
    // pass blank values for an existing link.
    if (m_cloud->isChecked()) {
        values.insert(QStringLiteral("cloud_branch_id"), cloudId);
        values.insert(QStringLiteral("pairing_code"), code);
    }
    // The creation time is set on insert only; an update leaves it out of the values.
    if (!m_cabang) {
        values.insert(QStringLiteral("created_at"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
        formCabangRepo().insertCabang(values);
    } else {
        formCabangRepo().updateCabang(m_cabang->value(QStringLiteral("id")).toLongLong(), values);
    }
}

// writeRow() does not fill m_cabang after an insert, so an empty one still means that the branch
// was added. The signal goes out before the page is left, while the sender certainly exists.
void FormCabangPage::finishSave()
{
    SnackBar::show(
        this, m_cabang ? QStringLiteral("Cabang berhasil diupdate") : QStringLiteral("Cabang berhasil ditambahkan"));
    setBusy(false);
    emit saved();
    PageBack::leave(this);
}

void FormCabangPage::regeneratePairing()
{
    // The id comes from the stored row and not from the form, so unsaved edits have no influence
    // on which branch gets the new code.
    const QString cloudId = textOf(m_cabang, "cloud_branch_id");
    if (!m_cabang || cloudId.isEmpty())
        return;
    setBusy(true);
    CloudBranchSyncService::instance().regeneratePairingCode(
        cloudId, this, ScreenGuard::slot(this, [this](const SyncResult &r) {
            if (!r.ok) {
                setBusy(false);
                SnackBar::show(this, QStringLiteral("Gagal membuat kode pairing baru: ") + r.error);
                return;
            }
            const QVariantMap reply = r.value.toMap();
            const QString code = reply.value(QStringLiteral("pairing_code")).toString();
            const QVariant given = reply.value(QStringLiteral("qr_payload"));
            // The service may send no payload. It is then built from the code, so the dialog has a
            // QR to show.
            const QString payload
                = given.isNull() || !given.isValid() ? CloudBranchSyncService::pairPayload(code) : given.toString();
            if (m_cabang->contains(QStringLiteral("id"))) {
                try {
                    formCabangRepo().updateCabang(m_cabang->value(QStringLiteral("id")).toLongLong(),
                        { { QStringLiteral("pairing_code"), code } });
                } catch (const std::exception &e) {
                    setBusy(false);
                    SnackBar::show(this, QStringLiteral("Gagal membuat kode pairing baru: ") + errorText(e));
                    return;
                }
                // saveCabang() takes the code from m_cabang. Without this line a later save of the
                // same form would write the old code back over the new one.
                m_cabang->insert(QStringLiteral("pairing_code"), code);
            }
            // Unlike after a save, the page stays open here, so the form is made usable again
            // before the dialog opens and nothing waits for the dialog to close.
            setBusy(false);
            auto *dialog = new PairingCodeDialog(m_name->text().trimmed(), code, payload, this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        }));
}
