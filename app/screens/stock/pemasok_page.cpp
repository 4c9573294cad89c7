/*
 * Lists suppliers as cards and lets the user search, add, edit and delete them through the
 * database repository. A load queries with the current search text, stores the result in m_rows,
 * hands it to the list model with one row number per result and restarts the fade; typing, saving
 * and deleting all end in that same load. Clicks on a card's painted buttons come back from the
 * delegate as a row number, which the page turns into a row map for the edit form or the delete
 * question. All three changes first pass one shared permission check.
 */
#include "pemasok_page.h"

#include "formats/text_key.h"
#include "repositories/base/base_pemasok_repository.h"
#include "screens/cash/cash_ui.h"
#include "screens/shell/shell_dialog.h"
#include "services/app_registry.h"
#include "services/permission_service.h"
#include "stock/row_list_model.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/form_rules.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QDialog>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

BasePemasokRepository &repo()
{
    return AppRegistry::current()->get<BasePemasokRepository>();
}

QString orDash(const QVariant &v)
{
    const QString text = v.toString();
    return text.isEmpty() ? QStringLiteral("-") : text;
}

constexpr int kGap = 8;
constexpr int kButton = 32;

// The gap between cards is part of the row's own rectangle: the lowest kGap pixels stay unpainted,
// so a 68 pixel high row holds a 60 pixel card.
QRect cardOf(const QRect &row)
{
    return row.adjusted(0, 0, 0, -kGap);
}

// Works out the button from the row alone, so painting, clicks and deleteButtonRect agree on it.
// QRect::right() is the last pixel inside, hence the + 1. For a row at 0,0 of 300 by 68 the card
// ends at x 299, the button starts at 299 - 8 - 32 + 1 = 260 and covers 260 to 291, which leaves 8
// pixels free; its top is 29 - 16 = 13.
QRect deleteArea(const QRect &row)
{
    const QRect card = cardOf(row);
    return QRect(card.right() - 8 - kButton + 1, card.center().y() - kButton / 2, kButton, kButton);
}

// Same size and height as the delete button, moved left by its width plus 4 pixels: a delete
// button at x 260 puts this one at 224 to 255.
QRect editArea(const QRect &row)
{
    return deleteArea(row).translated(-kButton - 4, 0);
}

// One supplier as a card: name, phone, and the edit and delete buttons.
class PemasokCardDelegate : public QStyledItemDelegate {
public:
    PemasokCardDelegate(std::function<void(int)> onEdit, std::function<void(int)> onDelete, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_onEdit(std::move(onEdit))
        , m_onDelete(std::move(onDelete))
        , m_edit(Icons::pixmap(QStringLiteral("edit"), QColor(0x15, 0x65, 0xc0), 22))
        , m_delete(Icons::pixmap(QStringLiteral("delete"), QColor(0xd3, 0x2f, 0x2f), 22))
    {
    }

    // Two text lines, 24 pixels of room inside the card and the gap below it. A font 17 pixels
    // high gives 34 + 24 + 8 = 66. The height depends on the font alone, which is what lets the
    // list use uniform item sizes.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(240, QFontMetrics(option.font).height() * 2 + 24 + kGap);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cast needs the view's model to be a RowListModel itself; a proxy model set in
        // between would make it invalid.
        const auto *model = static_cast<const RowListModel *>(index.model());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = cardOf(option.rect);
        QPainterPath path;
        path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p->fillPath(path, Qt::white);
        p->setPen(QColor(0xe0, 0xe0, 0xe0));
        p->drawPath(path);
        const QFontMetrics fm(option.font);
        const int left = card.left() + 14;
        // The text stops 8 pixels before the edit button. In a row 300 pixels wide that leaves 224
        // - 8 - 14 = 202 pixels.
        const int width = editArea(option.rect).left() - 8 - left;
        QFont bold = option.font;
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(option.palette.color(QPalette::WindowText));
        p->drawText(QRect(left, card.top() + 10, width, fm.height()), Qt::AlignVCenter,
            QFontMetrics(bold).elidedText(orDash(model->value(index.row(), key("nama"))), Qt::ElideRight, width));
        p->setFont(option.font);
        p->setPen(QColor(0x61, 0x61, 0x61));
        p->drawText(QRect(left, card.top() + 12 + fm.height(), width, fm.height()), Qt::AlignVCenter,
            orDash(model->value(index.row(), key("no_hp"))));
        for (const auto &[area, pixmap] :
            { std::pair { editArea(option.rect), &m_edit }, std::pair { deleteArea(option.rect), &m_delete } }) {
            const QSize size = pixmap->deviceIndependentSize().toSize();
            p->drawPixmap(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size), *pixmap);
        }
        p->restore();
    }

    // Turns a mouse release into an edit or delete call. The buttons are not widgets, so the
    // position is tested against the same rectangles paint uses; both are in viewport coordinates.
    // Returning true marks the event as handled, and other events go on to the base class.
    bool editorEvent(
        QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            if (editArea(option.rect).contains(at)) {
                m_onEdit(index.row());
                return true;
            }
            if (deleteArea(option.rect).contains(at)) {
                m_onDelete(index.row());
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    std::function<void(int)> m_onEdit;
    std::function<void(int)> m_onDelete;
    QPixmap m_edit;
    QPixmap m_delete;
};

QLineEdit *formField(const QString &objectName, const QString &label, QWidget *dialog, QVBoxLayout *column)
{
    auto *caption = new QLabel(label, dialog);
    column->addWidget(caption);
    auto *edit = new QLineEdit(dialog);
    edit->setObjectName(objectName);
    edit->setMinimumHeight(36);
    caption->setBuddy(edit);
    column->addWidget(edit);
    return edit;
}

} // namespace

// Loads last, because loadPemasok uses the model, the list, the empty label and the fade made
// here. m_rows is created up front since a load assigns into it.
PemasokPage::PemasokPage(QWidget *parent)
    : QWidget(parent)
    , m_rows(std::make_unique<RowTable>())
{
    setObjectName(QStringLiteral("pemasokPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        cash_ui::pageBar(QStringLiteral("Pemasok"), QStringLiteral("pemasokBack"), this, LiveTheme::primary()));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(8);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("pemasokCari"));
    m_search->setPlaceholderText(QStringLiteral("Cari nama atau nomor HP..."));
    m_search->setMinimumHeight(40);
    m_search->addAction(
        Icons::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75), 20), QLineEdit::LeadingPosition);
    body->addWidget(m_search);
    m_model = new RowListModel(key("nama"), this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("pemasokList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new PemasokCardDelegate(
        [this](int row) { ScreenGuard::run(this, [this, row] { showFormEditPemasok(m_model->rowMap(row)); }); },
        [this](int row) { ScreenGuard::run(this, [this, row] { hapusPemasok(m_model->rowMap(row)); }); }, m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    body->addWidget(m_list, 1);
    m_empty = new QLabel(QStringLiteral("Tidak ada data pemasok"), this);
    m_empty->setObjectName(QStringLiteral("pemasokKosong"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color:#757575;"));
    body->addWidget(m_empty, 1);
    auto *addRow = new QHBoxLayout;
    addRow->addStretch(1);
    auto *add = new QPushButton(Icons::icon(QStringLiteral("add"), Qt::white), QString(), this);
    add->setObjectName(QStringLiteral("pemasokTambah"));
    add->setToolTip(QStringLiteral("Tambah Pemasok"));
    add->setFixedSize(56, 56);
    add->setIconSize(QSize(28, 28));
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;border:none;border-radius:28px;}").arg(LiveTheme::primary().name()));
    addRow->addWidget(add);
    body->addLayout(addRow);
    column->addLayout(body, 1);

    // The list fades in after each load.
    auto *opacity = new QGraphicsOpacityEffect(m_list);
    // The effect is on only while a fade runs; when off, the list is drawn directly and not
    // through an offscreen pixmap.
    opacity->setEnabled(false);
    m_list->setGraphicsEffect(opacity);
    m_fade = new QPropertyAnimation(opacity, "opacity", this);
    m_fade->setDuration(900);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    // Only a fade that reaches its end gets here. stop() on a running one does not emit finished,
    // so a reload in the middle keeps the effect on for the next run.
    connect(m_fade, &QPropertyAnimation::finished, opacity, [opacity] { opacity->setEnabled(false); });

    connect(add, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { showFormTambahPemasok(); }));
    connect(m_search, &QLineEdit::textChanged, this, ScreenGuard::slot(this, [this] { loadPemasok(); }));
    ScreenGuard::run(
        this, [this] { loadPemasok(); }, QStringLiteral("Gagal memuat data: "));
}

// Defined here because the header only forward declares RowTable, and unique_ptr needs the full
// type to delete it.
PemasokPage::~PemasokPage() = default;

void PemasokPage::loadPemasok()
{
    // Searched in the database, so a supplier beyond the first screenful
    // is found too.
    *m_rows = repo().cariPemasok(m_search->text());
    QList<int> all;
    all.reserve(m_rows->rowCount());
    for (int i = 0; i < m_rows->rowCount(); ++i)
        all << i;
    // m_rows is assigned in place, so the address given to the model is the same for every load.
    // The list names the rows in query order: three results give 0, 1, 2.
    m_model->setRows(m_rows.get(), all);
    m_list->setVisible(!all.isEmpty());
    m_empty->setVisible(all.isEmpty());
    // start() does nothing on an animation that is already running, so it is stopped first.
    // Opacity goes to 0 before the effect is switched on, otherwise the list could flash at its
    // old opacity.
    m_fade->stop();
    if (auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(m_fade->targetObject())) {
        opacity->setOpacity(0.0);
        opacity->setEnabled(true);
    }
    m_fade->start();
}

int PemasokPage::shownCount() const
{
    return m_model->rowCount();
}

// Uses the row's rectangle as the view lays it out now, so the result moves when the list scrolls.
// The row must be one that is shown, from 0 to shownCount() - 1.
QRect PemasokPage::editButtonRect(int row) const
{
    return editArea(m_list->visualRect(m_model->index(row, 0)));
}

QRect PemasokPage::deleteButtonRect(int row) const
{
    return deleteArea(m_list->visualRect(m_model->index(row, 0)));
}

// Shows the refusal itself, so a caller that gets false only has to stop. Adding, editing and
// deleting all hang on this one right.
bool PemasokPage::allowed(const QString &refusal)
{
    if (PermissionService::hasPermission(QStringLiteral("pembelian"), QStringLiteral("manage_supplier")))
        return true;
    AwesomeHelper::error(this, refusal);
    return false;
}

void PemasokPage::showFormTambahPemasok()
{
    if (allowed(QStringLiteral("Akses ditolak! Anda tidak memiliki izin menambah Pemasok.")))
        openForm({});
}

// The map needs the supplier's id for the update. An empty map would open the form for adding
// instead.
void PemasokPage::showFormEditPemasok(const QVariantMap &pemasok)
{
    if (allowed(QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengubah Pemasok.")))
        openForm(pemasok);
}

// Shows one form for both cases and returns at once; saving happens later in the button's handler.
// That handler checks the input, looks for another holder of the number, writes, closes the form
// and reloads. A failed check returns with the form still open.
void PemasokPage::openForm(const QVariantMap &pemasok)
{
    const bool editing = !pemasok.isEmpty();
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("pemasokForm"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(380);
    const QString title = editing ? QStringLiteral("Edit Pemasok") : QStringLiteral("Tambah Pemasok");
    dialog->setWindowTitle(title);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 16);
    column->addWidget(auth_ui::heading(title, dialog, 1.2));
    QLineEdit *nama = formField(QStringLiteral("pemasokNama"), QStringLiteral("Nama Pemasok"), dialog, column);
    QLineEdit *hp = formField(QStringLiteral("pemasokHp"), QStringLiteral("Nomor HP"), dialog, column);
    hp->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    if (editing) {
        nama->setText(pemasok.value(key("nama")).toString());
        hp->setText(pemasok.value(key("no_hp")).toString());
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), dialog);
    cancel->setObjectName(QStringLiteral("pemasokFormBatal"));
    auto *save = new QPushButton(QStringLiteral("Simpan"), dialog);
    save->setObjectName(QStringLiteral("pemasokFormSimpan"));
    // Enter in a field saves what was typed; it never picks "Batal".
    cancel->setAutoDefault(false);
    save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QPointer<QDialog> guard(dialog);
    // nama and hp are children of the dialog, which is also the connection's context, so they
    // exist whenever this runs. pemasok is captured by value because the caller's map may be gone
    // by then.
    connect(save, &QPushButton::clicked, dialog, ScreenGuard::slot(this, [this, guard, nama, hp, pemasok, editing] {
        const QString n = nama->text().trimmed();
        const QString h = hp->text().trimmed();
        if (n.isEmpty() || h.isEmpty()) {
            AwesomeHelper::warning(guard, QStringLiteral("Nama & No HP wajib diisi."));
            return;
        }
        if (const QString rule = form_rules::checkPhone(h); !rule.isEmpty()) {
            AwesomeHelper::warning(guard, rule);
            return;
        }
        // The same number exactly, among every supplier.
        const std::optional<Row> holder = repo().getPemasokByHp(h);
        // A supplier may keep its own number. Editing id 5, a holder with id 5 is fine and one
        // with id 7 means taken; when adding, any holder counts as taken.
        const bool taken
            = holder && (!editing || holder->value(key("id")).toLongLong() != pemasok.value(key("id")).toLongLong());
        if (taken) {
            AwesomeHelper::error(guard,
                editing ? QStringLiteral("No HP sudah digunakan Pemasok lain.")
                        : QStringLiteral("Nomor HP sudah digunakan."));
            return;
        }
        const Row values { { key("nama"), n }, { key("no_hp"), h } };
        if (editing)
            repo().updatePemasok(pemasok.value(key("id")).toLongLong(), values);
        else
            repo().insertPemasok(values);
        // Closing comes after the write, so a write that throws leaves the form open with what was
        // typed.
        guard->accept();
        loadPemasok();
        AwesomeHelper::success(this,
            editing ? QStringLiteral("Perubahan berhasil disimpan.") : QStringLiteral("Pemasok berhasil ditambahkan."));
    }));
    dialog->open();
    nama->setFocus();
}

// Asks first and deletes only from the "Hapus" callback, after this method has returned. The name
// and number in the question come from the map, while the callback keeps just the id.
void PemasokPage::hapusPemasok(const QVariantMap &pemasok)
{
    if (!allowed(QStringLiteral("Akses ditolak! Anda tidak memiliki izin menghapus Pemasok.")))
        return;
    auto *dialog = new ShellDialog(QStringLiteral("Hapus Pemasok?"),
        QStringLiteral("Yakin ingin menghapus Pemasok '") + pemasok.value(key("nama")).toString()
            + QStringLiteral("' (") + pemasok.value(key("no_hp")).toString() + QStringLiteral(")?"),
        this);
    dialog->setObjectName(QStringLiteral("pemasokHapusDialog"));
    dialog->addButton(QStringLiteral("Batal"), QStringLiteral("pemasokHapusBatal"));
    // The callback can run after the page is gone; the QPointer is then null and nothing is
    // deleted.
    QPointer<PemasokPage> self(this);
    const qint64 id = pemasok.value(key("id")).toLongLong();
    dialog->addButton(
        QStringLiteral("Hapus"), QStringLiteral("pemasokHapusYa"),
        [self, id] {
            if (!self)
                return;
            ScreenGuard::run(self, [self, id] {
                repo().deletePemasok(id);
                self->loadPemasok();
                AwesomeHelper::success(self, QStringLiteral("Pemasok berhasil dihapus."));
            });
        },
        true);
    dialog->showOpen();
}
