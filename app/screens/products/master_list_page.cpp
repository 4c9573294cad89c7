/*
 * Shows and edits one of two master lists, categories or units, with the kind choosing the
 * repository, texts and colours. load and search fill m_rows; showRows then rebuilds the cards
 * from it and picks the visible stack page. Each card leads to showFormDialog or showDeleteDialog
 * with its own copy of the row, and a successful save or delete calls load, which brings the
 * change on screen. The entry with id 1 is the default of its list: the card offers no delete for
 * it, and the delete dialog refuses it again.
 */
#include "master_list_page.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "products_ui.h"
#include "repositories/base/base_kategori_repository.h"
#include "repositories/base/base_satuan_repository.h"
#include "services/app_registry.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The registry is asked on each call, so the page keeps no repository reference of its own. A
// current registry must exist by then.
BaseKategoriRepository &kategoriRepo()
{
    return AppRegistry::current()->get<BaseKategoriRepository>();
}

BaseSatuanRepository &satuanRepo()
{
    return AppRegistry::current()->get<BaseSatuanRepository>();
}

// Falls back to 0, which can't be mistaken for the default entry's id 1.
qint64 idOf(const Row &row)
{
    return rowval::intOr(row.value(QStringLiteral("id")), 0);
}

// A card that opens on a tap and reports a long press.
class RowCard : public QFrame {
public:
    // Either callback may stay empty, as both are checked before they are called; rowCard sets no
    // onLongPress for the default entry.
    std::function<void()> onTap;
    std::function<void()> onLongPress;

    explicit RowCard(QWidget *parent)
        : QFrame(parent)
    {
        m_timer.setSingleShot(true);
        // A press held for 600 ms fires once, without waiting for the release, and sets m_long so
        // that the release isn't taken as a tap too.
        m_timer.setInterval(600);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_long = true;
            if (onLongPress)
                onLongPress();
        });
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The base handler isn't called, because it would ignore the event and let the press travel on
    // to the parent widget.
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton) {
            m_long = false;
            m_timer.start();
        }
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        // Read before the flag is cleared. A press of 200 ms finds it false and counts as a tap;
        // one of 700 ms finds it true, since the timer fired at 600 ms, and ends without a tap.
        const bool wasLong = m_long;
        // Without this a short press would still be reported as a long one when the timer ran out.
        m_timer.stop();
        m_long = false;
        // Letting go outside the card cancels the tap.
        if (!wasLong && rect().contains(e->position().toPoint()) && onTap)
            onTap();
    }

private:
    QTimer m_timer;
    bool m_long = false;
};

} // namespace

MasterListPage::MasterListPage(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setObjectName(isKategori() ? QStringLiteral("kategoriPage") : QStringLiteral("satuanPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        products_ui::pageBar(isKategori() ? QStringLiteral("Kategori Produk") : QStringLiteral("Satuan Produk"),
            QStringLiteral("masterBack"), this, LiveTheme::primary()));

    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("masterInfo"));
    // The object name in the selector matters because QLabel is a QFrame too; a bare QFrame rule
    // would also match the labels inside the strip.
    strip->setStyleSheet(QStringLiteral("QFrame#masterInfo{background:#e3f2fd;}"));
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(16, 10, 16, 10);
    auto *infoIcon = new QLabel(strip);
    infoIcon->setPixmap(Icons::pixmap(QStringLiteral("info_outline"), QColor(0x19, 0x76, 0xd2), 20));
    stripRow->addWidget(infoIcon);
    auto *infoText = new QLabel(isKategori()
            ? QStringLiteral("Kelola kategori produk untuk memudahkan organisasi dan pencarian")
            : QStringLiteral("Kelola satuan produk untuk memudahkan transaksi dan pencatatan stok"),
        strip);
    infoText->setWordWrap(true);
    stripRow->addWidget(infoText, 1);
    column->addWidget(strip);

    auto *searchHolder = new QWidget(this);
    auto *searchRow = new QHBoxLayout(searchHolder);
    searchRow->setContentsMargins(16, 12, 16, 4);
    m_search = products_ui::searchField(QStringLiteral("masterSearch"),
        isKategori() ? QStringLiteral("Cari kategori...") : QStringLiteral("Cari satuan..."), searchHolder);
    m_search->setClearButtonEnabled(true);
    searchRow->addWidget(m_search);
    column->addWidget(searchHolder);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("masterStack"));
    // The order in which the three pages are added fixes the indexes used by load, search and
    // showRows: 0 is loading, 1 is empty, 2 is the list.
    m_stack->addWidget(auth_ui::waitingPage(
        QStringLiteral("masterLoading"), QStringLiteral("Memuat..."), QStringLiteral("masterLoadingText"), m_stack));
    auto *empty = new QWidget(m_stack);
    empty->setObjectName(QStringLiteral("masterEmpty"));
    auto *emptyCol = new QVBoxLayout(empty);
    emptyCol->addStretch(1);
    auto *emptyIcon = new QLabel(empty);
    emptyIcon->setPixmap(Icons::pixmap(
        isKategori() ? QStringLiteral("category") : QStringLiteral("scale"), QColor(0xbd, 0xbd, 0xbd), 72));
    emptyCol->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    auto *emptyText
        = new QLabel(isKategori() ? QStringLiteral("Belum ada kategori") : QStringLiteral("Belum ada satuan"), empty);
    emptyText->setObjectName(QStringLiteral("masterEmptyText"));
    emptyCol->addWidget(emptyText, 0, Qt::AlignHCenter);
    auto *emptyAdd
        = new QPushButton(isKategori() ? QStringLiteral("Tambah Kategori") : QStringLiteral("Tambah Satuan"), empty);
    emptyAdd->setObjectName(QStringLiteral("masterEmptyAdd"));
    emptyCol->addWidget(emptyAdd, 0, Qt::AlignHCenter);
    emptyCol->addStretch(1);
    m_stack->addWidget(empty);
    auto *scroll = new QScrollArea(m_stack);
    scroll->setObjectName(QStringLiteral("masterScroll"));
    // Lets the holder follow the width of the viewport instead of keeping its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_listHolder = new QWidget(scroll);
    m_listHolder->setObjectName(QStringLiteral("masterListHolder"));
    auto *holderCol = new QVBoxLayout(m_listHolder);
    holderCol->setContentsMargins(16, 8, 16, 80);
    // Holds cards only, so showRows can empty it completely. The stretch that keeps a few cards at
    // the top sits in the outer layout, out of reach of that clearing.
    m_list = new QVBoxLayout;
    m_list->setSpacing(8);
    holderCol->addLayout(m_list);
    holderCol->addStretch(1);
    scroll->setWidget(m_listHolder);
    m_stack->addWidget(scroll);
    column->addWidget(m_stack, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 16);
    bottom->addStretch(1);
    auto *add = new QPushButton(Icons::icon(QStringLiteral("add"), Qt::white),
        isKategori() ? QStringLiteral("Tambah Kategori") : QStringLiteral("Tambah Satuan"), this);
    add->setObjectName(QStringLiteral("masterAdd"));
    add->setMinimumHeight(44);
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:22px;"
                                      "padding:0 20px;font-weight:bold;}")
                           .arg(LiveTheme::primary().name()));
    bottom->addWidget(add);
    column->addLayout(bottom);

    // No row is passed, so both buttons open the form for a new entry.
    auto openAdd = ScreenGuard::slot(this, [this] { showFormDialog(); });
    connect(add, &QPushButton::clicked, this, openAdd);
    connect(emptyAdd, &QPushButton::clicked, this, openAdd);
    // Each change of the text queries at once, without a delay. An emptied field goes back to
    // load, which reports a failure to the user, while search only logs it.
    connect(m_search, &QLineEdit::textChanged, this, ScreenGuard::slot(this, [this](const QString &text) {
        if (text.isEmpty())
            load();
        else
            search(text);
    }));
    // Uses m_stack, m_list and m_listHolder, so it has to come after the layout is built.
    load();
    auth_ui::setUpButtons(this);
}

void MasterListPage::load()
{
    m_stack->setCurrentIndex(0);
    try {
        // The assignment happens only when the read succeeds; an exception leaves the previous
        // rows in m_rows.
        m_rows
            = isKategori() ? kategoriRepo().getCategoriesWithProductCount() : satuanRepo().getSatuanWithProductCount();
    } catch (...) {
        // Leaves the loading page before the error is reported. The last good rows are drawn
        // again, or the empty page if there were none.
        showRows();
        ScreenGuard::report(this, std::current_exception(),
            isKategori() ? QStringLiteral("Gagal memuat kategori: ") : QStringLiteral("Gagal memuat satuan: "));
        return;
    }
    showRows();
}

// Takes the matching rows first and adds the product counts afterwards. If the first read throws,
// the previous rows stay; if only the count read throws, the new hits are still shown. Both cases
// end in showRows, so the loading page never stays up after a logged failure.
void MasterListPage::search(const QString &text)
{
    m_stack->setCurrentIndex(0);
    try {
        m_rows = isKategori() ? kategoriRepo().searchCategories(text) : satuanRepo().searchSatuan(text);
        // Search rows carry their product counts too; one list read, not a
        // query per row.
        const Rows counted
            = isKategori() ? kategoriRepo().getCategoriesWithProductCount() : satuanRepo().getSatuanWithProductCount();
        QHash<qint64, QVariant> counts;
        for (const Row &r : counted)
            counts.insert(idOf(r), r.value(QStringLiteral("product_count")));
        // A hit missing from the counted list gets 0: with hits 3 and 7 and counts known only for
        // 3, row 7 shows "0 produk".
        for (Row &r : m_rows)
            r.insert(QStringLiteral("product_count"), counts.value(idOf(r), 0));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Pencarian gagal: ") + QString::fromUtf8(e.what());
    }
    showRows();
}

void MasterListPage::showRows()
{
    // Deleting a layout item leaves its widget alive, so the two are freed separately. deleteLater
    // puts the card's end off until control is back in the event loop, which keeps a card handler
    // that is still running valid.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (const Row &r : std::as_const(m_rows))
        m_list->addWidget(rowCard(r));
    // Ends the loading view. The empty page also appears when a search has no hits.
    m_stack->setCurrentIndex(m_rows.isEmpty() ? 1 : 2);
}

QWidget *MasterListPage::rowCard(const Row &row)
{
    const qint64 id = idOf(row);
    // The id decides, not the name. The default entry gets a badge, but neither a delete action
    // nor a long press.
    const bool isDefault = id == 1;
    // Ending the object names in the id, as in masterRow_7, tells the cards apart and gives the
    // style sheet a selector for this card alone.
    const QString suffix = QString::number(id);
    auto *card = new RowCard(m_listHolder);
    card->setObjectName(QStringLiteral("masterRow_") + suffix);
    // Labels are frames as well, so without the object name each label on the card would get its
    // own border.
    card->setStyleSheet(QStringLiteral("QFrame#%1{background:white;border:1px solid #e0e0e0;border-radius:12px;}")
                            .arg(card->objectName()));
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(12, 10, 8, 10);
    const QColor accent = isKategori() ? QColor(0xf4, 0x51, 0x1e) : products_ui::kTeal;
    QColor accentBg = accent;
    accentBg.setAlphaF(0.15f);
    line->addWidget(auth_ui::badge(
        isKategori() ? QStringLiteral("category") : QStringLiteral("scale"), accentBg, accent, 40, card));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameRow = new QHBoxLayout;
    const QString fullName = row.value(QStringLiteral("nama")).toString();
    auto *name = new QLabel(card);
    name->setObjectName(QStringLiteral("masterName_") + suffix);
    // The elision below measures with this font, so it must be bold already; measured in the
    // normal weight, the text could come out wider than planned. The limit is a fixed 480 pixels,
    // not the width of the card.
    QFont f = name->font();
    f.setBold(true);
    name->setFont(f);
    // Long names end in "…" and keep the whole name as tooltip.
    const QString shownName = QFontMetrics(f).elidedText(fullName, Qt::ElideRight, 480);
    name->setText(shownName);
    if (shownName != fullName)
        name->setToolTip(fullName);
    nameRow->addWidget(name, 0);
    if (isDefault) {
        auto *badge = new QLabel(QStringLiteral("DEFAULT"), card);
        badge->setObjectName(QStringLiteral("masterDefault_") + suffix);
        badge->setStyleSheet(QStringLiteral("background:#1976d2;color:white;border-radius:6px;padding:1px 6px;"
                                            "font-size:10px;font-weight:bold;"));
        nameRow->addWidget(badge, 0);
    }
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    const QString deskripsi = row.value(QStringLiteral("deskripsi")).toString();
    if (!deskripsi.isEmpty()) {
        auto *desc = new QLabel(card);
        desc->setObjectName(QStringLiteral("masterDesc_") + suffix);
        desc->setWordWrap(true);
        desc->setStyleSheet(QStringLiteral("color:#757575;"));
        // At most two lines.
        const QStringList parts = deskripsi.split(u'\n');
        // "a\nb\nc" becomes "a\nb…", while "a\nb" stays as it is.
        desc->setText(parts.size() > 2 ? parts.mid(0, 2).join(u'\n') + QStringLiteral("…") : deskripsi);
        // Counting line breaks doesn't catch long lines that wrap, so the height is capped too: a
        // line spacing of 16 gives 34 pixels.
        desc->setMaximumHeight(desc->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(desc);
    }
    auto *countRow = new QHBoxLayout;
    auto *box = new QLabel(card);
    box->setPixmap(Icons::pixmap(QStringLiteral("inventory_2"), QColor(0x75, 0x75, 0x75), 16));
    countRow->addWidget(box);
    auto *count = new QLabel(
        QString::number(rowval::intOr(row.value(QStringLiteral("product_count")), 0)) + QStringLiteral(" produk"),
        card);
    count->setObjectName(QStringLiteral("masterCount_") + suffix);
    count->setStyleSheet(QStringLiteral("color:#616161;"));
    countRow->addWidget(count);
    countRow->addStretch(1);
    texts->addLayout(countRow);
    line->addLayout(texts, 1);

    auto *more = new QToolButton(card);
    more->setObjectName(QStringLiteral("masterMenu_") + suffix);
    more->setIcon(Icons::icon(QStringLiteral("more_vert"), QColor(0x61, 0x61, 0x61)));
    more->setAutoRaise(true);
    more->setPopupMode(QToolButton::InstantPopup);
    more->setToolTip(QStringLiteral("Menu"));
    more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator{image:none;}"));
    // setMenu doesn't take ownership, so the button is made the parent and the menu goes when its
    // card does.
    auto *menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("masterMenuPopup_") + suffix);
    QAction *edit
        = menu->addAction(Icons::icon(QStringLiteral("edit"), QColor(0x42, 0x42, 0x42)), QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("masterEdit_") + suffix);
    // The row is captured by value, since a later load or search replaces m_rows.
    connect(edit, &QAction::triggered, this, ScreenGuard::slot(this, [this, row] { showFormDialog(row); }));
    if (!isDefault) {
        QAction *hapus
            = menu->addAction(Icons::icon(QStringLiteral("delete"), products_ui::kRed), QStringLiteral("Hapus"));
        hapus->setObjectName(QStringLiteral("masterHapus_") + suffix);
        connect(hapus, &QAction::triggered, this, ScreenGuard::slot(this, [this, row] { showDeleteDialog(row); }));
    }
    more->setMenu(menu);
    line->addWidget(more);

    QPointer<MasterListPage> self(this);
    // A tap does the same as the edit action. It is set for the default entry too, whose limits
    // are applied in showFormDialog and save.
    card->onTap = ScreenGuard::slot(this, [this, row] { showFormDialog(row); });
    if (!isDefault)
        card->onLongPress = ScreenGuard::slot(this, [this, row] { showDeleteDialog(row); });
    return card;
}

// An empty `row` means a new entry, a filled one an edit. The dialog is opened without blocking,
// so this returns at once and the result arrives through the save button's slot. WA_DeleteOnClose
// frees the dialog after saving as well as after cancelling.
void MasterListPage::showFormDialog(const std::optional<Row> &row)
{
    const bool editing = row.has_value();
    // Only the unit with id 1 has its name locked; the default category's name field stays open
    // for editing.
    const bool defaultSatuan = !isKategori() && editing && idOf(*row) == 1;
    auto *d = new QDialog(this);
    d->setObjectName(QStringLiteral("masterFormDialog"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    const QString title = isKategori() ? (editing ? QStringLiteral("Edit Kategori") : QStringLiteral("Tambah Kategori"))
                                       : (editing ? QStringLiteral("Edit Satuan") : QStringLiteral("Tambah Satuan"));
    d->setWindowTitle(title);
    d->setMinimumWidth(400);
    auto *col = new QVBoxLayout(d);
    col->setContentsMargins(20, 20, 20, 16);
    QLabel *heading = auth_ui::heading(title, d, 1.3);
    heading->setObjectName(QStringLiteral("masterFormTitle"));
    col->addWidget(heading);
    col->addWidget(new QLabel(isKategori() ? QStringLiteral("Nama Kategori *") : QStringLiteral("Nama Satuan *"), d));
    auto *nama = new QLineEdit(d);
    nama->setObjectName(QStringLiteral("masterFormNama"));
    nama->setMinimumHeight(38);
    if (editing)
        nama->setText(row->value(QStringLiteral("nama")).toString());
    col->addWidget(nama);
    if (!isKategori()) {
        // Unit names are kept in capitals; typing shows them so.
        connect(nama, &QLineEdit::textEdited, nama, [nama](const QString &text) {
            // setText moves the cursor to the end, so its position is kept and put back; otherwise
            // typing in the middle of a name would jump after each letter. setText doesn't emit
            // textEdited, so this slot doesn't trigger itself.
            const int pos = nama->cursorPosition();
            nama->setText(text.toUpper());
            nama->setCursorPosition(pos);
        });
    }
    if (defaultSatuan) {
        // save leaves the name out for this entry too, so the rule doesn't rest on the disabled
        // field alone.
        nama->setEnabled(false);
        auto *note = new QLabel(QStringLiteral("Nama satuan default (PCS) tidak dapat diubah."), d);
        note->setObjectName(QStringLiteral("masterFormDefaultNote"));
        note->setStyleSheet(QStringLiteral("font-style:italic;color:#757575;"));
        col->addWidget(note);
    }
    col->addWidget(new QLabel(QStringLiteral("Deskripsi (Opsional)"), d));
    auto *deskripsi = new QPlainTextEdit(d);
    deskripsi->setObjectName(QStringLiteral("masterFormDeskripsi"));
    deskripsi->setFixedHeight(deskripsi->fontMetrics().lineSpacing() * 3 + 16);
    if (editing)
        deskripsi->setPlainText(row->value(QStringLiteral("deskripsi")).toString());
    col->addWidget(deskripsi);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), d);
    cancel->setObjectName(QStringLiteral("masterFormBatal"));
    auto *simpan = new QPushButton(editing ? QStringLiteral("Update") : QStringLiteral("Simpan"), d);
    simpan->setObjectName(QStringLiteral("masterFormSimpan"));
    // Enter in the name field triggers this button.
    simpan->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(simpan);
    col->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    // The dialog closes only when save returns true. After an empty name or a failed write it
    // stays open with the typed text intact.
    connect(simpan, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, d, nama, deskripsi, row] {
        if (save(d, row, nama->text(), deskripsi->toPlainText()))
            d->accept();
    }));
    d->open();
}

// Returns true only once the repository call has come back without throwing. Errors are given to
// `dialog`, which is still open at that point, and the success message to the page, because the
// caller closes the dialog right after.
bool MasterListPage::save(
    QWidget *dialog, const std::optional<Row> &row, const QString &namaText, const QString &deskripsiText)
{
    // A unit typed as " kg " is stored as "KG", a category typed as " Minuman " as "Minuman".
    // Trimming before the check means that a name of spaces alone is refused.
    const QString nama = isKategori() ? namaText.trimmed() : namaText.trimmed().toUpper();
    if (nama.isEmpty()) {
        AwesomeHelper::error(dialog,
            isKategori() ? QStringLiteral("Nama kategori harus diisi") : QStringLiteral("Nama satuan harus diisi"));
        return false;
    }
    const QString deskripsi = deskripsiText.trimmed();
    try {
        if (isKategori()) {
            // The same map serves insert and update, so saving an edit also sends the active flag
            // as 1.
            const Row map { { QStringLiteral("nama"), nama }, { QStringLiteral("deskripsi"), deskripsi },
                { QStringLiteral("is_active"), 1 } };
            if (row)
                kategoriRepo().updateKategori(idOf(*row), map);
            else
                kategoriRepo().insertKategori(map);
        } else if (row && idOf(*row) == 1) {
            // Only the description is sent, so neither the name nor the active flag of the default
            // unit is written from here.
            satuanRepo().updateSatuan(1, { { QStringLiteral("deskripsi"), deskripsi } });
        } else {
            Row map { { QStringLiteral("nama"), nama }, { QStringLiteral("deskripsi"), deskripsi },
                { QStringLiteral("is_active"), 1 } };
            // The creation time is stamped once; an edit keeps it.
            if (row) {
                satuanRepo().updateSatuan(idOf(*row), map);
            } else {
                map.insert(QStringLiteral("created_at"), IsoDate::now());
                satuanRepo().insertSatuan(map);
            }
        }
    } catch (...) {
        // std::current_exception() gives the caught exception only while the handler is running,
        // so it is taken here and passed on.
        ScreenGuard::report(dialog, std::current_exception(), QStringLiteral("Gagal menyimpan: "));
        return false;
    }
    AwesomeHelper::success(this,
        isKategori()
            ? (row ? QStringLiteral("Kategori berhasil diupdate") : QStringLiteral("Kategori berhasil ditambahkan"))
            : (row ? QStringLiteral("Satuan berhasil diupdate") : QStringLiteral("Satuan berhasil ditambahkan")));
    // Reads the list again before the dialog closes, so the page behind it already shows the saved
    // entry.
    load();
    return true;
}

// Asks for confirmation and deletes only from the red button's slot; cancelling changes nothing.
// Like the form, the dialog is opened without blocking and frees itself when closed.
void MasterListPage::showDeleteDialog(const Row &row)
{
    const qint64 id = idOf(row);
    // A second guard for the default entry, whose card already offers no way to get here.
    if (id == 1) {
        AwesomeHelper::warning(this,
            isKategori() ? QStringLiteral("Kategori \"Non Kategori\" tidak dapat dihapus karena merupakan kategori "
                                          "default.")
                         : QStringLiteral("Satuan \"PCS\" tidak dapat dihapus karena merupakan satuan default."));
        return;
    }
    // Decides only whether the warning box is shown, not how the delete is done. At 0 just the
    // question appears; at 4 the box says "Kategori ini memiliki 4 produk" or the same for a unit.
    const qint64 n = rowval::intOr(row.value(QStringLiteral("product_count")), 0);
    auto *d = new QDialog(this);
    d->setObjectName(QStringLiteral("masterDeleteDialog"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    const QString title = isKategori() ? QStringLiteral("Hapus Kategori") : QStringLiteral("Hapus Satuan");
    d->setWindowTitle(title);
    d->setMinimumWidth(400);
    auto *col = new QVBoxLayout(d);
    col->setContentsMargins(20, 20, 20, 16);
    col->addWidget(auth_ui::heading(title, d, 1.3));
    auto *question = new QLabel((isKategori() ? QStringLiteral("Apakah Anda yakin ingin menghapus kategori ")
                                              : QStringLiteral("Apakah Anda yakin ingin menghapus satuan "))
            + u'"' + row.value(QStringLiteral("nama")).toString() + QStringLiteral("\"?"),
        d);
    question->setObjectName(QStringLiteral("masterDeleteQuestion"));
    question->setWordWrap(true);
    col->addWidget(question);
    if (n > 0) {
        auto *box = new QFrame(d);
        box->setObjectName(QStringLiteral("masterDeleteBox"));
        box->setStyleSheet(
            QStringLiteral("QFrame#masterDeleteBox{background:#fff3e0;border:1px solid #ffb74d;border-radius:8px;}"));
        auto *boxRow = new QHBoxLayout(box);
        auto *warn = new QLabel(box);
        warn->setPixmap(Icons::pixmap(QStringLiteral("warning"), products_ui::kOrange, 24));
        boxRow->addWidget(warn, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        auto *bold = new QLabel(
            (isKategori() ? QStringLiteral("Kategori ini memiliki ") : QStringLiteral("Satuan ini memiliki "))
                + QString::number(n) + QStringLiteral(" produk"),
            box);
        bold->setObjectName(QStringLiteral("masterDeleteCount"));
        QFont f = bold->font();
        f.setBold(true);
        bold->setFont(f);
        texts->addWidget(bold);
        auto *move
            = new QLabel(isKategori() ? QStringLiteral("Semua produk akan dipindahkan ke kategori \"Non Kategori\"")
                                      : QStringLiteral("Semua produk akan dipindahkan ke satuan default \"PCS\""),
                box);
        move->setWordWrap(true);
        texts->addWidget(move);
        boxRow->addLayout(texts, 1);
        col->addWidget(box);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), d);
    cancel->setObjectName(QStringLiteral("masterDeleteBatal"));
    auto *hapus = new QPushButton(QStringLiteral("Hapus"), d);
    hapus->setObjectName(QStringLiteral("masterDeleteHapus"));
    hapus->setStyleSheet(QStringLiteral("QPushButton{background:#d32f2f;color:white;border:none;border-radius:8px;"
                                        "padding:8px 18px;font-weight:bold;}"));
    buttons->addWidget(cancel);
    buttons->addWidget(hapus);
    col->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    // Of the row only the id is captured, so the delete hits the entry the question named even if
    // the list has been reloaded since.
    connect(hapus, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, d, id] {
        // Always the moving delete: the shown count leaves out archived
        // products, which must not be left pointing at a removed entry.
        bool ok = false;
        try {
            ok = isKategori() ? kategoriRepo().deleteKategoriAndMoveProducts(id)
                              : satuanRepo().deleteSatuanAndMoveProducts(id);
        } catch (...) {
            // On an exception a unit's dialog is closed, while a category's stays open for another
            // try. The report goes to the page for both.
            if (!isKategori())
                d->reject();
            ScreenGuard::report(this, std::current_exception(), QStringLiteral("Error: "));
            return;
        }
        if (isKategori()) {
            // A false result leaves the category dialog open, so the message is given to the
            // dialog instead of the page.
            if (!ok) {
                AwesomeHelper::error(d, QStringLiteral("Gagal menghapus kategori"));
                return;
            }
            d->accept();
            AwesomeHelper::success(this, QStringLiteral("Kategori berhasil dihapus"));
            load();
            return;
        }
        // For a unit the dialog closes before the result is looked at, so both messages go to the
        // page. The list is read again only after a successful delete.
        d->accept();
        if (ok) {
            AwesomeHelper::success(this, QStringLiteral("Satuan berhasil dihapus"));
            load();
        } else {
            AwesomeHelper::error(this, QStringLiteral("Gagal menghapus satuan"));
        }
    }));
    d->open();
}
