/*
 * Builds the customer page: a searchable list of cards, an add button, and the dialogs for adding,
 * editing, deleting and moving points. loadPelanggan fills the table m_rows and the search index
 * made from it, and applyFilter turns the search text into row positions in that table, which the
 * model shows. The card delegate paints each row and turns a click into an action and a row
 * number; the page reads that row as a map and passes it to the matching dialog. The QDialog forms
 * open without blocking, so their work goes on in callbacks holding copied values and guarded
 * pointers. Successful changes reload the table.
 */
#include "pelanggan_page.h"

#include "customers/pelanggan_store.h"
#include "customers/poin_actions.h"
#include "formats/iso_date.h"
#include "formats/text_key.h"
#include "formats/typed_number.h"
#include "repositories/base/base_konsumen_repository.h"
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

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The repository is looked up at each call, so no reference to it is kept between uses.
// AppRegistry::current() is dereferenced unchecked and must not be null here.
BaseKonsumenRepository &repo()
{
    return AppRegistry::current()->get<BaseKonsumenRepository>();
}

// Empty pixels under each card and the side of a square card button. Size, painting and hit areas
// all build on these two, so a change here moves them together.
constexpr int kGap = 8;
constexpr int kButton = 32;

// The part of a list row that the card covers: the row without the gap at its bottom. Painting and
// hit testing both go through it, so a click in the gap belongs to no card.
QRect cardOf(const QRect &row)
{
    return row.adjusted(0, 0, 0, -kGap);
}

// The card's buttons, right-aligned in this order; only the allowed ones
// take a place.
enum class CardAction { Adjust, Transfer, Edit, Delete };

// Holds pointers to the page's permission flags, not copies, so each paint and click reads their
// present value. The flags must outlive the delegate that keeps this struct.
struct CardFlags {
    const bool *adjust;
    const bool *transfer;
    const bool *edit;
    const bool *remove;

    // The order of the tests is the order on screen, from left to right, and area() takes a
    // button's place from its position in this list.
    QList<CardAction> present() const
    {
        QList<CardAction> out;
        if (*adjust)
            out << CardAction::Adjust;
        if (*transfer)
            out << CardAction::Transfer;
        if (*edit)
            out << CardAction::Edit;
        if (*remove)
            out << CardAction::Delete;
        return out;
    }

    // An empty rectangle for a button that is not shown.
    QRect area(const QRect &row, CardAction action) const
    {
        const QList<CardAction> shown = present();
        // An action that is not allowed is missing from the list and gets an empty rectangle,
        // which contains no point, so a click can never hit it.
        const qsizetype at = shown.indexOf(action);
        if (at < 0)
            return {};
        const QRect card = cardOf(row);
        // QRect::right() and bottom() are the last pixel inside, hence the + 1. For a card from x
        // 0 to 299 the last button starts at 299 - 8 - 32 + 1 = 260 and ends at 291, leaving 8
        // pixels free.
        const QRect last(card.right() - 8 - kButton + 1, card.bottom() - 6 - kButton + 1, kButton, kButton);
        // Each button further left moves by 32 + 4 = 36 pixels. With four buttons shown, the first
        // has three after it and moves by 108, from x 260 to 152; with only one shown the shift is
        // 0.
        return last.translated(-int(shown.size() - 1 - at) * (kButton + 4), 0);
    }
};

// Draws a pill: the corner radius is half the height, so the ends are half circles. The fill is
// the text colour at alpha 30 of 255, which keeps the text readable on its own tint.
void drawChip(QPainter *p, const QRect &at, const QString &text, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(at), at.height() / 2.0, at.height() / 2.0);
    p->fillPath(path, QColor(color.red(), color.green(), color.blue(), 30));
    p->setPen(color);
    p->drawText(at, Qt::AlignCenter, text);
}

// One customer as a card: avatar, name, phone, level and points chips, the
// creation date and the edit and delete buttons the user may use.
class PelangganCardDelegate : public QStyledItemDelegate {
public:
    // The callback gets the action and the row number in the list as shown, which is not the
    // position in the full table once a search is active.
    PelangganCardDelegate(CardFlags flags, std::function<void(CardAction, int)> onAction, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_flags(flags)
        , m_onAction(std::move(onAction))
    {
        // The pixmaps are made once, as paint runs for every visible card. All four are made
        // whatever the flags say, so a flag that changes later finds its icon ready.
        m_icons.insert(CardAction::Adjust, Icons::pixmap(QStringLiteral("tune"), QColor(0x6a, 0x1b, 0x9a), 22));
        m_icons.insert(CardAction::Transfer, Icons::pixmap(QStringLiteral("swap_horiz"), QColor(0xef, 0x6c, 0x00), 22));
        m_icons.insert(CardAction::Edit, Icons::pixmap(QStringLiteral("edit"), QColor(0x15, 0x65, 0xc0), 22));
        m_icons.insert(CardAction::Delete, Icons::pixmap(QStringLiteral("delete"), QColor(0xd3, 0x2f, 0x2f), 22));
    }

    // The height is four text lines plus 40 pixels and the gap: with a line of 16 that is 64 + 40
    // + 8 = 112. It does not depend on the index, which the uniform item sizes of the list rely
    // on. The offsets in paint must fit into this height.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(280, QFontMetrics(option.font).height() * 4 + 40 + kGap);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cast is unchecked, so the view has to use a RowListModel directly; a proxy model put
        // between them would make this read the wrong type.
        const auto *model = static_cast<const RowListModel *>(index.model());
        const int r = index.row();
        // Pen, brush, font and render hint are changed below, and the view goes on with the same
        // painter for the next row, so the state is saved here and restored at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = cardOf(option.rect);
        QPainterPath path;
        // The half pixel inset puts the one pixel outline on whole pixels when antialiased, and
        // keeps it inside the card.
        path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p->fillPath(path, Qt::white);
        p->setPen(QColor(0xe0, 0xe0, 0xe0));
        p->drawPath(path);
        const QFontMetrics fm(option.font);
        const int line = fm.height();

        // A null name shows "-" both as name and in the avatar. An empty but non-null name leaves
        // the name line blank and shows "?" in the avatar; otherwise the avatar has the first
        // letter in upper case.
        const QVariant namaValue = model->value(r, key("nama"));
        const QString nama = namaValue.isNull() ? QStringLiteral("-") : namaValue.toString();
        const QString letter = namaValue.isNull() ? QStringLiteral("-")
            : nama.isEmpty()                      ? QStringLiteral("?")
                                                  : nama.left(1).toUpper();
        const QRect avatar(card.left() + 12, card.top() + 12, 44, 44);
        p->setPen(Qt::NoPen);
        p->setBrush(LiveTheme::primary());
        p->drawEllipse(avatar);
        QFont bold = option.font;
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(Qt::white);
        p->drawText(avatar, Qt::AlignCenter, letter);

        const int left = avatar.right() + 12;
        const int width = card.right() - 12 - left;
        p->setPen(option.palette.color(QPalette::WindowText));
        // The text is shortened with the metrics of the bold font it is drawn in; those of the
        // normal font could judge a long name too narrow and let it be cut off without dots.
        p->drawText(QRect(left, card.top() + 10, width, line), Qt::AlignVCenter,
            QFontMetrics(bold).elidedText(nama, Qt::ElideRight, width));
        p->setFont(option.font);
        p->setPen(QColor(0x61, 0x61, 0x61));
        const QString hp = model->value(r, key("no_hp")).toString();
        p->drawText(QRect(left, card.top() + 12 + line, width, line), Qt::AlignVCenter,
            hp.isEmpty() ? QStringLiteral("-") : hp);

        // A customer without a stored level is shown as level 1, the same level the edit form
        // preselects for him.
        const QVariant levelValue = model->value(r, key("level_harga"));
        const QString level
            = QStringLiteral("Level ") + (levelValue.isNull() ? QStringLiteral("1") : levelValue.toString());
        const QString poin = QString::number(model->value(r, key("poin")).toLongLong()) + QStringLiteral(" poin");
        // Below the name and phone lines. With a line of 16 the chips cover 50 to 71 pixels from
        // the card's top, and the date line begins at 73.
        const int chipTop = card.top() + 18 + 2 * line;
        const int levelWidth = fm.horizontalAdvance(level) + 20;
        drawChip(p, QRect(left, chipTop, levelWidth, line + 6), level, QColor(0x15, 0x65, 0xc0));
        drawChip(p, QRect(left + levelWidth + 8, chipTop, fm.horizontalAdvance(poin) + 20, line + 6), poin,
            QColor(0xef, 0x6c, 0x00));

        p->setPen(QColor(0x75, 0x75, 0x75));
        const int buttonsLeft = cardOf(option.rect).right() - 8 - int(m_flags.present().size()) * (kButton + 4);
        // The line is centred on the height of the buttons. The width is held at 0 or more, since
        // on a very narrow card the buttons may begin left of the text.
        const QRect dateLine(
            left, cardOf(option.rect).bottom() - 6 - kButton / 2 - line / 2, std::max(0, buttonsLeft - left), line);
        p->drawText(dateLine, Qt::AlignVCenter,
            QStringLiteral("Dibuat: ") + PelangganPage::formatTanggal(model->value(r, key("created_at")).toString()));
        for (CardAction a : m_flags.present())
            drawIcon(p, m_flags.area(option.rect, a), m_icons.value(a));
        p->restore();
    }

    // Uses the same area() and the same option rectangle as paint, so what is clicked is what was
    // drawn. Returning true marks the release as handled; other events go to the base class.
    bool editorEvent(
        QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            // The buttons are tested before the card, as they lie inside it; the other way round,
            // a click on delete would open the edit form.
            for (CardAction a : m_flags.present()) {
                if (m_flags.area(option.rect, a).contains(at)) {
                    m_onAction(a, index.row());
                    return true;
                }
            }
            // A tap on the card edits, for those allowed to.
            if (*m_flags.edit && cardOf(option.rect).contains(at)) {
                m_onAction(CardAction::Edit, index.row());
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    // Centres by the logical size of the pixmap: one of 44 real pixels at ratio 2 counts as 22, so
    // icons keep their size on screens with a high pixel density.
    static void drawIcon(QPainter *p, const QRect &area, const QPixmap &pixmap)
    {
        const QSize size = pixmap.deviceIndependentSize().toSize();
        p->drawPixmap(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size), pixmap);
    }

    CardFlags m_flags;
    std::function<void(CardAction, int)> m_onAction;
    QHash<CardAction, QPixmap> m_icons;
};

// Adds a caption with a text field below it at the end of the column, so the order of calls is the
// order on screen. Both belong to the dialog and are deleted with it; the returned pointer must
// not be used after that.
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

// Sets the permission flags before the delegate gets their addresses, and builds every widget
// before the first load, since applyFilter writes to the list, the count and the empty notice.
PelangganPage::PelangganPage(QWidget *parent)
    : QWidget(parent)
    , m_rows(std::make_unique<RowTable>())
    , m_index(std::make_unique<PelangganStore::SearchIndex>())
{
    setObjectName(QStringLiteral("pelangganPage"));
    m_canCreate = PermissionService::hasPermission(QStringLiteral("pelanggan"), QStringLiteral("create"));
    m_canUpdate = PermissionService::hasPermission(QStringLiteral("pelanggan"), QStringLiteral("update"));
    m_canDelete = PermissionService::hasPermission(QStringLiteral("pelanggan"), QStringLiteral("delete"));
    m_canTransferPoin = PermissionService::hasPermission(QStringLiteral("poin"), QStringLiteral("transfer"));
    m_canAdjustPoin = PermissionService::hasPermission(QStringLiteral("poin"), QStringLiteral("manual_adjustment"));

    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(cash_ui::pageBar(
        QStringLiteral("Data Pelanggan"), QStringLiteral("pelangganBack"), this, LiveTheme::primary()));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(8);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("pelangganCari"));
    m_search->setPlaceholderText(QStringLiteral("Cari pelanggan (nama / no HP)..."));
    m_search->setMinimumHeight(40);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(
        Icons::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75), 20), QLineEdit::LeadingPosition);
    body->addWidget(m_search);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("pelangganJumlah"));
    m_count->setStyleSheet(QStringLiteral("color:#616161;"));
    body->addWidget(m_count);
    m_model = new RowListModel(key("nama"), this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("pelangganList"));
    m_list->setModel(m_model);
    // The delegate sees the rights as pointers to the page's members. Its callback captures the
    // page, and the list that owns the delegate is a child of the page.
    m_list->setItemDelegate(new PelangganCardDelegate(
        CardFlags { &m_canAdjustPoin, &m_canTransferPoin, &m_canUpdate, &m_canDelete },
        [this](CardAction action, int row) {
            ScreenGuard::run(this, [this, action, row] {
                // The row number is turned into a map of values at once, as a later search or
                // reload can put another customer at the same number.
                const QVariantMap r = m_model->rowMap(row);
                switch (action) {
                case CardAction::Adjust:
                    showAdjustPoinDialog(r);
                    break;
                case CardAction::Transfer:
                    showTransferPoinDialog(r);
                    break;
                case CardAction::Edit:
                    showFormEditPelanggan(r);
                    break;
                case CardAction::Delete:
                    hapusPelanggan(r);
                    break;
                }
            });
        },
        m_list));
    // Lets the view measure one card and use its size for all, which spares a size call for each
    // customer in a long list.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // Clicks are handled by the delegate's editorEvent, so the list has no selected row to keep or
    // draw.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    body->addWidget(m_list, 1);

    // Stands in the same layout as the list with the same stretch. applyFilter shows exactly one
    // of the two, so the notice takes over the list's space.
    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("pelangganKosong"));
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch(1);
    m_emptyTitle = auth_ui::heading(QStringLiteral("Tidak Ada Pelanggan"), m_empty, 1.2);
    m_emptyTitle->setObjectName(QStringLiteral("pelangganKosongJudul"));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyTitle);
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setObjectName(QStringLiteral("pelangganKosongTeks"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    m_emptyText->setStyleSheet(QStringLiteral("color:#757575;"));
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch(1);
    body->addWidget(m_empty, 1);

    auto *addRow = new QHBoxLayout;
    addRow->addStretch(1);
    m_add = new QPushButton(Icons::icon(QStringLiteral("add"), Qt::white), QString(), this);
    m_add->setObjectName(QStringLiteral("pelangganTambah"));
    m_add->setToolTip(QStringLiteral("Tambah Pelanggan"));
    m_add->setFixedSize(56, 56);
    m_add->setIconSize(QSize(28, 28));
    m_add->setCursor(Qt::PointingHandCursor);
    // The radius of 28 is half the fixed size of 56, which makes the button round; the two have to
    // change together.
    m_add->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;border:none;border-radius:28px;}").arg(LiveTheme::primary().name()));
    m_add->setVisible(m_canCreate);
    addRow->addWidget(m_add);
    body->addLayout(addRow);
    column->addLayout(body, 1);

    connect(m_add, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { showFormTambahPelanggan(); }));
    // Filters again at each change of the text. This works on the index in memory and does not
    // load the customers anew.
    connect(m_search, &QLineEdit::textChanged, this, ScreenGuard::slot(this, [this] { applyFilter(); }));
    ScreenGuard::run(
        this, [this] { loadPelanggan(); }, QStringLiteral("Gagal memuat data: "));
}

// Defined here, where RowTable and SearchIndex are complete types, as the unique_ptr members need
// that to delete them.
PelangganPage::~PelangganPage() = default;

// Works on its argument alone, so the delegate can call it without a page. A valid 5 March 2024
// gives "05/03/2024"; whatever cannot be parsed gives "-".
QString PelangganPage::formatTanggal(const QString &iso)
{
    const QDateTime at = IsoDate::parse(iso);
    return at.isValid() ? at.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
}

// Replaces the contents of the table and the index in place, so the table pointer given to the
// model stays the same. The index must be rebuilt with the table, because a search result is a
// list of positions in it.
void PelangganPage::loadPelanggan()
{
    // One query gives every customer with his points.
    *m_rows = PelangganStore::daftar(AppRegistry::activeDatabaseSource()());
    *m_index = PelangganStore::SearchIndex::of(*m_rows);
    // Must follow each load: the positions found earlier belong to the old table. It also keeps
    // the user's search text in force after a save or a delete.
    applyFilter();
}

// Carries the search result to the model, the count and the empty notice together. The count is
// that of the matches, so a search finding 3 of 50 customers shows 3.
void PelangganPage::applyFilter()
{
    const QList<int> shown = PelangganStore::cari(*m_index, m_search->text());
    m_model->setRows(m_rows.get(), shown);
    m_count->setText(QString::number(shown.size()) + QStringLiteral(" Pelanggan Terdaftar"));
    m_list->setVisible(!shown.isEmpty());
    m_empty->setVisible(shown.isEmpty());
    // An empty search field with nothing to show means there are no customers, so the text points
    // to the add button; with text in the field the search is named as the reason.
    m_emptyText->setText(m_search->text().isEmpty()
            ? QStringLiteral("Tekan tombol + untuk menambahkan data pelanggan baru.")
            : QStringLiteral("Tidak ada pelanggan yang cocok dengan pencarian."));
}

int PelangganPage::shownCount() const
{
    return m_model->rowCount();
}

// The row counts within the filtered list, as in shownCount, and not within m_rows.
QVariantMap PelangganPage::shownRow(int row) const
{
    return m_model->rowMap(row);
}

// Gives the place of a button in the coordinates of the list's viewport, from the same area() that
// paints it. An action name not in the table counts as "edit".
QRect PelangganPage::buttonRect(int row, const QString &action) const
{
    static const QHash<QString, CardAction> byName { { QStringLiteral("adjust"), CardAction::Adjust },
        { QStringLiteral("transfer"), CardAction::Transfer }, { QStringLiteral("edit"), CardAction::Edit },
        { QStringLiteral("delete"), CardAction::Delete } };
    const CardFlags flags { &m_canAdjustPoin, &m_canTransferPoin, &m_canUpdate, &m_canDelete };
    const QRect rowRect = m_list->visualRect(m_model->index(row, 0));
    const QRect area = flags.area(rowRect, byName.value(action, CardAction::Edit));
    // A button not shown: the same place on the card, where a tap edits.
    return area.isEmpty()
        ? QRect(cardOf(rowRect).right() - 8 - kButton, cardOf(rowRect).bottom() - 6 - kButton, kButton, kButton)
        : area;
}

void PelangganPage::showFormTambahPelanggan()
{
    // The method checks the right itself and does not rely on the button being hidden; the edit,
    // delete and points methods do the same.
    if (!m_canCreate) {
        AwesomeHelper::error(this, QStringLiteral("Akses ditolak! Anda tidak memiliki izin menambah pelanggan."));
        return;
    }
    openForm({});
}

void PelangganPage::showFormEditPelanggan(const QVariantMap &pelanggan)
{
    if (!m_canUpdate) {
        AwesomeHelper::error(this, QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengubah pelanggan."));
        return;
    }
    openForm(pelanggan);
}

// One form serves both cases: an empty map means a new customer, a filled one the customer to
// edit. The map is copied into the save callback, because this method returns while the form is
// still open.
void PelangganPage::openForm(const QVariantMap &pelanggan)
{
    const bool editing = !pelanggan.isEmpty();
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("pelangganForm"));
    // The dialog deletes itself after closing, whichever way it is closed, so nobody else may
    // delete it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(380);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 16);
    column->addWidget(
        auth_ui::heading(editing ? QStringLiteral("Edit Pelanggan") : QStringLiteral("Tambah Pelanggan"), dialog, 1.2));
    QLineEdit *nama = formField(QStringLiteral("pelangganNama"), QStringLiteral("Nama Pelanggan"), dialog, column);
    QLineEdit *hp = formField(QStringLiteral("pelangganHp"), QStringLiteral("Nomor HP"), dialog, column);
    // Only a hint for on-screen keyboards; it does not stop letters from being typed. The number
    // is checked on saving.
    hp->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(new QLabel(QStringLiteral("Level Harga"), dialog));
    auto *level = new QComboBox(dialog);
    level->setObjectName(QStringLiteral("pelangganLevel"));
    level->addItem(QStringLiteral("Level 1 (Harga Utama)"), 1);
    level->addItem(QStringLiteral("Level 2"), 2);
    level->addItem(QStringLiteral("Level 3"), 3);
    column->addWidget(level);
    if (editing) {
        nama->setText(pelanggan.value(key("nama")).toString());
        hp->setText(pelanggan.value(key("no_hp")).toString());
        // A stored level outside 1 to 3 shows as level 1 and is kept unless changed.
        const int at = level->findData(pelanggan.value(key("level_harga")).toInt());
        level->setCurrentIndex(at < 0 ? 0 : at);
    }
    // Both are taken before the user can touch the box: the level in the database and the level
    // the form shows for it. On saving, their comparison tells whether the user chose something
    // else.
    const QVariant storedLevel = pelanggan.value(key("level_harga"));
    const int shownLevel = level->currentData().toInt();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), dialog);
    cancel->setObjectName(QStringLiteral("pelangganFormBatal"));
    auto *save = new QPushButton(QStringLiteral("Simpan"), dialog);
    save->setObjectName(QStringLiteral("pelangganFormSimpan"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QPointer<QDialog> guard(dialog);
    connect(save, &QPushButton::clicked, dialog,
        ScreenGuard::slot(
            this,
            [this, guard, nama, hp, level, pelanggan, editing, storedLevel, shownLevel] {
                const QString n = nama->text().trimmed();
                const QString h = hp->text().trimmed();
                // Both texts are trimmed first, so a field holding only spaces counts as empty.
                if (n.isEmpty() || h.isEmpty()) {
                    AwesomeHelper::warning(guard, QStringLiteral("Nama & No HP wajib diisi."));
                    return;
                }
                // An empty result means the number passed; otherwise it is the message to show,
                // and the form stays open.
                if (const QString rule = form_rules::checkPhone(h); !rule.isEmpty()) {
                    AwesomeHelper::warning(guard, rule);
                    return;
                }
                // For a new customer this is 0 and does not matter: the test below already stops
                // at !editing, and the insert does not use it.
                const qint64 id = pelanggan.value(key("id")).toLongLong();
                const Rows holders = repo().getKonsumenByNoHp(h);
                // A number may stay with its own customer. Editing id 7, a holder with id 7 is
                // fine and one with id 9 is refused; for a new customer any holder refuses it.
                const bool taken
                    = !holders.isEmpty() && (!editing || holders.first().value(key("id")).toLongLong() != id);
                if (taken) {
                    AwesomeHelper::error(guard,
                        editing ? QStringLiteral("No HP sudah digunakan pelanggan lain.")
                                : QStringLiteral("Nomor HP sudah digunakan."));
                    return;
                }
                const int chosen = level->currentData().toInt();
                Row values { { key("nama"), n }, { key("no_hp"), h } };
                // A stored level 5 is shown as level 1. If the box still says 1, the 5 is written
                // back; if the user picks 2, the 2 is written. With no stored level, the shown 1
                // is saved.
                values.insert(key("level_harga"),
                    editing && chosen == shownLevel && !storedLevel.isNull() ? storedLevel : QVariant(chosen));
                if (editing) {
                    repo().updateKonsumen(id, values);
                } else {
                    // The creation date is set only for a new customer; an update leaves it out of
                    // the values.
                    values.insert(key("created_at"), IsoDate::now());
                    repo().insertKonsumen(values);
                }
                // Comes after the write, so if the write throws, the form stays open with what was
                // typed, and neither the reload nor the success message runs.
                guard->accept();
                loadPelanggan();
                AwesomeHelper::success(this,
                    editing ? QStringLiteral("Perubahan berhasil disimpan.")
                            : QStringLiteral("Pelanggan berhasil ditambahkan."));
            },
            QStringLiteral("Gagal menyimpan: ")));
    dialog->open();
    nama->setFocus();
}

void PelangganPage::hapusPelanggan(const QVariantMap &pelanggan)
{
    if (!m_canDelete) {
        AwesomeHelper::error(this, QStringLiteral("Akses ditolak! Anda tidak memiliki izin menghapus pelanggan."));
        return;
    }
    auto *dialog = new ShellDialog(QStringLiteral("Hapus Pelanggan?"),
        QStringLiteral("Yakin ingin menghapus pelanggan '") + pelanggan.value(key("nama")).toString()
            + QStringLiteral("' (") + pelanggan.value(key("no_hp")).toString() + QStringLiteral(")?"),
        this);
    dialog->setObjectName(QStringLiteral("pelangganHapusDialog"));
    dialog->addButton(QStringLiteral("Batal"), QStringLiteral("pelangganHapusBatal"));
    // The answer comes after this method has returned, when the page may be gone, so the callback
    // holds a guarded pointer and copies only the id.
    QPointer<PelangganPage> self(this);
    const qint64 id = pelanggan.value(key("id")).toLongLong();
    dialog->addButton(
        QStringLiteral("Hapus"), QStringLiteral("pelangganHapusYa"),
        [self, id] {
            if (!self)
                return;
            ScreenGuard::run(
                self,
                [self, id] {
                    // Refused while savings, debts or points are held.
                    PelangganStore::hapus(AppRegistry::activeDatabaseSource()(), id);
                    // The reload and the message follow the delete, so both are skipped when it
                    // throws.
                    self->loadPelanggan();
                    AwesomeHelper::success(self, QStringLiteral("Pelanggan berhasil dihapus."));
                },
                QStringLiteral("Gagal menghapus: "));
        },
        true);
    dialog->showOpen();
}

namespace {

// Gives "name (phone)". A missing phone leaves the brackets empty.
QString whoOf(const QVariantMap &row)
{
    return row.value(key("nama")).toString() + QStringLiteral(" (") + row.value(key("no_hp")).toString()
        + QStringLiteral(")");
}

// Makes the common frame of the two points dialogs and hands back its layout through column, to
// which the caller adds the rest. The caller must open the dialog, which deletes itself after
// closing.
QDialog *pointsDialog(QWidget *parent, const QString &objectName, const QString &title, QVBoxLayout **column)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(400);
    *column = new QVBoxLayout(dialog);
    (*column)->setContentsMargins(20, 16, 20, 16);
    (*column)->setSpacing(8);
    (*column)->addWidget(auth_ui::heading(title, dialog, 1.2));
    return dialog;
}

QFrame *customerBox(QWidget *dialog, const QStringList &lines, const QString &balanceLine)
{
    auto *box = new QFrame(dialog);
    box->setObjectName(QStringLiteral("poinPelangganBox"));
    // The rule names the box itself because QLabel is also a QFrame: a plain QFrame rule would
    // give the labels inside the same background and rounded corners.
    box->setStyleSheet(QStringLiteral("QFrame#poinPelangganBox{background:#f5f5f5;border-radius:10px;}"));
    auto *c = new QVBoxLayout(box);
    for (const QString &l : lines)
        c->addWidget(new QLabel(l, box));
    auto *balance = new QLabel(balanceLine, box);
    balance->setObjectName(QStringLiteral("poinSaldo"));
    balance->setStyleSheet(QStringLiteral("color:#2e7d32;font-weight:bold;"));
    c->addWidget(balance);
    return box;
}

// A whole number typed as digits; anything else counts as 0.
// Points by the count rule ("1.000" is a thousand points); nothing, with the
// field's message, when refused.
std::optional<qint64> pointsOf(const QString &text, QWidget *guard)
{
    // An empty result means the user has already been told, so callers just return. Whether the
    // number is above 0 is left to them.
    const TypedNumber::Reading r = TypedNumber::count(text);
    if (!r.ok()) {
        AwesomeHelper::warning(guard, QStringLiteral("Jumlah Poin: ") + r.error);
        return std::nullopt;
    }
    return qint64(*r.value);
}

} // namespace

void PelangganPage::showAdjustPoinDialog(const QVariantMap &pelanggan)
{
    if (!m_canAdjustPoin) {
        AwesomeHelper::error(this, QStringLiteral("Akses ditolak! Anda tidak memiliki izin adjust poin."));
        return;
    }
    const qint64 id = pelanggan.value(key("id")).toLongLong();
    // The balance is read once, when the dialog opens. The box, the hint and the check before the
    // confirmation all use this figure; the final answer is the result of PoinActions.
    const qint64 saldo = PoinActions::getCustomerPoints(id);
    QVBoxLayout *column = nullptr;
    QDialog *dialog
        = pointsDialog(this, QStringLiteral("adjustPoinDialog"), QStringLiteral("Adjust Poin Manual"), &column);
    column->addWidget(customerBox(dialog, { whoOf(pelanggan) },
        QStringLiteral("Saldo Poin Saat Ini: ") + QString::number(saldo) + QStringLiteral(" poin")));
    column->addWidget(new QLabel(QStringLiteral("Jenis Adjustment:"), dialog));
    auto *kinds = new QHBoxLayout;
    auto *tambah = new QRadioButton(QStringLiteral("Tambah Poin"), dialog);
    tambah->setObjectName(QStringLiteral("adjustPoinTambah"));
    tambah->setChecked(true);
    auto *kurangi = new QRadioButton(QStringLiteral("Kurangi Poin"), dialog);
    kurangi->setObjectName(QStringLiteral("adjustPoinKurangi"));
    kinds->addWidget(tambah);
    kinds->addWidget(kurangi);
    kinds->addStretch(1);
    column->addLayout(kinds);
    QLineEdit *amount = formField(QStringLiteral("adjustPoinJumlah"), QStringLiteral("Jumlah Poin"), dialog, column);
    amount->setPlaceholderText(QStringLiteral("Masukkan jumlah poin"));
    // The two radio buttons share a parent and exclude each other, so watching one is enough: it
    // also reports when it is switched off. With a balance of 120 the hint for reducing reads
    // "Maksimal: 120 poin".
    connect(kurangi, &QRadioButton::toggled, amount, [amount, saldo](bool on) {
        amount->setPlaceholderText(on ? QStringLiteral("Maksimal: ") + QString::number(saldo) + QStringLiteral(" poin")
                                      : QStringLiteral("Masukkan jumlah poin"));
    });
    column->addWidget(new QLabel(QStringLiteral("Keterangan (Wajib)"), dialog));
    auto *note = new QPlainTextEdit(dialog);
    note->setObjectName(QStringLiteral("adjustPoinKeterangan"));
    note->setPlaceholderText(QStringLiteral("Alasan adjustment poin..."));
    // Room for three lines of text plus 16 pixels for the frame and margins.
    note->setFixedHeight(QFontMetrics(note->font()).lineSpacing() * 3 + 16);
    column->addWidget(note);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), dialog);
    cancel->setObjectName(QStringLiteral("adjustPoinBatal"));
    auto *save = new QPushButton(QStringLiteral("Simpan"), dialog);
    save->setObjectName(QStringLiteral("adjustPoinSimpan"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QPointer<QDialog> guard(dialog);
    QPointer<PelangganPage> self(this);
    // Everything used is captured by copy, the customer's map included, since the locals of this
    // method are gone when the button is clicked. The widgets are plain pointers; they live as
    // long as the dialog, which is also the context of the connection.
    connect(save, &QPushButton::clicked, dialog, ScreenGuard::slot(this, [=] {
        const std::optional<qint64> typed = pointsOf(amount->text(), guard);
        if (!typed)
            return;
        const qint64 jumlah = *typed;
        const QString ket = note->toPlainText().trimmed();
        const bool add = tambah->isChecked();
        if (jumlah <= 0) {
            AwesomeHelper::warning(guard, QStringLiteral("Jumlah poin harus lebih dari 0."));
            return;
        }
        if (ket.isEmpty()) {
            AwesomeHelper::warning(guard, QStringLiteral("Keterangan wajib diisi!"));
            return;
        }
        // Only a reduction is held against the balance: with 120 points, taking 150 is refused
        // while adding 150 goes on.
        if (!add && saldo < jumlah) {
            AwesomeHelper::error(guard, QStringLiteral("Saldo poin tidak mencukupi!"));
            return;
        }
        const QString verb = add ? QStringLiteral("Tambah") : QStringLiteral("Kurangi");
        // The confirmation is a child of the form, so it cannot outlive it. Amount, note and
        // direction are already fixed in copies, so what is confirmed is what the question states.
        auto *confirm = new ShellDialog(QStringLiteral("Konfirmasi Adjustment"),
            verb + u' ' + QString::number(jumlah) + QStringLiteral(" poin untuk ")
                + pelanggan.value(key("nama")).toString() + QStringLiteral("?\n\nKeterangan: ") + ket,
            guard);
        confirm->setObjectName(QStringLiteral("adjustPoinKonfirmasi"));
        confirm->addButton(QStringLiteral("Batal"), QStringLiteral("adjustPoinKonfirmasiBatal"));
        confirm->addButton(QStringLiteral("Ya, Lanjutkan"), QStringLiteral("adjustPoinKonfirmasiYa"), [=] {
            // Both calls return whether the booking was made. The note goes along in either case,
            // and an addition is marked "MANUAL".
            const bool ok = add ? PoinActions::addPoints(id, QStringLiteral("MANUAL"), jumlah, ket)
                                : PoinActions::redeemPoints(id, jumlah, ket);
            // The form closes whether the booking worked or not, so a failure is reported on the
            // page and the user starts again with a newly read balance.
            if (guard)
                guard->accept();
            if (!self)
                return;
            if (!ok) {
                AwesomeHelper::error(self, QStringLiteral("Adjustment gagal!"));
                return;
            }
            AwesomeHelper::success(self, verb + u' ' + QString::number(jumlah) + QStringLiteral(" poin berhasil!"));
            // The points are already booked at this stage, so the reload runs on its own with its
            // own error text and does not make the adjustment look failed.
            ScreenGuard::run(
                self, [self] { self->loadPelanggan(); }, QStringLiteral("Gagal memuat data: "));
        });
        confirm->showOpen();
    }));
    dialog->open();
    amount->setFocus();
}

void PelangganPage::showTransferPoinDialog(const QVariantMap &pelanggan)
{
    if (!m_canTransferPoin) {
        AwesomeHelper::error(this, QStringLiteral("Akses ditolak! Anda tidak memiliki izin transfer poin."));
        return;
    }
    const qint64 id = pelanggan.value(key("id")).toLongLong();
    const qint64 saldo = PoinActions::getCustomerPoints(id);
    // Checked before any dialog is built, as there is nothing to send from a balance of 0 or less.
    if (saldo <= 0) {
        AwesomeHelper::warning(this, QStringLiteral("Pelanggan ini tidak memiliki poin untuk ditransfer."));
        return;
    }
    // Every other loaded customer, whatever the search shows.
    const int idColumn = m_rows->columnIndex(key("id"));
    QList<int> receivers;
    // Collects positions in the full table, leaving out the sender: with the ids 4, 7 and 9 and
    // sender 7 the result is 0 and 2.
    for (int i = 0; i < m_rows->rowCount(); ++i) {
        if (m_rows->cell(i, idColumn).toLongLong() != id)
            receivers << i;
    }
    if (receivers.isEmpty()) {
        AwesomeHelper::warning(this, QStringLiteral("Tidak ada pelanggan lain untuk menerima transfer."));
        return;
    }
    QVBoxLayout *column = nullptr;
    QDialog *dialog
        = pointsDialog(this, QStringLiteral("transferPoinDialog"), QStringLiteral("Transfer Poin"), &column);
    column->addWidget(customerBox(dialog, { QStringLiteral("Dari:"), whoOf(pelanggan) },
        QStringLiteral("Saldo Poin: ") + QString::number(saldo) + QStringLiteral(" poin")));
    column->addWidget(new QLabel(QStringLiteral("Ke Pelanggan"), dialog));
    auto *to = new QComboBox(dialog);
    to->setObjectName(QStringLiteral("transferPoinTujuan"));
    for (int i : std::as_const(receivers)) {
        const QVariantMap r = m_rows->at(i);
        // Each entry carries the id as its data and the bare name one role higher. These copies
        // keep the box valid after a reload, when the positions in receivers no longer are.
        to->addItem(whoOf(r), r.value(key("id")));
        to->setItemData(to->count() - 1, r.value(key("nama")), Qt::UserRole + 1);
    }
    // A combo box selects its first entry by itself. Clearing that makes the user pick the
    // receiver, and the index below 0 is what the send check looks for.
    to->setCurrentIndex(-1);
    column->addWidget(to);
    QLineEdit *amount = formField(QStringLiteral("transferPoinJumlah"), QStringLiteral("Jumlah Poin"), dialog, column);
    amount->setPlaceholderText(QStringLiteral("Maksimal: ") + QString::number(saldo) + QStringLiteral(" poin"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), dialog);
    cancel->setObjectName(QStringLiteral("transferPoinBatal"));
    auto *send = new QPushButton(QStringLiteral("Transfer"), dialog);
    send->setObjectName(QStringLiteral("transferPoinKirim"));
    buttons->addWidget(cancel);
    buttons->addWidget(send);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QPointer<QDialog> guard(dialog);
    QPointer<PelangganPage> self(this);
    connect(send, &QPushButton::clicked, dialog, ScreenGuard::slot(this, [=] {
        if (to->currentIndex() < 0) {
            AwesomeHelper::warning(guard, QStringLiteral("Pilih pelanggan tujuan."));
            return;
        }
        const std::optional<qint64> typed = pointsOf(amount->text(), guard);
        if (!typed)
            return;
        const qint64 jumlah = *typed;
        if (jumlah <= 0) {
            AwesomeHelper::warning(guard, QStringLiteral("Jumlah poin harus lebih dari 0."));
            return;
        }
        // The whole balance may be sent: with 120 points, 120 passes and 121 is refused.
        if (saldo < jumlah) {
            AwesomeHelper::error(guard, QStringLiteral("Saldo poin tidak mencukupi!"));
            return;
        }
        // Read once at this click, so the receiver that gets the points is the one named in the
        // question.
        const qint64 toId = to->currentData().toLongLong();
        auto *confirm = new ShellDialog(QStringLiteral("Konfirmasi Transfer"),
            QStringLiteral("Transfer ") + QString::number(jumlah) + QStringLiteral(" poin dari ")
                + pelanggan.value(key("nama")).toString() + QStringLiteral(" ke ")
                + to->currentData(Qt::UserRole + 1).toString() + QStringLiteral("?"),
            guard);
        confirm->setObjectName(QStringLiteral("transferPoinKonfirmasi"));
        confirm->addButton(QStringLiteral("Batal"), QStringLiteral("transferPoinKonfirmasiBatal"));
        confirm->addButton(QStringLiteral("Transfer"), QStringLiteral("transferPoinKonfirmasiYa"), [=] {
            // Sender, amount, receiver: all three are qint64, so a mixed-up order would still
            // compile.
            const bool ok = PoinActions::transferPoints(id, jumlah, toId);
            // As with the adjustment, the form closes on either result, and only then is the page
            // checked, since the messages and the reload need it.
            if (guard)
                guard->accept();
            if (!self)
                return;
            if (!ok) {
                AwesomeHelper::error(self, QStringLiteral("Transfer gagal!"));
                return;
            }
            AwesomeHelper::success(
                self, QStringLiteral("Transfer ") + QString::number(jumlah) + QStringLiteral(" poin berhasil!"));
            ScreenGuard::run(
                self, [self] { self->loadPelanggan(); }, QStringLiteral("Gagal memuat data: "));
        });
        confirm->showOpen();
    }));
    dialog->open();
}
