/*
 * Draws the switches of one role from an editor object that holds the role, the search text and
 * the unsaved changes. The constructor lays out empty widgets and a queued open() checks the right
 * to manage roles before load() reads the chosen role. Loading and searching both end in
 * rebuild(), which throws the cards away and makes new ones, while a single switch goes through
 * toggle() and refreshes only what it touches. The maps of rows and counters point into the
 * current cards, so they are emptied whenever the cards are.
 */
#include "role_permission_settings_page.h"

#include "users_ui.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/circular_progress.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kDenied = QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengelola role.");

// Joins module and action into the suffix of the row's object names: "settings" and "manage_roles"
// give "settings_manage_roles", so the switch is named "permSwitch_settings_manage_roles".
QString keyOf(const PermissionItem &item)
{
    return item.module + u'_' + item.action;
}

// The selector names one frame because QLabel is itself a QFrame: a plain QFrame rule would also
// paint the labels inside the row. %1 is the row's object name and %2 its background.
const QString kRowStyle = QStringLiteral("QFrame#%1{background:%2;border-radius:8px;}");

} // namespace

// Sets up the widgets and connections but reads no permissions yet. Both save controls start
// hidden, and the stack shows the spinner until load() has run.
RolePermissionSettingsPage::RolePermissionSettingsPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rolePermissionPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QFrame *bar = users_ui::pageBar(QStringLiteral("Permission Role"), QStringLiteral("roleBack"), this);
    m_saveIcon = auth_ui::barAction(QStringLiteral("save"), QStringLiteral("Simpan Perubahan"), Qt::white, bar);
    m_saveIcon->setObjectName(QStringLiteral("roleSaveIcon"));
    m_saveIcon->hide();
    QToolButton *reset = auth_ui::barAction(
        QStringLiteral("restart_alt"), QStringLiteral("Reset Default Permissions"), Qt::white, bar);
    reset->setObjectName(QStringLiteral("roleReset"));
    bar->layout()->addWidget(m_saveIcon);
    bar->layout()->addWidget(reset);
    column->addWidget(bar);

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("roleHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#roleHeader{background:white;border-bottom:1px solid #e0e0e0;}"));
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 12, 16, 12);
    headerColumn->setSpacing(8);
    auto *roleLine = new QHBoxLayout;
    m_roleBox = new QComboBox(header);
    m_roleBox->setObjectName(QStringLiteral("roleSelect"));
    m_roleBox->setMinimumHeight(36);
    // The visible text is the label and the item data is the role id. load() reads the id back
    // with currentData() and finds an entry with findData(), so a label can change without
    // touching either.
    for (const QString &role : RolePermissionEditor::roles())
        m_roleBox->addItem(RolePermissionEditor::roleLabel(role), role);
    roleLine->addWidget(m_roleBox);
    m_subtitle = new QLabel(header);
    m_subtitle->setObjectName(QStringLiteral("roleSubtitle"));
    m_subtitle->setStyleSheet(QStringLiteral("color:#616161;"));
    roleLine->addWidget(m_subtitle, 1);
    headerColumn->addLayout(roleLine);
    m_search = new QLineEdit(header);
    m_search->setObjectName(QStringLiteral("roleSearch"));
    m_search->setPlaceholderText(QStringLiteral("Cari izin akses..."));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(38);
    m_search->addAction(
        Icons::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75), 20), QLineEdit::LeadingPosition);
    headerColumn->addWidget(m_search);
    column->addWidget(header);

    m_body = new QStackedWidget(this);
    auto *spinnerBox = new QWidget(m_body);
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    auto *spinner = new CircularProgress(spinnerBox);
    spinner->setObjectName(QStringLiteral("roleSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_spinner = spinnerBox;
    m_empty = new QLabel(QStringLiteral("Tidak ada data permission"), m_body);
    m_empty->setObjectName(QStringLiteral("roleEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("roleScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_listPage = new QWidget(scroll);
    m_listPage->setObjectName(QStringLiteral("roleList"));
    auto *listColumn = new QVBoxLayout(m_listPage);
    listColumn->setContentsMargins(16, 12, 16, 12);
    // The cards get a layout of their own inside the list column. rebuild() can then empty it
    // completely without removing the stretch below, which keeps a short list at the top.
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(12);
    listColumn->addLayout(m_cards);
    listColumn->addStretch(1);
    scroll->setWidget(m_listPage);
    // The order of these three pages matters, because rebuild() selects the scroll area by its
    // index, 2.
    m_body->addWidget(m_spinner);
    m_body->addWidget(m_empty);
    m_body->addWidget(scroll);
    column->addWidget(m_body, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 16);
    bottom->addStretch(1);
    m_saveButton = new QPushButton(Icons::icon(QStringLiteral("save"), Qt::white), QString(), this);
    m_saveButton->setObjectName(QStringLiteral("roleSaveButton"));
    m_saveButton->setMinimumHeight(48);
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:24px;"
                                               "padding:0 22px;font-weight:bold;}")
                                    .arg(LiveTheme::primary().name()));
    m_saveButton->hide();
    bottom->addWidget(m_saveButton);
    column->addLayout(bottom);

    connect(m_search, &QLineEdit::textChanged, this, ScreenGuard::slot(this, [this](const QString &text) {
        m_editor.setSearch(text);
        rebuild();
    }));
    // activated fires on a choice by the user and not on setCurrentIndex(). load() relies on this
    // when it puts the old role back after a failure; with currentIndexChanged that step would
    // start another load.
    connect(m_roleBox, &QComboBox::activated, this, ScreenGuard::slot(this, [this](int) { load(); }));
    connect(m_saveIcon, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { save(); }));
    connect(m_saveButton, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { save(); }));
    connect(reset, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { confirmReset(); }));
    m_body->setCurrentWidget(m_spinner);
    m_subtitle->setText(QStringLiteral("Atur hak akses untuk role ") + m_editor.role().toUpper());
    // A zero timer runs open() from the event loop, after the constructor has returned and the
    // creator has had the chance to place the page. Refusing access needs that, since it may have
    // to leave the page. With the page as context, the call is dropped if the page is destroyed
    // first.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { open(); }));
    auth_ui::setUpButtons(this);
}

// Checks the right to manage roles before anything is read. On refusal m_access stays false, which
// turns every later load() into a no-op, for instance when another role is picked in the box.
void RolePermissionSettingsPage::open()
{
    if (!PermissionService::hasPermission(QStringLiteral("settings"), QStringLiteral("manage_roles"))) {
        // A page of its own leaves; a pane of the settings workspace stays
        // in place and shows the refusal instead of the editor.
        AwesomeHelper::error(this, kDenied);
        PageBack::turnBack(this, kDenied);
        return;
    }
    m_access = true;
    load();
}

// Reads the selected role into the editor and redraws. The steps after the read run on success and
// on failure alike, because the spinner is showing by then and rebuild() is what replaces it.
void RolePermissionSettingsPage::load()
{
    if (!m_access)
        return;
    const QString role = m_roleBox->currentData().toString();
    m_body->setCurrentWidget(m_spinner);
    const bool ok = ScreenGuard::run(
        this, [this, role] { m_editor.load(role); }, QStringLiteral("Gagal memuat permission: "));
    if (!ok) {
        // What was shown stays, with the role it belongs to.
        m_roleBox->setCurrentIndex(m_roleBox->findData(m_editor.role()));
    }
    // The name comes from the editor and not from the box, so the line tells which role the
    // switches below belong to even when the read has failed.
    m_subtitle->setText(QStringLiteral("Atur hak akses untuk role ") + m_editor.role().toUpper());
    rebuild();
}

// Replaces all cards with new ones made from the editor's groups. It runs after a load and on each
// change of the search text, so nothing outside may keep a pointer to a card, a row or a counter.
void RolePermissionSettingsPage::rebuild()
{
    // takeAt() hands over the layout item, which must be deleted here, but deleting it does not
    // delete its widget. The widget is hidden at once and destroyed later from the event loop, so
    // old cards do not show beside the new ones in the meantime.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Both maps still point at widgets that are about to be destroyed. They are emptied before new
    // cards register themselves, so toggle() and refreshCounters() cannot reach an old one.
    m_rows.clear();
    m_counters.clear();
    // Done before the early return below, so the save controls are also right when there is
    // nothing to list.
    refreshPending();
    if (m_editor.items().isEmpty()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    for (const RolePermissionEditor::Group &group : m_editor.groups())
        m_cards->addWidget(categoryCard(group));
    // Index 2 is the scroll area, the third page added in the constructor. m_listPage cannot be
    // passed to setCurrentWidget() because it is the content of the scroll area and not a page of
    // the stack.
    m_body->setCurrentIndex(2);
}

// Builds the card of one category, with icon, label, optional description and counter on top and
// one row for each permission of the group below. The counter is registered under the category
// key, which is how refreshCounters() finds it later.
QFrame *RolePermissionSettingsPage::categoryCard(const RolePermissionEditor::Group &group)
{
    auto *card = new QFrame(m_listPage);
    card->setObjectName(QStringLiteral("roleCategory_") + group.category.key);
    card->setStyleSheet(QStringLiteral("QFrame#%1{background:white;border:1px solid #e0e0e0;border-radius:12px;}")
                            .arg(card->objectName()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 10);
    column->setSpacing(4);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setPixmap(Icons::badge(group.category.icon, QColor(0xe3, 0xf2, 0xfd), LiveTheme::primary(), 40));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *label = new QLabel(group.category.label, card);
    label->setObjectName(QStringLiteral("roleCategoryLabel_") + group.category.key);
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    label->setFont(bold);
    texts->addWidget(label);
    if (!group.category.description.isEmpty()) {
        auto *description = new QLabel(group.category.description, card);
        description->setWordWrap(true);
        // Limits the description to about two lines: with a line spacing of 16 pixels the maximum
        // is 16 * 2 + 4 = 36. Longer text is cut off, so cards keep a similar height.
        description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 4);
        description->setStyleSheet(QStringLiteral("color:#757575;"));
        texts->addWidget(description);
    }
    head->addLayout(texts, 1);
    auto *counter = new QLabel(card);
    counter->setObjectName(QStringLiteral("roleCounter_") + group.category.key);
    head->addWidget(counter, 0, Qt::AlignTop);
    m_counters.insert(group.category.key, counter);
    column->addLayout(head);
    for (const PermissionItem &item : group.items)
        column->addWidget(permissionRow(item));
    // Goes over all groups, though the cards after this one do not exist yet. Their counters are
    // missing from the map and are skipped until their own card is built.
    refreshCounters();
    return card;
}

// Builds one permission with its name, a warning mark if it is dangerous, an optional description
// and the switch, and registers the row under the permission's id.
QFrame *RolePermissionSettingsPage::permissionRow(const PermissionItem &item)
{
    auto *row = new QFrame(m_listPage);
    row->setObjectName(QStringLiteral("permRow_") + keyOf(item));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 8, 6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    auto *name = new QLabel(item.displayName, row);
    name->setObjectName(QStringLiteral("permName_") + keyOf(item));
    nameLine->addWidget(name);
    if (item.isDangerous) {
        auto *marker = new QLabel(row);
        marker->setObjectName(QStringLiteral("permSensitive_") + keyOf(item));
        marker->setText(QStringLiteral("SENSITIF"));
        marker->setStyleSheet(QStringLiteral("color:#d32f2f;font-weight:bold;font-size:8pt;"));
        auto *warn = new QLabel(row);
        warn->setPixmap(Icons::pixmap(QStringLiteral("warning"), QColor(0xd3, 0x2f, 0x2f), 14));
        nameLine->addWidget(warn);
        nameLine->addWidget(marker);
    }
    nameLine->addStretch(1);
    texts->addLayout(nameLine);
    // The description is optional, so it is tested for being present before it is read; a present
    // but empty text gets no label either.
    if (item.description && !item.description->isEmpty()) {
        auto *description = new QLabel(*item.description, row);
        description->setWordWrap(true);
        description->setStyleSheet(QStringLiteral("color:#757575;"));
        texts->addWidget(description);
    }
    line->addLayout(texts, 1);
    auto *toggleBox = new QCheckBox(row);
    toggleBox->setObjectName(QStringLiteral("permSwitch_") + keyOf(item));
    // Set before toggled is connected. In the other order, drawing a granted permission would call
    // toggle() and hand the editor a change the user never made.
    toggleBox->setChecked(item.isGranted);
    toggleBox->setCursor(Qt::PointingHandCursor);
    toggleBox->setToolTip(item.displayName);
    line->addWidget(toggleBox);
    // The handler outlives the item reference passed in, so it captures a copy of the id and not
    // the item.
    const qint64 id = item.id;
    connect(toggleBox, &QCheckBox::toggled, this, ScreenGuard::slot(this, [this, id](bool on) { toggle(id, on); }));
    m_rows.insert(id, row);
    // A change not yet saved keeps its orange background when the row is drawn anew, for instance
    // after a search. The style is built from the row's object name, so that name has to be set
    // first.
    row->setStyleSheet(kRowStyle.arg(
        row->objectName(), m_editor.isPending(id) ? QStringLiteral("#fff3e0") : QStringLiteral("transparent")));
    return row;
}

// Passes the change to the editor and updates the row, the counters and the save controls in
// place. It does not call rebuild(), which would replace the very switch that is sending the
// signal.
void RolePermissionSettingsPage::toggle(qint64 id, bool granted)
{
    m_editor.setGranted(id, granted);
    if (QFrame *row = m_rows.value(id))
        row->setStyleSheet(kRowStyle.arg(row->objectName(), QStringLiteral("#fff3e0")));
    refreshCounters();
    refreshPending();
}

// Writes the granted and total numbers of each group that has a counter on screen. groups() is
// asked again on each call, so the numbers follow the editor and not the check boxes.
void RolePermissionSettingsPage::refreshCounters()
{
    for (const RolePermissionEditor::Group &group : m_editor.groups()) {
        QLabel *counter = m_counters.value(group.category.key);
        if (!counter)
            continue;
        // With 3 of 5 granted the text is "3 / 5 Aktif" in orange; at 5 of 5 the colours turn
        // green.
        const bool all = group.granted == group.items.size();
        counter->setText(QString::number(group.granted) + QStringLiteral(" / ") + QString::number(group.items.size())
            + QStringLiteral(" Aktif"));
        counter->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;background:%2;border-radius:8px;"
                                              "padding:2px 8px;")
                                   .arg(all ? QStringLiteral("#2e7d32") : QStringLiteral("#ef6c00"),
                                       all ? QStringLiteral("#e8f5e9") : QStringLiteral("#fff3e0")));
    }
}

// Shows both save controls while the editor has unsaved changes and hides them at zero. Three
// changes give "Simpan (3)".
void RolePermissionSettingsPage::refreshPending()
{
    const int n = m_editor.pendingCount();
    m_saveIcon->setVisible(n > 0);
    m_saveButton->setVisible(n > 0);
    m_saveButton->setText(QStringLiteral("Simpan (") + QString::number(n) + u')');
}

void RolePermissionSettingsPage::save()
{
    if (m_editor.pendingCount() == 0) {
        AwesomeHelper::info(this, QStringLiteral("Tidak ada perubahan untuk disimpan"));
        return;
    }
    // Both controls start the same save, so both are disabled while it runs. They are enabled
    // again before the result is looked at, so a failed save can be repeated.
    m_saveButton->setEnabled(false);
    m_saveIcon->setEnabled(false);
    int count = 0;
    const bool ok = ScreenGuard::run(
        this, [this, &count] { count = m_editor.save(); }, QStringLiteral("Gagal menyimpan: "));
    m_saveButton->setEnabled(true);
    m_saveIcon->setEnabled(true);
    // After a failure there is no reload, so the switches stay on screen as the user left them.
    if (!ok)
        return;
    AwesomeHelper::success(
        this, QStringLiteral("Berhasil menyimpan ") + QString::number(count) + QStringLiteral(" perubahan permission"));
    // Reads the role again, so that switches, counters and save controls show the stored state.
    load();
}

void RolePermissionSettingsPage::confirmReset()
{
    // The answer comes through a callback, and the page may have been destroyed by then. The
    // guarded pointer turns null in that case, and the callback stops before using it.
    const QPointer<RolePermissionSettingsPage> self(this);
    AwesomeHelper::confirm(this, QStringLiteral("Reset Semua Permission?"),
        QStringLiteral("Ini akan menghapus semua permission dan mengembalikannya ke pengaturan awal (default). "
                       "Tindakan ini tidak dapat dibatalkan."),
        [self](bool yes) {
            if (!yes || !self)
                return;
            // resetAll() takes no role, so the reset is not limited to the one selected in the
            // box. The load afterwards reads just the selected role, and it is skipped if the
            // reset failed.
            if (!ScreenGuard::run(
                    self, [self] { self->m_editor.resetAll(); }, QStringLiteral("Gagal reset: ")))
                return;
            AwesomeHelper::success(self, QStringLiteral("Permission berhasil di-reset!"));
            self->load();
        });
}
