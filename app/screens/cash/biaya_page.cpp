/*
 * Shows the form for entering an operating expense above the list of expenses stored for one day.
 * Typed or quick-added amounts pass through a formatter on each text change; a save checks
 * permission, fields, amount and cash type, stores a row under a save key, clears the form and
 * reads the list again. The list is drawn by a delegate that also turns a click on a card's delete
 * area into a callback carrying the expense's id. Storing and deleting both end in reload(), which
 * fills the model and then resizes the list to its cards, because the page itself does the
 * scrolling.
 */
#include "biaya_page.h"

#include "cash/biaya_table_model.h"
#include "cash_ui.h"
#include "formats/rupiah.h"
#include "formats/typed_number.h"
#include "lan/lan_protocol.h"
#include "repositories/base/base_biaya_repository.h"
#include "repositories/base/base_transaksi_repository.h"
#include "services/app_registry.h"
#include "services/permission_service.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/currency_input_formatter.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"

#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Looked up in the registry on each call, so the page keeps no repository pointer of its own.
BaseBiayaRepository &biaya()
{
    return AppRegistry::current()->get<BaseBiayaRepository>();
}

BaseTransaksiRepository &transaksi()
{
    return AppRegistry::current()->get<BaseTransaksiRepository>();
}

// The typed amount, by the rupiah rule of every amount field; an expense
// is stored in whole rupiah, so "1,5" is refused rather than cut to 1.
TypedNumber::Reading readNominal(const QString &text)
{
    return TypedNumber::rupiah(text, TypedNumber::Sign::NonNegative, TypedNumber::Fraction::ZerosOnly);
}

const QString kWajib = QStringLiteral("Wajib diisi");

constexpr int kPadLeft = 12;
constexpr int kPad = 8;
constexpr int kDeleteSize = 32;
constexpr int kGap = 8; // below each card

// The card inside a list row: the row less the gap below it.
QRect cardOf(const QRect &row)
{
    // The gap is part of the row's height, so the list needs no spacing setting and row rectangles
    // stay contiguous.
    return row.adjusted(0, 0, 0, -kGap);
}

// Painting, click testing and deleteButtonRect() all take the button's place from here, so the
// drawn icon and the clickable area can't drift apart.
QRect deleteArea(const QRect &row)
{
    const QRect card = cardOf(row);
    // QRect::right() is the last pixel inside, hence the + 1. For a row at 0,0 of 300 by 88, the
    // card is 80 high and right() is 299, so x is 299 - 8 - 32 + 1 = 260: the button covers 260 to
    // 291 and leaves 8 pixels to the edge. Its top is 39 - 16 = 23.
    return QRect(card.right() - kPad - kDeleteSize + 1, card.center().y() - kDeleteSize / 2, kDeleteSize, kDeleteSize);
}

// One expense as a card: the title in bold, the description and cash type
// below it in grey, and a delete button at the end.
class BiayaCardDelegate : public QStyledItemDelegate {
public:
    BiayaCardDelegate(std::function<void(qint64)> onDelete, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_onDelete(std::move(onDelete))
        , m_deleteIcon(Icons::pixmap(QStringLiteral("delete"), QColor(0xd3, 0x2f, 0x2f), 24))
    {
    }

    // Ignores the index, so all rows get the same height; setUniformItemSizes(true) on the list
    // relies on that. The height holds three text lines plus 4 pixels between title and details,
    // but never less than the delete button. With a font height of 16 that is 52 for the text, and
    // 16 + 52 + 8 = 76 for the row.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        const QFontMetrics fm(option.font);
        const int text = fm.height() * 3 + 4;
        return QSize(240, kPad * 2 + std::max(text, kDeleteSize) + kGap);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view uses one painter for its rows, so the hint, pens and fonts set here must be
        // undone by the restore() at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Moved in by half a pixel so that the one-pixel outline falls on whole pixels and stays
        // inside the card.
        const QRectF card = QRectF(cardOf(option.rect)).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(card, 10, 10);
        p->fillPath(path, Qt::white);
        p->setPen(QColor(0xe0, 0xe0, 0xe0));
        p->drawPath(path);

        const QRect del = deleteArea(option.rect);
        // The right inset of 8 + 32 + 8 keeps long text clear of the delete button; what doesn't
        // fit is elided.
        const QRect text = cardOf(option.rect).adjusted(kPadLeft, kPad, -(kPad + kDeleteSize + kPad), -kPad);
        QFont bold = option.font;
        bold.setBold(true);
        const QFontMetrics bfm(bold);
        const QFontMetrics fm(option.font);
        const QString title = index.data(BiayaTableModel::TitleRole).toString();
        p->setFont(bold);
        p->setPen(option.palette.color(QPalette::WindowText));
        p->drawText(QRect(text.left(), text.top(), text.width(), bfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            bfm.elidedText(title, Qt::ElideRight, text.width()));
        p->setFont(option.font);
        p->setPen(QColor(0x55, 0x55, 0x55));
        // Each line of the detail text is drawn and elided on its own. sizeHint() leaves room for
        // two of them below the title.
        const QStringList lines = index.data(BiayaTableModel::DetailRole).toString().split(u'\n');
        int y = text.top() + bfm.height() + 4;
        for (const QString &line : lines) {
            p->drawText(QRect(text.left(), y, text.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(line, Qt::ElideRight, text.width()));
            y += fm.height();
        }
        // On high-density screens the pixmap holds more pixels than it covers, so it is centred by
        // its logical size.
        const QSize icon = m_deleteIcon.deviceIndependentSize().toSize();
        p->drawPixmap(QRect(del.center() - QPoint(icon.width() / 2, icon.height() / 2), icon), m_deleteIcon);
        p->restore();
    }

    // Decides by where the left button is released. Returning true marks the event as handled; all
    // others go on to the base class.
    bool editorEvent(
        QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && deleteArea(option.rect).contains(mouse->position().toPoint())) {
                // Passes the stored id rather than the row number, which may stand for another
                // expense after a reload.
                m_onDelete(index.data(BiayaTableModel::IdRole).toLongLong());
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    std::function<void(qint64)> m_onDelete;
    QPixmap m_deleteIcon;
};

} // namespace

// The day is taken once, here. save() stores under it and reload() reads by it, so a page left
// open past midnight goes on with the day it was opened on.
BiayaPage::BiayaPage(QWidget *parent)
    : QWidget(parent)
    , m_tanggal(QDate::currentDate().toString(Qt::ISODate))
{
    setObjectName(QStringLiteral("biayaPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(
        cash_ui::pageBar(QStringLiteral("Biaya Operasional"), QStringLiteral("biayaBack"), this, LiveTheme::primary()));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("biayaScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("biayaBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(auth_ui::heading(QStringLiteral("Input Biaya Hari Ini"), body, 1.2));

    auto *kasLabel = new QLabel(QStringLiteral("Jenis Kas"), body);
    column->addWidget(kasLabel);
    m_jenisKas = new QComboBox(body);
    m_jenisKas->setObjectName(QStringLiteral("biayaJenisKas"));
    m_jenisKas->setMinimumHeight(36);
    m_jenisKas->setIconSize(QSize(20, 20));
    kasLabel->setBuddy(m_jenisKas);
    column->addWidget(m_jenisKas);

    m_kategori = new auth_ui::FormField(
        QStringLiteral("biayaKategori"), QStringLiteral("Kategori (wajib)"), QStringLiteral("category"), body);
    m_kategori->setCheck(auth_ui::notBlank(kWajib));
    column->addWidget(m_kategori);
    m_deskripsi = new auth_ui::FormField(
        QStringLiteral("biayaDeskripsi"), QStringLiteral("Deskripsi (opsional)"), QStringLiteral("notes"), body);
    column->addWidget(m_deskripsi);
    m_nominal = new auth_ui::FormField(
        QStringLiteral("biayaNominal"), QStringLiteral("Nominal"), QStringLiteral("payments"), body);
    m_nominal->setCheck(auth_ui::notBlank(kWajib));
    // Only a hint to on-screen keyboards; it filters nothing, so pasted or otherwise typed text
    // still has to pass autoFormatNominal() and the checks in save().
    m_nominal->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(m_nominal);
    // textChanged also fires for text set by code, so quick amounts and the clearing after a save
    // take this path too.
    connect(m_nominal->edit(), &QLineEdit::textChanged, this, ScreenGuard::slot(this, [this] { autoFormatNominal(); }));

    auto *quick = new QHBoxLayout;
    for (const qint64 v : { 10000, 20000, 50000, 100000 }) {
        auto *b = new QPushButton(Rupiah::group(v), body);
        b->setObjectName(QStringLiteral("biayaQuick_") + QString::number(v));
        b->setCursor(Qt::PointingHandCursor);
        quick->addWidget(b);
        connect(b, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, v] { addQuickAmount(v); }));
    }
    column->addLayout(quick);

    m_save = auth_ui::mainButton(QStringLiteral("Simpan"), LiveTheme::primary(), Qt::white, body);
    m_save->setObjectName(QStringLiteral("biayaSimpan"));
    m_save->setIcon(Icons::icon(QStringLiteral("save"), Qt::white));
    column->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this,
        ScreenGuard::slot(
            this, [this] { save(); }, QStringLiteral("Gagal menyimpan biaya: ")));
    // Off after a save until a new entry is typed (a second press would only
    // cover the success with a warning).
    for (QLineEdit *e : { m_kategori->edit(), m_nominal->edit() })
        connect(e, &QLineEdit::textChanged, m_save, [this] { m_save->setEnabled(true); });

    auto *divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#dddddd;"));
    column->addWidget(divider);
    column->addWidget(auth_ui::heading(QStringLiteral("Riwayat Biaya Hari Ini"), body, 1.2));
    m_empty = new QLabel(QStringLiteral("Belum ada data"), body);
    m_empty->setObjectName(QStringLiteral("biayaEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty);
    m_model = new BiayaTableModel(this);
    m_list = new QListView(body);
    m_list->setObjectName(QStringLiteral("biayaList"));
    m_list->setModel(m_model);
    // A view doesn't take ownership of its delegate, so the list is given as its parent to have it
    // deleted along with the list.
    m_list->setItemDelegate(
        new BiayaCardDelegate([this](qint64 id) { ScreenGuard::run(this, [this, id] { askDelete(id); }); }, m_list));
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    // With both scroll bars off, cards beyond the list's height could not be reached by them;
    // showRows() must therefore set the height after each change of rows.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    // The page scrolls as a whole; the list is as tall as its cards.
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_list);
    column->addStretch(1);
    // The body gets its layout before it is handed over, as QScrollArea requires.
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    if (!PermissionService::hasPermission(QStringLiteral("biaya"), QStringLiteral("read"))) {
        // Put off to the event loop, so the message and the turning back happen after the
        // constructor has finished.
        QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] {
            const QString refusal
                = QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengelola biaya operasional.");
            AwesomeHelper::error(this, refusal);
            PageBack::turnBack(this, refusal);
        }));
    }
    // Guarded separately from the cash types below, so each load reports its failure under its own
    // message.
    ScreenGuard::run(
        this, [this] { reload(); }, QStringLiteral("Gagal memuat data: "));
    ScreenGuard::run(
        this,
        [this] {
            const QIcon wallet = Icons::icon(QStringLiteral("account_balance_wallet"), QColor(0x75, 0x75, 0x75), 20);
            for (const QVariantMap &row : transaksi().getJenisKasList(true))
                m_jenisKas->addItem(wallet, row.value(QStringLiteral("nama")).toString());
            // Without any cash type the index stays at -1, which save() refuses.
            if (m_jenisKas->count() > 0)
                m_jenisKas->setCurrentIndex(0);
        },
        QStringLiteral("Gagal memuat jenis kas: "));
    auth_ui::setUpButtons(this);
}

// Returns the text the field should show, or no value when the field is to be left as it is. An
// empty string is a real result: it empties the field, as happens when the amount comes down to
// "0" or "-0".
std::optional<QString> BiayaPage::formatNominal(const QString &before, const QString &text)
{
    // A sign stays so that saving can say the amount is negative.
    const std::optional<QString> grouped
        = CurrencyInputFormatter::formatText(before, text, CurrencyInputFormatter::Input::Signed);
    if (grouped && (*grouped == QLatin1String("0") || *grouped == QLatin1String("-0")))
        return QString();
    return grouped;
}

void BiayaPage::autoFormatNominal()
{
    QLineEdit *edit = m_nominal->edit();
    const std::optional<QString> formatted = formatNominal(m_nominalShown, edit->text());
    // Must be stored before setText() below, which fires textChanged and runs this method again:
    // the nested run then compares against the new text and stops once formatting changes nothing.
    m_nominalShown = formatted.value_or(edit->text());
    if (!formatted || *formatted == edit->text())
        return;
    edit->setText(*formatted);
    edit->setCursorPosition(int(formatted->size()));
}

// Adds to the amount instead of replacing it: with 15000 in the field, the 20000 button gives
// 35000, grouped. Text that yields no number counts as 0.
void BiayaPage::addQuickAmount(qint64 value)
{
    QLineEdit *edit = m_nominal->edit();
    // Adds to the whole rupiah typed; a fraction typed after it goes.
    edit->setText(Rupiah::group(qint64(TypedNumber::rupiah(edit->text()).valueOr(0)) + value));
    edit->setCursorPosition(int(edit->text().size()));
    edit->setFocus();
}

// The checks that can refuse come before the button is switched off, so an early return leaves it
// as it was and the typed entry in place.
void BiayaPage::save()
{
    if (!PermissionService::hasPermission(QStringLiteral("biaya"), QStringLiteral("create"))) {
        AwesomeHelper::error(
            this, QStringLiteral("Akses ditolak! Anda tidak memiliki izin menambah biaya operasional."));
        return;
    }
    if (!auth_ui::validateAll({ m_kategori, m_nominal })) {
        AwesomeHelper::warning(this, QStringLiteral("Isi semua field yang wajib."));
        return;
    }
    const TypedNumber::Reading read = readNominal(m_nominal->text());
    if (!read.ok()) {
        AwesomeHelper::warning(this, read.error);
        return;
    }
    // The cast loses nothing, since readNominal() accepts a fraction only if it is all zeros.
    const qint64 nominal = qint64(*read.value);
    if (nominal <= 0) {
        AwesomeHelper::warning(this, QStringLiteral("Nominal tidak boleh 0."));
        return;
    }
    if (m_jenisKas->currentIndex() < 0) {
        AwesomeHelper::warning(this, QStringLiteral("Pilih jenis kas."));
        return;
    }
    // An empty string means there is no objection; otherwise the text is the reason shown.
    if (const QString refusal = lan::clientRefusal(QStringLiteral("Pengeluaran (biaya)")); !refusal.isEmpty()) {
        AwesomeHelper::error(this, refusal);
        return;
    }
    // One save at a time: the button stays off until this one has ended.
    m_save->setEnabled(false);
    // Switches the button on again when an exception leaves save(), so the user can retry. The
    // success path sets the pointer to null to prevent that.
    struct Reenable {
        QPushButton *button;
        ~Reenable()
        {
            if (button)
                button->setEnabled(true);
        }
    } reenable { m_save };
    const QVariantMap row {
        { QStringLiteral("tanggal"), m_tanggal },
        { QStringLiteral("kategori"), m_kategori->text() },
        { QStringLiteral("deskripsi"), m_deskripsi->text() },
        { QStringLiteral("nominal"), nominal },
        { QStringLiteral("jenis_kas"), m_jenisKas->currentText() },
    };
    // The same expense pressed again after an answer that never came is
    // found stored, and said so, not stored twice.
    QString said = QStringLiteral("Biaya berhasil disimpan.");
    // Only AlreadyStored is handled here, and it counts as success: its message is shown and the
    // form is cleared. Other exceptions leave with the fields and m_saveKey untouched, so a retry
    // of the same entry asks for its key with the same values.
    try {
        biaya().insertBiaya(row, m_saveKey.keyFor(row.values()));
    } catch (const AlreadyStored &e) {
        said = e.message();
    }
    // Dropped only once the expense is known to be stored, so that a later one with equal values
    // is a new entry.
    m_saveKey.clear();
    AwesomeHelper::success(this, said);
    m_kategori->edit()->clear();
    m_deskripsi->edit()->clear();
    m_nominal->edit()->clear();
    m_nominal->edit()->setFocus();
    // Has to follow the clear() calls: they fire textChanged, whose handler switches the button
    // on. Switching it off before them would have no lasting effect.
    reenable.button = nullptr;
    m_save->setEnabled(false);
    reload();
}

// Nothing is deleted until the answer arrives with yes. The guard wraps the answer's handler
// because the delete and the reload run there, and the id is captured by value for it.
void BiayaPage::askDelete(qint64 id)
{
    AwesomeHelper::confirm(this, QStringLiteral("Hapus Biaya"), QStringLiteral("Yakin ingin menghapus biaya ini?"),
        ScreenGuard::slot(
            this,
            [this, id](bool yes) {
                if (!yes)
                    return;
                biaya().deleteBiaya(id);
                reload();
                AwesomeHelper::success(this, QStringLiteral("Data berhasil dihapus."));
            },
            QStringLiteral("Gagal menghapus biaya: ")));
}

const RowTable &BiayaPage::rows() const
{
    return m_model->table();
}

// In the coordinates of the list's viewport, not of the page. The row must exist: an invalid index
// gives an empty rectangle, from which deleteArea() would still work out a position.
QRect BiayaPage::deleteButtonRect(int row) const
{
    return deleteArea(m_list->visualRect(m_model->index(row, 0)));
}

// Replaces the whole table, then adjusts the view; the two belong together, as the list's height
// depends on the number of rows.
void BiayaPage::reload()
{
    m_model->setTable(biaya().getBiaya(m_tanggal));
    showRows();
}

void BiayaPage::showRows()
{
    const int n = m_model->rowCount();
    m_empty->setVisible(n == 0);
    m_list->setVisible(n > 0);
    // Without rows there is no last card to measure, and the hidden list can keep its old height.
    if (n == 0)
        return;
    // Views lay out their items lazily, so the layout is forced here; otherwise visualRect() could
    // answer for the rows shown before.
    m_list->doItemsLayout();
    const QRect last = m_list->visualRect(m_model->index(n - 1, 0));
    // bottom() is the last pixel inside, hence the + 1. Three rows of 76 end at 227, which gives a
    // height of 228, including the gap below the last card.
    m_list->setFixedHeight(last.bottom() + 1);
}
