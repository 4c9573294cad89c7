/*
 * Serves two kinds of staff with the same three pages, taking the texts, permission checks and
 * database calls from a StaffKind. The menu pushes a list page for the chosen kind, and the list
 * pushes a form with a row to edit or with an empty one to add. An empty row is what means "new"
 * throughout. The right to change the list is checked when buttons are built and again before a
 * form opens, a deletion or a save. When a form is destroyed, the list reads its rows again.
 */
#include "staff_pages.h"

#include "card_list.h"
#include "database/row_values.h"
#include "users/card_roles.h"
#include "users/staff_list_model.h"
#include "users_ui.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/circular_progress.h"
#include "widgets/confirm_dialog.h"
#include "widgets/form_rules.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a blue note with an icon and wrapped text. The style is tied to the object name because
// the labels inside are QFrames too and would otherwise get the same background; the text label is
// named with "Text" appended.
QFrame *infoBox(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(objectName);
    box->setStyleSheet(QStringLiteral("QFrame#%1{background:#e3f2fd;border-radius:8px;}").arg(objectName));
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(12, 10, 12, 10);
    auto *icon = new QLabel(box);
    icon->setPixmap(Icons::pixmap(QStringLiteral("info"), QColor(0x19, 0x76, 0xd2), 20));
    line->addWidget(icon, 0, Qt::AlignTop);
    auto *label = new QLabel(text, box);
    label->setObjectName(objectName + QStringLiteral("Text"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#0d47a1;"));
    line->addWidget(label, 1);
    return box;
}

// Keeps a label at the end of a line edit, wherever the field is laid out.
class EndLabelPlacer : public QObject {
public:
    // The edit is the parent, so this object is destroyed with it and the creator need not keep a
    // pointer. Installing itself as event filter is what lets it follow the edit's size.
    EndLabelPlacer(QLineEdit *edit, QLabel *label)
        : QObject(edit)
        , m_edit(edit)
        , m_label(label)
    {
        edit->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
            // The label sits 10 pixels from the right edge, centred in height. In an edit of 300
            // by 40 with a label of 14 by 16, x is 300 - 14 - 10 = 276 and y is (40 - 16) / 2 =
            // 12.
            const QSize hint = m_label->sizeHint();
            m_label->setGeometry(m_edit->width() - hint.width() - 10, (m_edit->height() - hint.height()) / 2,
                hint.width(), hint.height());
        }
        // Returning false passes the event on; returning true would keep the edit from handling
        // its own resize and show.
        return false;
    }

private:
    QLineEdit *m_edit;
    QLabel *m_label;
};

} // namespace

// Shows one large button for each staff kind, which opens the list page of that kind.
PekerjaSalesmanMenuPage::PekerjaSalesmanMenuPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pekerjaSalesmanMenuPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(users_ui::pageBar(QStringLiteral("Pekerja & Salesman"), QStringLiteral("staffMenuBack"), this));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(12);
    auto *heading = auth_ui::heading(QStringLiteral("Tim & Komisi"), this, 1.2);
    heading->setObjectName(QStringLiteral("staffMenuHeading"));
    heading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    body->addWidget(heading);
    // The loop keeps addresses, and the click handlers below use them later, so the objects behind
    // pekerja() and salesman() have to live as long as this page.
    for (const StaffKind *kind : { &StaffKind::pekerja(), &StaffKind::salesman() }) {
        auto *card = new QPushButton(this);
        card->setObjectName(QStringLiteral("staffMenu_") + kind->key);
        card->setCursor(Qt::PointingHandCursor);
        // A QPushButton takes its size hint from its own text and icon and not from a layout
        // placed in it. Without a minimum height the button would be too low for the labels
        // inside.
        card->setMinimumHeight(76);
        card->setStyleSheet(QStringLiteral("QPushButton{background:white;border:1px solid #e0e0e0;border-radius:12px;"
                                           "text-align:left;}QPushButton:hover{background:#fafafa;}"));
        auto *line = new QHBoxLayout(card);
        line->setContentsMargins(14, 10, 14, 10);
        auto *icon = new QLabel(card);
        icon->setPixmap(Icons::badge(kind->menuIcon, QColor(0xe3, 0xf2, 0xfd), LiveTheme::primary(), 44));
        // The labels cover much of the button. Letting mouse events pass through them makes a
        // press on the icon or text count as a press on the button.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addStretch(1);
        auto *title = new QLabel(kind->menuTitle, card);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *subtitle = new QLabel(kind->menuSubtitle, card);
        subtitle->setStyleSheet(QStringLiteral("color:#757575;"));
        subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        texts->addStretch(1);
        line->addLayout(texts, 1);
        auto *chevron = new QLabel(card);
        chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron_right"), QColor(0x9e, 0x9e, 0x9e), 24));
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(chevron);
        body->addWidget(card);
        connect(card, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, kind] {
            if (AppNavigator *nav = AppNavigator::of(this))
                nav->push(new StaffListPage(*kind));
        }));
    }
    body->addStretch(1);
    column->addLayout(body, 1);
    auth_ui::setUpButtons(this);
}

// Builds the search, the count, a stack of spinner, empty page and card list, and the round add
// button. The rows are read after construction by a queued loadData().
StaffListPage::StaffListPage(const StaffKind &kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setObjectName(kind.key + QStringLiteral("ListPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(users_ui::pageBar(kind.listTitle, QStringLiteral("staffListBack"), this));
    column->addWidget(infoBox(QStringLiteral("staffInfoStrip"), kind.infoStrip, this));

    auto *tools = new QVBoxLayout;
    tools->setContentsMargins(16, 12, 16, 4);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("staffSearch"));
    m_search->setPlaceholderText(kind.searchHint);
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(40);
    m_search->addAction(
        Icons::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75), 20), QLineEdit::LeadingPosition);
    tools->addWidget(m_search);
    auto *countLine = new QHBoxLayout;
    countLine->setSpacing(6);
    auto *countIcon = new QLabel(this);
    countIcon->setPixmap(Icons::pixmap(QStringLiteral("group"), QColor(0x61, 0x61, 0x61), 18));
    countLine->addWidget(countIcon);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("staffCount"));
    countLine->addWidget(m_count, 1);
    tools->addLayout(countLine);
    column->addLayout(tools);

    m_body = new QStackedWidget(this);
    auto *spinnerBox = new QWidget(m_body);
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    auto *spinner = new CircularProgress(spinnerBox);
    spinner->setObjectName(QStringLiteral("staffSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_spinner = spinnerBox;
    // emptyState() hands its text label back through the pointer argument; showState() later
    // writes the fitting message into it.
    m_empty = users_ui::emptyState(QStringLiteral("staffEmpty"), kind.menuIcon, &m_emptyText, nullptr, m_body);
    m_emptyAdd = users_ui::addButton(QStringLiteral("staffEmptyAdd"), kind.addText, m_empty);
    // The cast and the position 3 both depend on how emptyState() arranges its page: it must use a
    // QVBoxLayout, and the button goes in as the item with index 3.
    static_cast<QVBoxLayout *>(m_empty->layout())->insertWidget(3, m_emptyAdd, 0, Qt::AlignHCenter);
    m_model = new StaffListModel(kind, this);
    // Who may not change the list reads it without the buttons that would.
    m_manage = kind.mayManage();
    QList<CardListView::Button> buttons;
    if (m_manage) {
        // The first value of each button is the key that buttonClicked gives back; the handler
        // below compares it with "edit".
        buttons = { { QStringLiteral("edit"), QStringLiteral("edit"), QColor(0x19, 0x76, 0xd2),
                        QStringLiteral("Edit") },
            { QStringLiteral("delete"), QStringLiteral("delete"), QColor(0xd3, 0x2f, 0x2f), QStringLiteral("Hapus") } };
    }
    m_list = new CardListView(QStringLiteral("staffList"), buttons, m_body);
    m_list->setModel(m_model);
    m_body->addWidget(m_spinner);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_list);
    column->addWidget(m_body, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 16);
    bottom->addStretch(1);
    auto *add = users_ui::addButton(QStringLiteral("staffAdd"), QString(), this);
    add->setToolTip(kind.addText);
    add->setFixedSize(56, 56);
    // Makes the button round: the radius of 28 is half of the fixed 56 pixels. This works by
    // replacing the literal text "border-radius:24px" in the style from addButton(), so if that
    // text changes there, nothing is replaced here.
    add->setStyleSheet(
        add->styleSheet().replace(QStringLiteral("border-radius:24px"), QStringLiteral("border-radius:28px")));
    add->setVisible(m_manage);
    bottom->addWidget(add);
    column->addLayout(bottom);

    connect(m_search, &QLineEdit::textChanged, this, ScreenGuard::slot(this, [this] { onSearchChanged(); }));
    connect(add, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { openForm({}); }));
    connect(m_emptyAdd, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { openForm({}); }));
    // A click on the card itself also opens the form. This stays connected for people who may not
    // change the list, and openForm() then answers with the refusal.
    connect(m_list, &CardListView::cardClicked, this, ScreenGuard::slot(this, [this](const QModelIndex &index) {
        openForm(index.data(card_roles::RowMap).toMap());
    }));
    connect(m_list, &CardListView::buttonClicked, this,
        ScreenGuard::slot(this, [this](const QModelIndex &index, const QString &key) {
            const QVariantMap row = index.data(card_roles::RowMap).toMap();
            // Any key other than "edit" leads to the delete question, so a further button needs a
            // branch of its own here.
            if (key == QLatin1String("edit"))
                openForm(row);
            else
                confirmDelete(row);
        }));
    showState();
    // The first read waits for the event loop, so the page is fully built before a failure can put
    // up a message.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { loadData(); }));
    auth_ui::setUpButtons(this);
}

// Reads the active rows and gives them to the model. It runs at the start, after a deletion and
// whenever a form opened from here is destroyed.
void StaffListPage::loadData()
{
    m_loading = true;
    showState();
    // Caught here and not left to the handler's guard, because m_loading has to be cleared on
    // failure too; otherwise showState() would keep the spinner up.
    try {
        RowTable rows = m_kind.loadActive();
        m_loading = false;
        m_model->setRows(std::move(rows));
    } catch (...) {
        // The spinner ends; the rows shown before stay.
        m_loading = false;
        // Comes before the report, so the list or the empty page is already back when the message
        // appears.
        showState();
        ScreenGuard::report(this, std::current_exception(), QStringLiteral("Gagal memuat data: "));
        return;
    }
    showState();
}

// Filters the rows already in the model without reading the database. showState() has to follow,
// because the number of rows decides both the count and the page shown.
void StaffListPage::onSearchChanged()
{
    m_model->setSearch(m_search->text());
    showState();
}

// Chooses the page of the stack in a fixed order: the spinner while loading, then the list if the
// model has rows, else the empty page. Call it after each change of m_loading, the rows or the
// search.
void StaffListPage::showState()
{
    m_count->setText(QString::number(m_model->rowCount()) + m_kind.countSuffix);
    if (m_loading) {
        m_body->setCurrentWidget(m_spinner);
        return;
    }
    if (m_model->rowCount() > 0) {
        m_body->setCurrentWidget(m_list);
        return;
    }
    // Spaces alone do not count as a search. With "  " in the field and no rows, the page shows
    // the general empty text and, for those who may manage, the add button; with "abc" it shows
    // the no-match text without the button.
    const bool searching = !m_search->text().trimmed().isEmpty();
    m_emptyText->setText(searching ? m_kind.noMatchText : m_kind.emptyText);
    m_emptyAdd->setVisible(!searching && m_manage);
    m_body->setCurrentWidget(m_empty);
}

// Opens the form for the given row, or for a new person if the row is empty. The right is asked
// for again here, since clicks on a card arrive whether or not buttons are shown.
void StaffListPage::openForm(const QVariantMap &row)
{
    if (!m_kind.mayManage()) {
        AwesomeHelper::error(
            this, m_kind.refusal(row.isEmpty() ? QStringLiteral("menambah") : QStringLiteral("mengubah")));
        return;
    }
    // Looked up before the form is created. The form gets no parent here, so one made without a
    // navigator to take it would never be freed.
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    auto *form = new StaffFormPage(m_kind, row);
    // The list is read again whenever the form closes, saved or not.
    connect(form, &QObject::destroyed, this, ScreenGuard::slot(this, [this] { loadData(); }));
    nav->push(form);
}

// Asks before deleting and does the work in the callback. The removal goes through deactivate(),
// and the list is then read again with loadActive().
void StaffListPage::confirmDelete(const QVariantMap &row)
{
    const QString refused = m_kind.refusal(QStringLiteral("menghapus"));
    if (!m_kind.mayManage()) {
        AwesomeHelper::error(this, refused);
        return;
    }
    const QPointer<StaffListPage> self(this);
    // The id is copied out of the row because the map belongs to the click handler and is gone by
    // the time the question is answered.
    const QVariant id = row.value(QStringLiteral("id"));
    ConfirmDialog *dialog = AwesomeHelper::confirm(this, m_kind.deleteTitle,
        m_kind.deleteMessage(row.value(QStringLiteral("nama"))), [self, id, refused](bool yes) {
            if (!yes || !self)
                return;
            // Asked a second time because the right may have changed while the question was open.
            if (!self->m_kind.mayManage()) {
                AwesomeHelper::error(self, refused);
                return;
            }
            // The id is converted inside the guarded call, so an exception from the conversion is
            // reported under the same "Gagal menghapus: " heading as one from the database.
            const bool ok = ScreenGuard::run(
                self, [self, id] { self->m_kind.deactivate(rowval::strictIntOrText(id, QStringLiteral("id"))); },
                QStringLiteral("Gagal menghapus: "));
            if (!ok)
                return;
            AwesomeHelper::success(self, self->m_kind.deletedMessage);
            self->loadData();
        });
    // The wording is changed on the dialog itself, and the pointer is tested first in case there
    // is none.
    if (dialog) {
        dialog->setObjectName(QStringLiteral("staffDeleteDialog"));
        dialog->setContinueText(QStringLiteral("Hapus"));
    }
}

// Builds the form for both cases. A row with content fills the fields and picks the edit texts,
// while an empty one starts a new person with a commission of 0. The row is kept in m_row, since
// save() needs its id and its emptiness.
StaffFormPage::StaffFormPage(const StaffKind &kind, const QVariantMap &row, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_row(row)
{
    setObjectName(kind.key + QStringLiteral("FormPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    const bool editing = !row.isEmpty();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        users_ui::pageBar(editing ? kind.editTitle : kind.addTitle, QStringLiteral("staffFormBack"), this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("staffFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(16, 16, 16, 16);
    QFrame *card = auth_ui::card(content, 640);
    auto *fields = new QVBoxLayout(card);
    fields->setContentsMargins(20, 18, 20, 18);
    fields->setSpacing(6);
    auto *sectionLine = new QHBoxLayout;
    auto *sectionIcon = new QLabel(card);
    sectionIcon->setPixmap(Icons::pixmap(kind.menuIcon, LiveTheme::primary(), 22));
    sectionLine->addWidget(sectionIcon);
    auto *section = auth_ui::heading(kind.sectionTitle, card, 1.1);
    section->setObjectName(QStringLiteral("staffFormSection"));
    section->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    sectionLine->addWidget(section, 1);
    fields->addLayout(sectionLine);
    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#e0e0e0;"));
    fields->addWidget(divider);

    m_name = new auth_ui::FormField(QStringLiteral("staffName"), kind.nameLabel, QStringLiteral("person"), card);
    m_name->edit()->setPlaceholderText(kind.nameHint);
    // A check returns the message to show, or an empty string if the text is acceptable. The name
    // is trimmed first, so spaces alone are refused.
    m_name->setCheck(
        [this](const QString &text) { return text.trimmed().isEmpty() ? m_kind.nameRequired : QString(); });
    fields->addWidget(m_name);
    // The phone field exists just for kinds that have one. Every later use of m_phone therefore
    // has to test the pointer.
    if (kind.hasPhone) {
        m_phone = new auth_ui::FormField(QStringLiteral("staffPhone"), kind.phoneLabel, QStringLiteral("phone"), card);
        m_phone->edit()->setPlaceholderText(kind.phoneHint);
        m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        m_phone->setCheck(form_rules::checkPhone);
        fields->addWidget(m_phone);
    }
    m_address = new auth_ui::FormField(
        QStringLiteral("staffAddress"), QStringLiteral("Alamat"), QStringLiteral("location_on"), card);
    m_address->edit()->setPlaceholderText(kind.addressHint);
    fields->addWidget(m_address);
    m_percent
        = new auth_ui::FormField(QStringLiteral("staffPercent"), kind.percentLabel, QStringLiteral("percent"), card);
    m_percent->edit()->setPlaceholderText(QStringLiteral("0"));
    m_percent->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_percent->setCheck([](const QString &text) { return staff::checkPercent(text); });
    auto *percentSign = new QLabel(QStringLiteral("%"), m_percent->edit());
    percentSign->setObjectName(QStringLiteral("staffPercentSign"));
    percentSign->setStyleSheet(QStringLiteral("font-weight:bold;color:#424242;background:transparent;"));
    // The right margin keeps typed digits from running under the percent sign, which lies on top
    // of the edit.
    m_percent->edit()->setTextMargins(0, 0, 20, 0);
    new EndLabelPlacer(m_percent->edit(), percentSign);
    fields->addWidget(m_percent);
    fields->addWidget(infoBox(QStringLiteral("staffFormInfo"), kind.infoBox, card));
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    // The card takes 100 of 102 parts of the width. What it cannot use because of its maximum
    // width goes to the stretches on both sides, which keeps it centred.
    centred->addWidget(card, 100);
    centred->addStretch(1);
    outer->addLayout(centred);
    outer->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    auto *bottom = new QVBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 16);
    m_save = auth_ui::mainButton(
        editing ? QStringLiteral("SIMPAN PERUBAHAN") : kind.saveAddText, LiveTheme::primary(), Qt::white, this);
    m_save->setObjectName(QStringLiteral("staffSave"));
    bottom->addWidget(m_save);
    column->addLayout(bottom);

    if (editing) {
        m_name->edit()->setText(row.value(QStringLiteral("nama")).toString());
        m_address->edit()->setText(row.value(QStringLiteral("alamat")).toString());
        if (m_phone)
            m_phone->edit()->setText(row.value(QStringLiteral("no_hp")).toString());
        m_percent->edit()->setText(staff::percentField(row.value(QStringLiteral("persentase_komisi"))));
    } else {
        m_percent->edit()->setText(QStringLiteral("0"));
    }
    connect(m_save, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { save(); }));
    // Enter in any field saves, as the button does.
    for (auth_ui::FormField *field : { m_name, m_phone, m_address, m_percent }) {
        // m_phone is null for kinds without a phone. Going through click() and not straight to
        // save() matters: click() does nothing on a disabled button, so Enter cannot start a
        // second save during the first.
        if (field)
            connect(field, &auth_ui::FormField::submitted, m_save, &QPushButton::click);
    }
    auth_ui::setUpButtons(this);
}

// Checks the fields, then the right to change the list, then writes, and leaves the page on
// success. Each earlier step returns with the form still open and the input in place.
void StaffFormPage::save()
{
    bool valid = auth_ui::validateAll({ m_name, m_percent });
    // validate() stands on the left of && so that it also runs when another field has already
    // failed; turned round, the phone error would not show until the others were corrected.
    if (m_phone)
        valid = m_phone->validate() && valid;
    if (!valid)
        return;
    const bool inserting = m_row.isEmpty();
    if (!m_kind.mayManage()) {
        AwesomeHelper::error(this, m_kind.refusal(inserting ? QStringLiteral("menambah") : QStringLiteral("mengubah")));
        return;
    }
    m_save->setEnabled(false);
    const bool ok = ScreenGuard::run(
        this,
        [this, inserting] {
            // The row is put together inside the guarded call, so an exception raised while
            // converting the input is reported as a failed save.
            const QVariantMap row = staff::formRow(m_kind, m_name->text(), m_address->text(),
                m_phone ? m_phone->text() : QString(), m_percent->text(), inserting);
            // An update takes its id from the row the form was opened with, because the form has
            // no field for it.
            if (inserting)
                m_kind.insert(row);
            else
                m_kind.update(rowval::strictIntOrText(m_row.value(QStringLiteral("id")), QStringLiteral("id")), row);
        },
        QStringLiteral("Gagal menyimpan: "));
    // Enabled before the result is looked at, so that after a failure the user can correct the
    // input and try again.
    m_save->setEnabled(true);
    if (!ok)
        return;
    AwesomeHelper::success(this, inserting ? m_kind.addedMessage : m_kind.updatedMessage);
    // Comes last because it closes this page. Once the form is destroyed, the list page that
    // opened it reads its rows again and shows the change.
    PageBack::leave(this);
}
