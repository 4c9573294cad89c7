/*
 * Shows a modal dialog that offers one region name out of a list or takes the text typed into its
 * search box. A change of the search text and the arrival of loaded items both lead to refilter(),
 * which rebuilds m_filtered and decides which of three stacked pages is visible. A click on a row
 * or on the typed-text button ends in choose(), which sends `chosen` and accepts the dialog.
 * pick() is the way to open it without blocking, with a callback for the result.
 */
#include "wilayah_picker.h"

#include "widgets/auth_ui.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Bold, in the primary colour and with a check mark: the current value.
class ItemModel : public QStringListModel {
public:
    using QStringListModel::QStringListModel;
    // Compared without regard to case, so "JAWA BARAT" marks the row "Jawa Barat". An empty value
    // marks no row.
    QString current;

    // Works out the look of a row from its text on every call, so no state per row has to follow
    // the list when refilter() replaces it.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const bool isCurrent = !current.isEmpty()
            && QStringListModel::data(index, Qt::DisplayRole).toString().compare(current, Qt::CaseInsensitive) == 0;
        if (role == Qt::FontRole && isCurrent) {
            QFont f = QApplication::font();
            f.setBold(true);
            return f;
        }
        // An invalid QVariant leaves the text colour to the view's own palette.
        if (role == Qt::ForegroundRole)
            return isCurrent ? QVariant(LiveTheme::primary()) : QVariant();
        if (role == Qt::DecorationRole)
            return isCurrent ? Icons::icon(QStringLiteral("check"), LiveTheme::primary(), 18)
                             : Icons::icon(QStringLiteral("chevron_right"), QColor(0xbd, 0xbd, 0xbd), 18);
        if (role == Qt::EditRole || role == Qt::DisplayRole)
            return QStringListModel::data(index, Qt::DisplayRole);
        return QStringListModel::data(index, role);
    }
};

} // namespace

WilayahPicker::WilayahPicker(const QString &title, const QString &hint, const QStringList &items,
    const QString &current, Loader loader, QWidget *parent)
    : QDialog(parent)
    , m_items(items)
    , m_current(current)
{
    setObjectName(QStringLiteral("wilayahPicker"));
    setWindowTitle(title);
    setModal(true);
    auth_ui::fillBackground(this, Qt::white);
    // Without a screen the height is taken as 720, which gives a start height of 518, a minimum of
    // 324 and a maximum of 662, since int() cuts the fraction off.
    const int screenHeight = screen() ? screen()->availableGeometry().height() : 720;
    resize(480, int(screenHeight * 0.72));
    setMinimumHeight(int(screenHeight * 0.45));
    setMaximumHeight(int(screenHeight * 0.92));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    auto *handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background:#e0e0e0;border-radius:2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *head = new QHBoxLayout;
    auto *t = new QLabel(title, this);
    t->setObjectName(QStringLiteral("wilayahPickerTitle"));
    QFont f = t->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    t->setFont(f);
    head->addWidget(t, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("wilayahPickerClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), QColor(0x61, 0x61, 0x61)));
    close->setToolTip(QStringLiteral("Tutup"));
    close->setAutoRaise(true);
    head->addWidget(close);
    column->addLayout(head);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("wilayahSearch"));
    m_search->setPlaceholderText(hint);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(Icons::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75)), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(40);
    column->addWidget(m_search);
    m_useTyped = new QPushButton(this);
    m_useTyped->setObjectName(QStringLiteral("wilayahUseTyped"));
    m_useTyped->setCursor(Qt::PointingHandCursor);
    m_useTyped->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:8px;"
                                             "padding:10px;text-align:left;font-weight:bold;}")
                                  .arg(LiveTheme::primary().lighter(185).name(), LiveTheme::primary().name()));
    m_useTyped->hide();
    column->addWidget(m_useTyped);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#eeeeee;"));
    column->addWidget(divider);

    auto *area = new QWidget(this);
    m_area = new QStackedLayout(area);
    // The order of the three addWidget calls on m_area fixes the page numbers refilter() uses: 0
    // for waiting, 1 for the message, 2 for the list. A page inserted between them shifts those
    // numbers.
    m_area->addWidget(auth_ui::waitingPage(QStringLiteral("wilayahLoading"), QStringLiteral("Memuat daftar wilayah..."),
        QStringLiteral("wilayahLoadingText"), area));
    m_message = new QLabel(area);
    m_message->setObjectName(QStringLiteral("wilayahMessage"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setStyleSheet(QStringLiteral("color:#757575;padding:24px;"));
    m_area->addWidget(m_message);
    m_list = new QListView(area);
    m_list->setObjectName(QStringLiteral("wilayahList"));
    // The view measures one row and uses its size for the rest, so rows must keep the same height.
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setStyleSheet(QStringLiteral("QListView{border:none;}QListView::item{padding:8px 4px;"
                                         "border-bottom:1px solid #f0f0f0;}"));
    auto *model = new ItemModel(this);
    // Set before the model is given to the view, so the first rows painted already carry the mark.
    model->current = current;
    m_model = model;
    m_list->setModel(m_model);
    m_area->addWidget(m_list);
    column->addWidget(area, 1);

    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_search, &QLineEdit::textChanged, this, [this] { refilter(); });
    // The button is visible only while the trimmed text is not empty, so a click on it does not
    // send an empty choice.
    connect(m_useTyped, &QPushButton::clicked, this, [this] { choose(m_search->text().trimmed()); });
    connect(m_list, &QListView::clicked, this,
        [this](const QModelIndex &index) { choose(m_model->data(index, Qt::DisplayRole).toString()); });

    // The loader is used only when no items were passed in. m_loading is set before the call
    // because the loader may answer at once; its callback then clears the flag, and the refilter()
    // at the end already sees the final list. An answer may also come after the dialog is gone,
    // which the QPointer catches.
    if (loader && m_items.isEmpty()) {
        m_loading = true;
        QPointer<WilayahPicker> self(this);
        loader(this, [self](const QStringList &list) {
            if (!self)
                return;
            self->m_items = list;
            self->m_loading = false;
            self->refilter();
        });
    }
    // Picks the first page and fills the list, as setting up the search box sends no text change.
    refilter();
    m_search->setFocus();
}

// Derives everything visible below the search box from m_items, the typed text and m_loading, so
// it can be called again at any time. Call it after changing one of them.
void WilayahPicker::refilter()
{
    const QString typed = m_search->text().trimmed();
    const QString needle = typed.toLower();
    m_filtered.clear();
    for (const QString &item : std::as_const(m_items)) {
        // Matches anywhere in the name: typing " bar " gives the needle "bar", which keeps "Jawa
        // Barat" and "Bararawa" and drops "Bali". An empty needle keeps the whole list in its
        // given order.
        if (needle.isEmpty() || item.toLower().contains(needle))
            m_filtered << item;
    }
    // Updated before the early returns below, so typed text can be used even while the list is
    // loading or has no match.
    m_useTyped->setVisible(!typed.isEmpty());
    m_useTyped->setText(QStringLiteral("Gunakan \"") + typed + QStringLiteral("\"    Pilih"));
    // Must come before the empty check: during loading m_items is still empty, and the message
    // page would show in place of the waiting page.
    if (m_loading) {
        m_area->setCurrentIndex(0);
        return;
    }
    if (m_filtered.isEmpty()) {
        m_message->setText(typed.isEmpty()
                ? QStringLiteral("Ketik nama wilayah di kotak pencarian di atas.")
                : QStringLiteral("Wilayah tidak ditemukan di daftar. Ketuk tombol biru di atas untuk menggunakan \"")
                    + typed + QStringLiteral("\"."));
        m_area->setCurrentIndex(1);
        return;
    }
    // Reached only with at least one match. On the other two pages the model keeps its earlier
    // rows, hidden behind the page in front.
    m_model->setStringList(m_filtered);
    m_area->setCurrentIndex(2);
}

void WilayahPicker::choose(const QString &text)
{
    // Sent before accept(), so receivers run while the dialog is still open.
    emit chosen(text);
    accept();
}

// Returns at once, before a choice is made. The dialog deletes itself when closed, so a caller
// that keeps the returned pointer must not use it after that.
WilayahPicker *WilayahPicker::pick(QWidget *context, const QString &title, const QString &hint,
    const QStringList &items, const QString &current, std::function<void(const QString &)> onChosen, Loader loader)
{
    auto *picker
        = new WilayahPicker(title, hint, items, current, std::move(loader), context ? context->window() : nullptr);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog belongs to the window of `context`, so it can outlive `context` itself. With
    // `context` as the receiver, Qt drops the connection when that widget is destroyed. Without a
    // context the picker is its own receiver.
    QObject::connect(picker, &WilayahPicker::chosen, context ? static_cast<QObject *>(context) : picker,
        ScreenGuard::slot(context, [onChosen](const QString &text) {
            if (onChosen)
                onChosen(text);
        }));
    picker->open();
    return picker;
}
