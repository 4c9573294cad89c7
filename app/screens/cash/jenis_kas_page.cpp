/*
 * Shows the cash types as a list of cards and lets an administrator add, rename, activate and
 * deactivate them or choose the default. m_rows is a snapshot of the stored types: reload()
 * fetches it, rebuildTiles() draws one tile per row, and nameTaken() checks new names against it.
 * Changes go to the repository first and are followed by a fresh reload(), so tiles are replaced
 * and not updated in place. openForm() serves both adding and editing, told apart by whether it is
 * given an empty row.
 */
#include "jenis_kas_page.h"

#include "cash_ui.h"
#include "repositories/base/base_transaksi_repository.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"

#include <QCheckBox>
#include <QDialog>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Looked up on each use instead of being stored, so the page always works with the registry that
// is current at that moment.
BaseTransaksiRepository &repo()
{
    return AppRegistry::current()->get<BaseTransaksiRepository>();
}

QToolButton *iconButton(
    const QString &objectName, const QString &icon, const QColor &color, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setIcon(Icons::icon(icon, color));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

JenisKasPage::JenisKasPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("jenisKasPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(cash_ui::pageBar(
        QStringLiteral("Pengaturan Jenis Kas"), QStringLiteral("jenisKasBack"), this, LiveTheme::primary()));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("jenisKasScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("jenisKasBody"));
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 16, 16, 16);
    m_empty = new QLabel(QStringLiteral("Belum ada jenis kas."), body);
    m_empty->setObjectName(QStringLiteral("jenisKasEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    bodyColumn->addWidget(m_empty);
    // The tiles get a layout of their own, so rebuildTiles() can empty it completely without
    // touching the empty-list label or the stretch around it.
    m_list = new QVBoxLayout;
    m_list->setSpacing(8);
    bodyColumn->addLayout(m_list);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    // The list fades in after each load; the effect is dropped once it is
    // fully shown, so a still list paints directly.
    auto *opacity = new QGraphicsOpacityEffect(body);
    opacity->setOpacity(1.0);
    opacity->setEnabled(false);
    body->setGraphicsEffect(opacity);
    // No member keeps the effect itself; reload() gets it back as this animation's target object.
    m_fade = new QPropertyAnimation(opacity, "opacity", this);
    m_fade->setObjectName(QStringLiteral("jenisKasFade"));
    m_fade->setDuration(900);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QPropertyAnimation::finished, opacity, [opacity] { opacity->setEnabled(false); });

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 16);
    bottom->addStretch(1);
    auto *add = new QPushButton(Icons::icon(QStringLiteral("add"), Qt::white), QStringLiteral("Tambah"), this);
    add->setObjectName(QStringLiteral("jenisKasAdd"));
    add->setMinimumHeight(44);
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:22px;"
                                      "padding:0 20px;font-weight:bold;}")
                           .arg(LiveTheme::primary().name()));
    bottom->addWidget(add);
    column->addLayout(bottom);
    // An empty row tells openForm() to add a new type.
    connect(add, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { openForm({}); }));

    // Only an administrator manages the cash types; the role comes from the
    // signed-in user. The page is drawn once, then leaves.
    if (!AuthService::isAdmin()) {
        // Deferred to the event loop because the constructor's caller does not have the page yet,
        // so there is nothing to turn back from at this point.
        QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] {
            const QString refusal = QStringLiteral("Akses ditolak! Hanya Admin yang bisa mengelola jenis kas.");
            AwesomeHelper::error(this, refusal);
            PageBack::turnBack(this, refusal);
        }));
        // Leaves before reload(), so the list of cash types is not read for a refused user.
        return;
    }
    ScreenGuard::run(
        this, [this] { reload(); }, QStringLiteral("Gagal memuat data: "));
    auth_ui::setUpButtons(this);
}

void JenisKasPage::reload()
{
    // Switched-off types too, so that they can be switched on again.
    m_rows = repo().getJenisKasList(false);
    // Comes after the fetch on purpose: if the repository throws, the previous rows and tiles both
    // stay and still match each other.
    rebuildTiles();
    // start() does nothing on an animation that is already running, so a reload during the fade
    // has to stop it first to begin again from 0.
    m_fade->stop();
    if (auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(m_fade->targetObject())) {
        // Made transparent before the effect is enabled and the fade starts, so the new tiles are
        // not painted at full strength first. The finished handler set up in the constructor
        // disables the effect again.
        opacity->setOpacity(0.0);
        opacity->setEnabled(true);
    }
    m_fade->start();
}

void JenisKasPage::rebuildTiles()
{
    // takeAt() hands the layout item to the caller, and deleting the item does not delete its
    // widget, so each needs its own release. The widget goes through deleteLater(), which leaves
    // it alive until control is back in the event loop.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_empty->setVisible(m_rows.isEmpty());
    for (const QVariantMap &row : std::as_const(m_rows))
        m_list->addWidget(tile(row));
}

// Builds the card for one row. The row id ends the object names of the card and its named
// children, so id 7 gives jenisKasTile_7 and jenisKasEdit_7, and the handlers capture that id
// instead of a position in the list. The card is created without a parent and gets one when
// rebuildTiles() adds it to m_list.
QWidget *JenisKasPage::tile(const QVariantMap &row)
{
    const qint64 id = row.value(QStringLiteral("id")).toLongLong();
    // Both flags are read as integers, and a missing or null value converts to 0, which means not
    // default and not active.
    const bool isDefault = row.value(QStringLiteral("is_default")).toInt() == 1;
    const bool active = row.value(QStringLiteral("is_active")).toInt() == 1;
    const QString nama = row.value(QStringLiteral("nama")).toString();
    const QString suffix = QString::number(id);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("jenisKasTile_") + suffix);
    // The selector names this one card. QLabel is a QFrame too, so a plain QFrame rule would also
    // draw the border and background around the labels inside.
    card->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border:1px solid #e0e0e0;border-radius:10px;}")
                            .arg(card->objectName(), active ? QStringLiteral("white") : QStringLiteral("#eeeeee")));
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(12, 8, 8, 8);
    auto *lead = new QLabel(card);
    lead->setObjectName(QStringLiteral("jenisKasLead_") + suffix);
    // The default type shows the star whether or not it is active; the active flag affects the
    // icon's shade only for the others.
    lead->setPixmap(isDefault ? Icons::pixmap(QStringLiteral("star"), QColor(0xff, 0xb3, 0x00), 28)
                              : Icons::pixmap(QStringLiteral("account_balance_wallet"),
                                  active ? QColor(0x55, 0x55, 0x55) : QColor(0xaa, 0xaa, 0xaa), 28));
    line->addWidget(lead);

    auto *texts = new QVBoxLayout;
    auto *name = new QLabel(nama, card);
    name->setObjectName(QStringLiteral("jenisKasName_") + suffix);
    QFont f = name->font();
    f.setBold(isDefault);
    name->setFont(f);
    if (!active)
        name->setStyleSheet(QStringLiteral("color:#9e9e9e;"));
    texts->addWidget(name);
    auto *toggle = new QCheckBox(QStringLiteral("Aktif"), card);
    toggle->setObjectName(QStringLiteral("jenisKasActive_") + suffix);
    // Must come before toggled is connected below. Otherwise drawing an active tile would itself
    // emit the signal, write to the repository and schedule another reload, which draws the tiles
    // again.
    toggle->setChecked(active);
    toggle->setCursor(Qt::PointingHandCursor);
    texts->addWidget(toggle, 0, Qt::AlignLeft);
    line->addLayout(texts, 1);

    auto *makeDefault = iconButton(QStringLiteral("jenisKasDefault_") + suffix, QStringLiteral("check_circle"),
        isDefault ? QColor(0x2e, 0x7d, 0x32) : LiveTheme::primary(), QStringLiteral("Jadikan default"), card);
    auto *edit = iconButton(QStringLiteral("jenisKasEdit_") + suffix, QStringLiteral("edit"), QColor(0x55, 0x55, 0x55),
        QStringLiteral("Edit"), card);
    line->addWidget(makeDefault);
    line->addWidget(edit);

    connect(toggle, &QCheckBox::toggled, this,
        ScreenGuard::slot(
            this,
            [this, id](bool on) {
                repo().setJenisKasActive(id, on);
                // The tiles are rebuilt after this signal returns.
                QTimer::singleShot(0, this,
                    ScreenGuard::slot(
                        this, [this] { reload(); }, QStringLiteral("Gagal memuat data: ")));
            },
            QStringLiteral("Gagal menyimpan: ")));
    connect(makeDefault, &QToolButton::clicked, this,
        ScreenGuard::slot(
            this,
            [this, id] {
                repo().setDefaultJenisKasById(id);
                // The reload waits for the event loop because it discards the tile whose button is
                // still delivering this click. The success message follows the reload inside the
                // same guarded call, so a reload that throws skips it and is reported as a loading
                // failure.
                QTimer::singleShot(0, this,
                    ScreenGuard::slot(
                        this,
                        [this] {
                            reload();
                            AwesomeHelper::success(this, QStringLiteral("Berhasil dijadikan default."));
                        },
                        QStringLiteral("Gagal memuat data: ")));
            },
            QStringLiteral("Gagal menyimpan: ")));
    // The row is captured by value, so the form gets the values shown on this tile and does not
    // depend on m_rows, which each reload replaces.
    connect(edit, &QToolButton::clicked, this, ScreenGuard::slot(this, [this, row] { openForm(row); }));
    return card;
}

// Compares without regard to case and trims the stored name, but not `name`, which the caller must
// pass trimmed: a stored " Kas Kecil " matches "kas kecil". Skipping exceptId lets a type keep its
// own name or change just its capitals. Inactive types block a name as well, since reload()
// fetches them too.
bool JenisKasPage::nameTaken(const QString &name, qint64 exceptId) const
{
    for (const QVariantMap &r : m_rows) {
        if (r.value(QStringLiteral("id")).toLongLong() != exceptId
            && r.value(QStringLiteral("nama")).toString().trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void JenisKasPage::openForm(const QVariantMap &row)
{
    // For an empty row the id below converts to 0 and the name to an empty string; the id is then
    // not used, because each use of it depends on `editing`.
    const bool editing = !row.isEmpty();
    const qint64 id = row.value(QStringLiteral("id")).toLongLong();
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("jenisKasForm"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setWindowTitle(editing ? QStringLiteral("Edit Jenis Kas") : QStringLiteral("Tambah Jenis Kas"));
    dialog->setMinimumWidth(360);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 20, 20, 16);
    auto *title = auth_ui::heading(dialog->windowTitle(), dialog, 1.3);
    title->setObjectName(QStringLiteral("jenisKasFormTitle"));
    column->addWidget(title);
    auto *field = new auth_ui::FormField(QStringLiteral("jenisKasNama"), QStringLiteral("Nama Jenis Kas"),
        QStringLiteral("account_balance_wallet"), dialog);
    field->edit()->setText(row.value(QStringLiteral("nama")).toString());
    column->addWidget(field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), dialog);
    cancel->setObjectName(QStringLiteral("jenisKasFormBatal"));
    auto *save = new QPushButton(QStringLiteral("Simpan"), dialog);
    save->setObjectName(QStringLiteral("jenisKasFormSimpan"));
    save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(save, &QPushButton::clicked, this,
        ScreenGuard::slot(
            this,
            [this, dialog, field, editing, id] {
                // The trimmed name is used for both checks and for storing, so surrounding spaces
                // neither pass as a name nor reach the repository.
                const QString nama = field->text().trimmed();
                if (nama.isEmpty()) {
                    AwesomeHelper::warning(dialog,
                        editing ? QStringLiteral("Nama kas wajib diisi.")
                                : QStringLiteral("Nama jenis kas wajib diisi."));
                    // Returning without closing keeps the dialog and the typed text, so the user
                    // can correct it.
                    return;
                }
                // When editing, the row's own id is left out of the comparison; a new type has no
                // row yet and passes -1.
                if (nameTaken(nama, editing ? id : -1)) {
                    AwesomeHelper::warning(dialog, QStringLiteral("Nama jenis kas sudah ada."));
                    return;
                }
                // The write comes before accept(), so if it throws, the form stays open with its
                // text and the failure message is shown.
                if (editing)
                    repo().updateJenisKas(id, nama);
                else
                    repo().insertJenisKas(nama);
                dialog->accept();
                // Called directly, unlike in the tile handlers: the click comes from the form's
                // button and not from a tile, so rebuilding the list does not discard the sender.
                reload();
                // Shown on the page because the form is closing by now, whereas the warnings above
                // belong to the form that is still open.
                AwesomeHelper::success(this,
                    editing ? QStringLiteral("Perubahan berhasil disimpan.")
                            : QStringLiteral("Jenis kas berhasil ditambahkan."));
            },
            QStringLiteral("Gagal menyimpan: ")));
    auth_ui::setUpButtons(dialog);
    // Returns at once, so the dialog lives on the heap and WA_DeleteOnClose removes it. The save
    // handler's pointers to the dialog and field hold because its click can come only from a
    // button inside that dialog.
    dialog->open();
}
