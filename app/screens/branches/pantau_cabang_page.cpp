/*
 * Lists the branches for the head office, with totals summed over their local database copies.
 * loadCabangList() reads the rows, asks for the cloud statuses on the side and calls
 * calculateDashboard(); its reply stores the figures and ends the loading, upon which rebuild()
 * makes all cards anew from the members. A successful pull, delete or form save runs that chain
 * again instead of patching a card. m_figuresGeneration discards the figures of an outdated
 * request, and m_pulling lets only one pull action run at a time.
 */
#include "pantau_cabang_page.h"

#include "branches/cloud_branch_sync_service.h"
#include "branches_ui.h"
#include "detail_cabang_page.h"
#include "form_cabang_page.h"
#include "formats/rupiah.h"
#include "helpers/branch_db_helper.h"
#include "repositories/base/base_cabang_repository.h"
#include "screens/cash/cash_ui.h"
#include "services/app_registry.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/circular_progress.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_keys.h"
#include "widgets/elided_label.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"
#include "widgets/service_notice.h"

#include <QDateEdit>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace branches_ui;

namespace {

// The registry is looked up on each call, so the page keeps no repository in a member. Without a
// current registry this throws DbError, so a caller needs a try block or ScreenGuard around it.
std::shared_ptr<BaseCabangRepository> pantauCabangRepo()
{
    AppRegistry *registry = AppRegistry::current();
    if (!registry)
        throw DbError(QStringLiteral("Database belum siap"));
    return registry->shared<BaseCabangRepository>();
}

// A missing column and a database NULL both come back as an empty string, so callers need to test
// only isEmpty().
QString pantauStr(const Row &row, const char *key)
{
    const QVariant v = row.value(QString::fromLatin1(key));
    return v.isNull() ? QString() : v.toString();
}

// A card that opens something when tapped outside its buttons.
class TapFrame : public QFrame {
public:
    // A plain callback instead of a signal, so the class needs no Q_OBJECT. While it is empty, a
    // tap does nothing.
    std::function<void()> onTap;
    using QFrame::QFrame;

protected:
    // Buttons inside the card accept their own mouse events, so a click on them does not arrive
    // here. Dragging out of the card before letting go cancels the tap, because the release point
    // must lie inside it. The base handler still runs on this object after onTap, so onTap must
    // not delete the card directly.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

} // namespace

PantauCabangPage::PantauCabangPage(QWidget *parent)
    : QWidget(parent)
    , m_period(BranchCopies::currentMonth())
{
    setObjectName(QStringLiteral("pantauCabangPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QFrame *bar = cash_ui::pageBar(
        QStringLiteral("Pantau Cabang"), QStringLiteral("pantauCabangBack"), this, LiveTheme::primary());
    m_pullSpinner = new CircularProgress(bar);
    m_pullSpinner->setObjectName(QStringLiteral("pantauPullSpinner"));
    m_pullSpinner->setColor(Qt::white);
    m_pullSpinner->setFixedSize(24, 24);
    // The spinner and the pull button both start hidden, since it is not yet known whether there
    // is a cloud branch. setPulling() later shows at most one of them.
    m_pullSpinner->hide();
    m_pullAll
        = auth_ui::barAction(QStringLiteral("cloud_sync"), QStringLiteral("Tarik Semua Data Cloud"), Qt::white, bar);
    m_pullAll->setObjectName(QStringLiteral("pantauPullAll"));
    m_pullAll->hide();
    QToolButton *infoButton
        = auth_ui::barAction(QStringLiteral("info_outline"), QStringLiteral("Info Cara Kerja"), Qt::white, bar);
    infoButton->setObjectName(QStringLiteral("pantauInfo"));
    bar->layout()->addWidget(m_pullSpinner);
    bar->layout()->addWidget(m_pullAll);
    bar->layout()->addWidget(infoButton);
    column->addWidget(bar);
    if (!CloudBranchSyncService::isSetUp()) {
        // Branches imported by hand still work; cloud pulls cannot.
        auto *noticeRow = new QVBoxLayout;
        noticeRow->setContentsMargins(16, 12, 16, 0);
        noticeRow->addWidget(
            serviceNotSetUpCard(MakerServices::Service::CloudSync, QStringLiteral("pantauCloudNotSetUp"), this));
        column->addLayout(noticeRow);
    }

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("pantauStack"));
    // The spinner must be added first and the list second: setLoading() selects them as 0 and 1.
    m_stack->addWidget(spinnerPage(QStringLiteral("pantauLoading"), m_stack));
    auto *scroll = new QScrollArea(m_stack);
    scroll->setObjectName(QStringLiteral("pantauScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("pantauBody"));
    // This layout lives as long as the page. rebuild() empties and refills it, so its margins and
    // spacing are set once here, while anything placed in it is temporary.
    m_content = new QVBoxLayout(body);
    m_content->setContentsMargins(16, 16, 16, 16);
    m_content->setSpacing(12);
    scroll->setWidget(body);
    m_stack->addWidget(scroll);
    column->addWidget(m_stack, 1);

    // The add button keeps its own row under the list, so it never covers a card.
    auto *addRow = new QHBoxLayout;
    addRow->setContentsMargins(16, 8, 16, 12);
    addRow->addStretch(1);
    m_add = filled(QStringLiteral("pantauTambahCabang"), QStringLiteral("Tambah Cabang"), LiveTheme::primary(), this,
        QStringLiteral("add_business"));
    m_add->setMinimumHeight(48);
    addRow->addWidget(m_add);
    column->addLayout(addRow);

    connect(m_pullAll, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { pullAllCloudBranches(); }));
    connect(infoButton, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { showInfoDialog(); }));
    connect(m_add, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { openForm(std::nullopt); }));
    auth_ui::setUpButtons(this);
    // The first load comes last because it already uses the stack, the content layout and the pull
    // controls.
    ScreenGuard::run(this, [this] { loadCabangList(); });
}

// The cards are rebuilt before the stack turns to the list, so outdated ones do not appear for a
// moment. Turning loading on rebuilds nothing; the old cards simply stay behind the spinner.
void PantauCabangPage::setLoading(bool on)
{
    m_loading = on;
    if (!on)
        rebuild();
    m_stack->setCurrentIndex(on ? 0 : 1);
}

// Besides the start and end of a pull, rebuild() calls this with the unchanged value to apply the
// state to new cards. Without a cloud branch, or with cloud sync not set up, the button and the
// spinner are both hidden whatever the value.
void PantauCabangPage::setPulling(bool on)
{
    m_pulling = on;
    const bool cloud = anyCloud() && CloudBranchSyncService::isSetUp();
    m_pullAll->setVisible(cloud && !on);
    m_pullSpinner->setVisible(cloud && on);
    // The cards keep no list of their buttons, so these are found by object name. The name has to
    // match the one given in buildCard(), or the buttons would stay enabled during a pull.
    for (QPushButton *b : findChildren<QPushButton *>(QStringLiteral("pantauCardTarik")))
        b->setEnabled(!on);
}

bool PantauCabangPage::anyCloud() const
{
    return std::any_of(m_branches.begin(), m_branches.end(), [](const Row &r) { return BranchCopies::isCloud(r); });
}

// On success this returns with loading still on, and the reply in calculateDashboard() ends it.
// Only the failure path reaches the last line. If reading the rows throws, m_branches has not been
// assigned yet, so the previous list comes back into view along with the error.
void PantauCabangPage::loadCabangList()
{
    setLoading(true);
    try {
        m_branches = pantauCabangRepo()->getAllCabang();
        // This request is not waited for. It and the figures may finish in either order, and both
        // orders lead to a correct page.
        refreshCloudStatuses();
        // The spinner stays until the copies are read.
        calculateDashboard();
        return;
    } catch (const std::exception &e) {
        AwesomeHelper::error(this, QStringLiteral("Gagal memuat daftar cabang: ") + errorText(e));
    }
    setLoading(false);
}

void PantauCabangPage::refreshCloudStatuses()
{
    if (!anyCloud() || !CloudBranchSyncService::isSetUp())
        return;
    // The statuses are extra information on the cards, so the list works without them: a branch
    // with no known status is shown as waiting.
    CloudBranchSyncService::instance().fetchBranchStatuses(this, ScreenGuard::slot(this, [this](const SyncResult &r) {
        // A failure keeps what was known; nothing is reported.
        if (!r.ok)
            return;
        // The map is keyed by cloud_branch_id and each value is itself a map; buildCard() and
        // lastPushOf() read from it.
        m_cloudStatuses = r.value.toMap();
        // While the figures are still loading it is enough to keep the map, because
        // setLoading(false) will rebuild with it. Once the list is on screen, it has to be redrawn
        // here.
        if (!m_loading)
            rebuild();
    }));
}

void PantauCabangPage::calculateDashboard()
{
    // The copies are read on a worker with a time limit: a copy that cannot
    // be read gives a message instead of holding the window.
    QStringList names;
    // Runs parallel to names: both skip branches without a copy, so result i belongs to rows.at(i)
    // and not to m_branches.at(i). With branches A, B and C where B has no copy, result 1 is for
    // C.
    QList<Row> rows;
    for (const Row &row : std::as_const(m_branches)) {
        if (!BranchCopies::hasCopy(row))
            continue;
        names.append(pantauStr(row, "db_filepath"));
        rows.append(row);
    }
    // Each request takes a new number, and a reply with an older one is dropped. If the period
    // changes while request 5 is running, request 6 starts; reply 5 then returns early and leaves
    // the spinner for reply 6 to end.
    const int generation = ++m_figuresGeneration;
    m_calculating = true;
    // The rows are captured by value, since m_branches may be replaced before the reply comes.
    // This call is also made when no branch has a copy, so the page counts on the callback even
    // for an empty list: nothing else would end the loading.
    BranchCopies::readFiguresAsync(this, names, m_period, false,
        ScreenGuard::slot(this, [this, rows, generation](const QList<BranchCopies::Figures> &all) {
            if (generation != m_figuresGeneration)
                return;
            double omzet = 0;
            qint64 trx = 0;
            QHash<qint64, BranchCopies::Sales> figures;
            QStringList failed;
            for (qsizetype i = 0; i < all.size() && i < rows.size(); ++i) {
                const BranchCopies::Figures &f = all.at(i);
                // A copy that could not be read adds nothing to the totals and gets no entry in
                // m_figures. The others still count, so one bad file does not empty the whole
                // overview.
                if (!f.ok) {
                    qDebug().noquote() << QStringLiteral("Error calc branch ") + pantauStr(rows.at(i), "nama_cabang")
                            + QStringLiteral(": ") + f.error;
                    failed.append(pantauStr(rows.at(i), "nama_cabang") + QStringLiteral(" (") + f.error + u')');
                    continue;
                }
                omzet += f.sales.omzet;
                trx += f.sales.trx;
                bool ok = false;
                // The totals above already include this branch. A row whose id is not a number is
                // left out of the per-card figures only.
                const qint64 id = rows.at(i).value(QStringLiteral("id")).toLongLong(&ok);
                if (ok)
                    figures.insert(id, f.sales);
            }
            // The sums are built in locals and handed over together, so the members never hold a
            // half-finished total.
            m_omzet = omzet;
            m_trx = trx;
            m_figures = figures;
            m_calculating = false;
            // The members above must be set first, because this call rebuilds the overview and the
            // cards from them.
            setLoading(false);
            // The failed branches are joined into one message, shown after the list is back,
            // instead of one message for each.
            if (!failed.isEmpty())
                AwesomeHelper::error(
                    this, QStringLiteral("Data cabang tidak dapat dibaca: ") + failed.join(QStringLiteral("; ")));
            // Sent even when some copies failed, but not for a reply that was dropped as outdated.
            emit figuresLoaded();
        }));
}

// The end is set to 23:59:59 so that the last day counts in full: choosing the same day twice
// covers that day from 00:00:00. The branch rows are not read again, only their figures. The first
// date must not be after the last, which selectDateRange() makes sure of.
void PantauCabangPage::applyPeriod(const QDate &first, const QDate &last)
{
    m_period = { QDateTime(first, QTime(0, 0, 0)), QDateTime(last, QTime(23, 59, 59)) };
    setLoading(true);
    calculateDashboard();
}

QDialog *PantauCabangPage::selectDateRange()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("pantauPeriodDialog"));
    dialog->setWindowTitle(QStringLiteral("Pilih Periode"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *col = new QVBoxLayout(dialog);
    const QDate min(2020, 1, 1);
    // The latest date is worked out each time the dialog opens, 365 days after the current day.
    const QDate max = QDate::currentDate().addDays(365);
    auto edit = [&](const QString &name, const QDate &date) {
        auto *e = new QDateEdit(date, dialog);
        e->setObjectName(name);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setDateRange(min, max);
        return e;
    };
    QDateEdit *from = edit(QStringLiteral("pantauPeriodFrom"), m_period.start.date());
    QDateEdit *to = edit(QStringLiteral("pantauPeriodTo"), m_period.end.date());
    col->addWidget(label(QStringLiteral("pantauPeriodFromLabel"), QStringLiteral("Dari tanggal"), dialog, true));
    col->addWidget(from);
    col->addWidget(label(QStringLiteral("pantauPeriodToLabel"), QStringLiteral("Sampai tanggal"), dialog, true));
    col->addWidget(to);
    // Raising the minimum also moves an end date that is now too early: with the end on the 10th,
    // changing the start to the 15th pulls the end to the 15th. Moving the start back lowers the
    // minimum but leaves the chosen end alone.
    connect(from, &QDateEdit::dateChanged, to, [to](const QDate &d) { to->setMinimumDate(d); });
    auto *buttons = new QHBoxLayout;
    QPushButton *cancel = outlined(QStringLiteral("pantauPeriodCancel"), QStringLiteral("Batal"), kGrey, dialog);
    QPushButton *ok = filled(QStringLiteral("pantauPeriodOk"), QStringLiteral("Simpan"), LiveTheme::primary(), dialog);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    col->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    // The two fields belong to the dialog but can still be read here, since deletion on close
    // waits for the event loop. std::max keeps the end from lying before the start whatever the
    // fields hold.
    connect(dialog, &QDialog::accepted, this,
        ScreenGuard::slot(this, [this, from, to] { applyPeriod(from->date(), std::max(from->date(), to->date())); }));
    dialog->open();
    return dialog;
}

// Shares m_pulling with pullAllCloudBranches(), so a single pull cannot start during a full one,
// nor the other way round.
void PantauCabangPage::pullSingleCloudBranch(const Row &cabang)
{
    if (m_pulling)
        return;
    setPulling(true);
    // The name is copied for the message, as the reply may come when the card and its row are long
    // gone.
    const QString name = pantauStr(cabang, "nama_cabang");
    CloudBranchSyncService::instance().pullBranchSnapshot(
        pantauCabangRepo(), cabang, this, ScreenGuard::slot(this, [this, name](const SyncResult &r) {
            // Done before the result is looked at, so a failed pull also gives the buttons back.
            setPulling(false);
            if (!r.ok) {
                AwesomeHelper::error(this, QStringLiteral("Gagal tarik data Cloud: ") + r.error);
                return;
            }
            AwesomeHelper::success(
                this, QStringLiteral("Data ") + name + QStringLiteral(" berhasil ditarik dari Cloud!"));
            // A new copy can change the figures as well as the row, so the whole list is read
            // again.
            loadCabangList();
        }));
}

// Pulls the branches one after another: each reply starts the next pull, and a step past the last
// index reports the outcome. The method itself returns right after the first pull has been
// started, so everything the later steps need is held in shared pointers.
void PantauCabangPage::pullAllCloudBranches()
{
    if (m_pulling)
        return;
    auto targets = std::make_shared<Rows>();
    for (const Row &row : std::as_const(m_branches)) {
        // A cloud branch without an id yet has nothing to pull and is left out. With five
        // branches, three of them cloud and one of those without an id, two pulls are made.
        if (BranchCopies::isCloud(row) && !pantauStr(row, "cloud_branch_id").isEmpty())
            targets->append(row);
    }
    if (targets->isEmpty())
        return;
    setPulling(true);
    auto repo = pantauCabangRepo();
    auto successes = std::make_shared<int>(0);
    auto lastFailure = std::make_shared<QString>();
    auto next = std::make_shared<std::function<void(int)>>();
    QPointer<PantauCabangPage> self(this);
    // The step holds itself only weakly; each pending pull holds it strongly.
    std::weak_ptr<std::function<void(int)>> weakNext = next;
    *next = [self, targets, repo, successes, lastFailure, weakNext](int index) {
        // If the page is closed midway, the chain stops here. No further step is queued, so the
        // shared state is released too, while branches already pulled keep their new data.
        if (!self)
            return;
        // One success is enough for the success message and a reload: with two of three pulled, it
        // reports 2. The last failure is shown only when no branch came through, and the list is
        // then left as it is.
        if (index >= targets->size()) {
            ScreenGuard::run(self, [&] {
                self->setPulling(false);
                if (*successes > 0) {
                    AwesomeHelper::success(
                        self, QString::number(*successes) + QStringLiteral(" cabang Cloud berhasil disinkronkan!"));
                    self->loadCabangList();
                } else {
                    AwesomeHelper::error(self, QStringLiteral("Belum ada data ditarik (") + *lastFailure + u')');
                }
            });
            return;
        }
        const Row row = targets->at(index);
        // The lock succeeds because the step is running at this point, held by the local variable
        // on the first call and by the previous reply after that. Keeping the strong pointer in
        // the reply is what carries the chain past the end of the outer method. A failure is noted
        // and the next branch still gets its turn.
        CloudBranchSyncService::instance().pullBranchSnapshot(
            repo, row, self, [step = weakNext.lock(), successes, lastFailure, row, index](const SyncResult &r) {
                if (r.ok)
                    ++*successes;
                else
                    *lastFailure = pantauStr(row, "nama_cabang") + QStringLiteral(": ") + r.error;
                (*step)(index + 1);
            });
    };
    (*next)(0);
}

// Opens the question and returns at once; the row is removed only when the answer is yes. The
// dialog deletes itself on closing, so the pointer is good only while it is open.
QWidget *PantauCabangPage::deleteCabang(qint64 id, const QString &nama)
{
    auto *dialog = new ConfirmDialog(QStringLiteral("Hapus Cabang"),
        QStringLiteral("Yakin ingin menghapus \"") + nama
            + QStringLiteral("\"?\nData import cabang ini akan hilang dari aplikasi pusat."),
        this);
    dialog->setContinueText(QStringLiteral("Hapus"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ConfirmDialog::answered, this, ScreenGuard::slot(this, [this, id](bool yes) {
        if (!yes)
            return;
        // Caught here so that the message can name the failed action. The list is not reloaded in
        // that case, as no deletion was confirmed.
        try {
            pantauCabangRepo()->deleteCabang(id);
        } catch (const std::exception &e) {
            AwesomeHelper::error(this, QStringLiteral("Gagal menghapus cabang: ") + errorText(e));
            return;
        }
        AwesomeHelper::success(this, QStringLiteral("Cabang berhasil dihapus"));
        loadCabangList();
    }));
    dialog->open();
    return dialog;
}

void PantauCabangPage::openForm(const std::optional<Row> &cabang)
{
    // Looked up before the form is created: the form has no parent, so without a navigator to take
    // it, it would be left over. openDetail() keeps the same order.
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    auto *form = new FormCabangPage(cabang);
    // Tied to saved and not to the closing of the form, so leaving it without saving causes no
    // reload.
    connect(form, &FormCabangPage::saved, this, ScreenGuard::slot(this, [this] { loadCabangList(); }));
    nav->push(form);
}

// With withPeriod the detail page gets the period chosen here, and the list is reloaded when that
// page goes away. Without it, the page opens with its own default period and no reload follows. A
// tap on the card takes the first way, the Detail button the second.
void PantauCabangPage::openDetail(const Row &cabang, bool withPeriod)
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    auto *page = withPeriod ? new DetailCabangPage(cabang, m_period) : new DetailCabangPage(cabang);
    if (withPeriod) {
        QPointer<PantauCabangPage> self(this);
        // The destruction of the detail page serves as the sign that it was closed. Using this
        // page as the context also drops the connection if this page goes first.
        connect(page, &QObject::destroyed, this, ScreenGuard::slot(this, [self] {
            if (self)
                self->loadCabangList();
        }));
    }
    nav->push(page);
}

// Throws away all content and creates it again from the members, so no card has to follow changes
// and no pointer to a card may be kept across a call.
void PantauCabangPage::rebuild()
{
    while (QLayoutItem *item = m_content->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Out of the page at once; deleted later, since the press that
            // rebuilt the page may come from inside it.
            w->hide();
            // Removing the parent also hides the old buttons from the search by name in
            // setPulling(), which runs at the end of this method before they are deleted.
            w->setParent(nullptr);
            w->deleteLater();
        }
        // Frees only the layout's entry, which does not own the widget. Stretches have an entry
        // but no widget, so this must run for both kinds.
        delete item;
    }
    QWidget *body = m_content->parentWidget();
    // Without branches there is nothing to add up, so the totals are left out, while the storage
    // card is shown either way.
    if (!m_branches.isEmpty())
        m_content->addWidget(buildOverview(body));
    m_content->addWidget(buildStorageInfo(body));
    if (m_branches.isEmpty()) {
        m_content->addWidget(buildEmptyState(body), 1);
    } else {
        for (const Row &row : std::as_const(m_branches))
            m_content->addWidget(buildCard(row, body));
        // Takes the spare height below the last card, which would otherwise be spread among the
        // cards. The empty state gets a stretch factor of its own instead.
        m_content->addStretch(1);
    }
    // Applies the pull state to the new cards and decides anew whether the pull button is shown,
    // since the list may have gained or lost its last cloud branch.
    setPulling(m_pulling);
}

// The totals and the period are written in as plain text, so a change to m_trx, m_omzet or
// m_period shows only after the next rebuild().
QWidget *PantauCabangPage::buildOverview(QWidget *parent)
{
    QVBoxLayout *col = nullptr;
    QFrame *card = branches_ui::card(QStringLiteral("pantauOverview"), parent, &col, LiveTheme::primary());
    // The selector names this one frame, so the border and background do not spread to the labels
    // inside it.
    card->setStyleSheet(QStringLiteral("QFrame#pantauOverview{background:%1;border:none;border-radius:14px;}")
                            .arg(LiveTheme::primary().name()));
    auto *top = new QHBoxLayout;
    top->addWidget(label(QStringLiteral("pantauOverviewTitle"), QStringLiteral("Total Agregat Cabang"), card, true, 1.1,
                       Qt::white),
        1);
    auto *chip = new QPushButton(
        Icons::icon(QStringLiteral("calendar_today"), Qt::white, 16), BranchCopies::periodChip(m_period), card);
    chip->setObjectName(QStringLiteral("pantauPeriodChip"));
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(QStringLiteral("QPushButton{background:rgba(255,255,255,0.2);color:white;border:none;"
                                       "border-radius:14px;padding:4px 12px;}"));
    connect(chip, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { selectDateRange(); }));
    top->addWidget(chip);
    col->addLayout(top);
    auto *figures = new QHBoxLayout;
    auto *trxCol = new QVBoxLayout;
    trxCol->addWidget(label(
        QStringLiteral("pantauTrxTitle"), QStringLiteral("Transaksi"), card, false, 0.95, QColor(255, 255, 255, 200)));
    trxCol->addWidget(label(QStringLiteral("pantauTrx"), QString::number(m_trx), card, true, 1.6, Qt::white));
    figures->addLayout(trxCol, 1);
    auto *omzetCol = new QVBoxLayout;
    omzetCol->addWidget(label(QStringLiteral("pantauOmzetTitle"), QStringLiteral("Total Omzet"), card, false, 0.95,
        QColor(255, 255, 255, 200)));
    // Omzet can grow long, so it is placed in an eliding label and its column gets twice the
    // stretch of the transaction count.
    auto *omzet = new ElidedLabel(BranchCopies::rupiah2(m_omzet), card);
    omzet->setObjectName(QStringLiteral("pantauOmzet"));
    QFont f = omzet->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.6);
    omzet->setFont(f);
    omzet->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
    omzetCol->addWidget(omzet);
    figures->addLayout(omzetCol, 2);
    col->addLayout(figures);
    return card;
}

// Uses no member of the page, so the card looks the same on each rebuild, whatever the branches or
// their sync state.
QWidget *PantauCabangPage::buildStorageInfo(QWidget *parent)
{
    // Google Drive is not part of this build, so no account can be linked:
    // the card says so rather than pointing at a link that cannot be made.
    QVBoxLayout *col = nullptr;
    QFrame *card = branches_ui::card(QStringLiteral("pantauStorage"), parent, &col, QColor(0xff, 0xf3, 0xe0));
    auto *row = new QHBoxLayout;
    row->addWidget(icon(QStringLiteral("cloud_off"), kOrange, 28, card));
    auto *texts = new QVBoxLayout;
    texts->addWidget(
        label(QStringLiteral("pantauStorageTitle"), QStringLiteral("Penyimpanan Cloud Cabang"), card, true));
    QLabel *text = label(QStringLiteral("pantauStorageText"), notInThisBuildText(LeftOutFeature::GoogleAccount), card,
        false, 1.0, kOrange);
    text->setWordWrap(true);
    texts->addWidget(text);
    row->addLayout(texts, 1);
    col->addLayout(row);
    return card;
}

QWidget *PantauCabangPage::buildEmptyState(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("pantauEmpty"));
    auto *col = new QVBoxLayout(box);
    // Spare height is split one part above and two below, so the block sits higher than the
    // middle: of 300 free pixels, 100 go above it.
    col->addStretch(1);
    col->addWidget(icon(QStringLiteral("storefront"), QColor(0xbd, 0xbd, 0xbd), 96, box), 0, Qt::AlignCenter);
    QLabel *title
        = label(QStringLiteral("pantauEmptyTitle"), QStringLiteral("Belum Ada Cabang"), box, true, 1.3, kGrey);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    QLabel *hint = label(QStringLiteral("pantauEmptyHint"),
        QStringLiteral("Tambahkan cabang untuk memantau omzet\ndan laporan stok dari jarak jauh."), box, false, 1.0,
        kGrey);
    hint->setAlignment(Qt::AlignCenter);
    col->addWidget(hint);
    col->addStretch(2);
    return box;
}

// Gives an empty string when the branch has no cloud id, no known status or no recorded push, and
// buildCard() then leaves the line out.
QString PantauCabangPage::lastPushOf(const Row &cabang) const
{
    const QString cloudId = pantauStr(cabang, "cloud_branch_id");
    if (cloudId.isEmpty() || !m_cloudStatuses.contains(cloudId))
        return {};
    const QVariantMap status = m_cloudStatuses.value(cloudId).toMap();
    // The ISO field is preferred, with last_push_at as the fallback when it is missing or empty.
    QString when = status.value(QStringLiteral("last_push_at_iso")).toString();
    if (when.isEmpty())
        when = status.value(QStringLiteral("last_push_at")).toString();
    if (when.isEmpty())
        return {};
    // A time with a zone is shown in local time: 03:00 UTC becomes 10:00 on a device at UTC+7.
    // Text that does not parse is shown as it came, so the information is not lost.
    const QDateTime parsed = QDateTime::fromString(when, Qt::ISODateWithMs);
    return parsed.isValid() ? CloudBranchSyncService::dateText(parsed.toLocalTime()) : when;
}

// The handlers hold their own copy of the row, because a reload replaces m_branches while a card
// may still be reacting to a click.
QWidget *PantauCabangPage::buildCard(const Row &cabang, QWidget *parent)
{
    const qint64 id = cabang.value(QStringLiteral("id")).toLongLong();
    const QString name = pantauStr(cabang, "nama_cabang");
    const bool cloud = BranchCopies::isCloud(cabang);
    const bool copy = BranchCopies::hasCopy(cabang);

    auto *card = new TapFrame(parent);
    // The id makes the object name different for each card, and the style sheet below selects by
    // that name, so the border applies to the card itself and not to frames within it.
    card->setObjectName(QStringLiteral("pantauCard_%1").arg(id));
    card->setCursor(Qt::PointingHandCursor);
    card->setStyleSheet(QStringLiteral("QFrame#pantauCard_%1{background:white;border:1px solid #e0e0e0;"
                                       "border-radius:12px;}")
                            .arg(id));
    // onTap is a plain function and is not disconnected when the page goes away, unlike the signal
    // connections below, so it checks the page by itself.
    QPointer<PantauCabangPage> self(this);
    card->onTap = [self, cabang] {
        if (self)
            ScreenGuard::run(self, [&] { self->openDetail(cabang, true); });
    };
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(16, 12, 12, 12);
    col->setSpacing(6);

    auto *top = new QHBoxLayout;
    auto *title = new ElidedLabel(name, card);
    title->setObjectName(QStringLiteral("pantauCardName"));
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.15);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    top->addWidget(title, 1);
    if (cloud) {
        const QString cloudId = pantauStr(cabang, "cloud_branch_id");
        // Only the exact status "paired" counts. A missing entry, as before the first reply or
        // after a failed request, gives an empty string and so the waiting badge.
        const bool paired = m_cloudStatuses.value(cloudId).toMap().value(QStringLiteral("status")).toString()
            == QLatin1String("paired");
        QLabel *badge = label(QStringLiteral("pantauCardBadge"),
            paired ? QStringLiteral("CLOUD") : QStringLiteral("CLOUD (WAIT)"), card, true, 0.8,
            paired ? kIndigo : kOrange);
        badge->setStyleSheet(QStringLiteral("color:%1;background:%2;border:none;border-radius:8px;padding:2px 8px;")
                                 .arg((paired ? kIndigo : kOrange).name(),
                                     paired ? QStringLiteral("#e8eaf6") : QStringLiteral("#fff3e0")));
        top->addWidget(badge);
    }
    auto *menuButton = new QToolButton(card);
    menuButton->setObjectName(QStringLiteral("pantauCardMenu"));
    menuButton->setIcon(Icons::icon(QStringLiteral("more_vert"), kGrey, 20));
    menuButton->setAutoRaise(true);
    // A press opens the menu directly, and the style sheet below removes the small arrow that the
    // button would draw for it.
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator{image:none;width:0;}"));
    // The menu belongs to its button, so it is deleted together with the card.
    auto *menu = new QMenu(menuButton);
    QAction *edit = menu->addAction(Icons::icon(QStringLiteral("edit"), kGrey, 18), QStringLiteral("Edit Info Cabang"));
    edit->setObjectName(QStringLiteral("pantauCardEdit"));
    QAction *del = menu->addAction(Icons::icon(QStringLiteral("delete"), kRed, 18), QStringLiteral("Hapus Cabang"));
    del->setObjectName(QStringLiteral("pantauCardDelete"));
    menuButton->setMenu(menu);
    // Editing needs the whole row to fill the form, while deleting takes just the id and the name
    // for the question.
    connect(edit, &QAction::triggered, this, ScreenGuard::slot(this, [this, cabang] { openForm(cabang); }));
    connect(del, &QAction::triggered, this, ScreenGuard::slot(this, [this, id, name] { deleteCabang(id, name); }));
    top->addWidget(menuButton);
    col->addLayout(top);

    const QString note = pantauStr(cabang, "keterangan");
    if (!note.isEmpty()) {
        QLabel *n = label(QStringLiteral("pantauCardNote"), note, card, false, 0.95, kGrey);
        n->setWordWrap(true);
        col->addWidget(n);
    }
    if (copy) {
        // A branch whose copy could not be read has no entry, so value() gives a default Sales and
        // the strip is still drawn.
        const BranchCopies::Sales s = m_figures.value(id);
        QLabel *strip = label(QStringLiteral("pantauCardStrip"),
            QStringLiteral("Omzet: ") + Rupiah::format(s.omzet) + QStringLiteral("  •  ") + QString::number(s.trx)
                + QStringLiteral(" Transaksi"),
            card, true, 1.0, kGreen);
        strip->setStyleSheet(
            QStringLiteral("color:%1;background:#e8f5e9;border:none;border-radius:8px;padding:6px 10px;")
                .arg(kGreen.name()));
        col->addWidget(strip);
    }
    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#eeeeee;"));
    col->addWidget(divider);

    auto *bottom = new QHBoxLayout;
    auto *state = new QVBoxLayout;
    auto *stateRow = new QHBoxLayout;
    // Icon and text tell only whether a copy exists here, not how it arrived: a branch imported by
    // hand gets the same cloud icon as a pulled one.
    stateRow->addWidget(
        icon(copy ? QStringLiteral("cloud_done") : QStringLiteral("cloud_off"), copy ? kGreen : kGrey, 18, card));
    stateRow->addWidget(
        label(QStringLiteral("pantauCardStatus"),
            copy ? QStringLiteral("Status: Terdapat Data Import") : QStringLiteral("Status: Belum Ada Data"), card,
            false, 0.95, copy ? kGreen : kGrey),
        1);
    state->addLayout(stateRow);
    const QString imported = pantauStr(cabang, "terakhir_import");
    if (!imported.isEmpty())
        state->addWidget(label(QStringLiteral("pantauCardImported"), QStringLiteral("Terakhir disinkron: ") + imported,
            card, false, 0.9, kGrey));
    // This is the branch's own sending time from the cloud status, while the line above comes from
    // the local row. A branch without cloud sync skips the lookup.
    const QString pushed = cloud ? lastPushOf(cabang) : QString();
    if (!pushed.isEmpty())
        state->addWidget(label(QStringLiteral("pantauCardPushed"), QStringLiteral("Push Cloud cabang: ") + pushed, card,
            false, 0.9, kIndigo));
    bottom->addLayout(state, 1);
    if (cloud) {
        QPushButton *pull = outlined(
            QStringLiteral("pantauCardTarik"), QStringLiteral("Tarik"), kIndigo, card, QStringLiteral("download"));
        pull->setMinimumHeight(36);
        // A card can be rebuilt in the middle of a pull, for instance when the statuses arrive, so
        // the button takes over the current state from the start.
        pull->setEnabled(!m_pulling);
        connect(pull, &QPushButton::clicked, this,
            ScreenGuard::slot(this, [this, cabang] { pullSingleCloudBranch(cabang); }));
        bottom->addWidget(pull, 0, Qt::AlignBottom);
    }
    QPushButton *detail
        = filled(QStringLiteral("pantauCardDetail"), QStringLiteral("Detail"), LiveTheme::primary(), card);
    detail->setMinimumHeight(36);
    connect(
        detail, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, cabang] { openDetail(cabang, false); }));
    bottom->addWidget(detail, 0, Qt::AlignBottom);
    col->addLayout(bottom);
    return card;
}

// The text is put together from fixed strings, one list entry per paragraph, with an empty entry
// for a blank line. Long entries contain no breaks of their own and rely on the word wrap set in
// showInfoDialog().
QString PantauCabangPage::infoText()
{
    // A fixed sample used in both places below, so the two steps show the same code; it has no
    // link to a real branch.
    const QString code = QStringLiteral("A1B2C3");
    const QString bar = QString(40, u'=');
    const QStringList lines {
        QStringLiteral("Pantau Cabang memungkinkan Pemilik/Pusat memantau omzet, stok, dan laporan seluruh cabang "
                       "dalam satu aplikasi secara aman (read-only, tanpa mencampur database utama Pusat)."),
        QString(),
        QStringLiteral("Tersedia 2 Metode Sinkronisasi:"),
        QString(),
        bar,
        QStringLiteral("METODE 1 (TERBARU): CLOUD SYNC SEMI-ONLINE"),
        bar,
        QStringLiteral("Tidak perlu login email Google yang sama di semua HP cabang! Cukup hubungkan sekali dengan QR "
                       "Code / Kode Pairing 6 karakter."),
        QString(),
        QStringLiteral("Contoh Kasus:"),
        QStringLiteral("Toko Serbaguna memiliki 1 HP Pusat (P1) dan 5 Cabang (C1 Babakan, C2 Alamsari, C3 Kemuning, C4 "
                       "Gandamanik, C5 Cendana)."),
        QString(),
        QStringLiteral("Langkah di HP Pusat (P1):"),
        QStringLiteral("1. Buka menu Pantau Cabang > tekan \"Tambah Cabang\"."),
        QStringLiteral("2. Isi nama cabang (misal: \"C1 Babakan\"), lalu aktifkan switch \"Aktifkan Cloud Sync "
                       "(Semi-Online)\" dan simpan."),
        QStringLiteral("3. Layar akan memunculkan QR Code & Kode Pairing 6 karakter (misal: ") + code
            + QStringLiteral("). Ulangi untuk C2–C5."),
        QString(),
        QStringLiteral("Langkah di HP Cabang (C1–C5):"),
        QStringLiteral("1. Zorvo tetap berjualan seperti biasa secara offline di masing-masing perangkat."),
        QStringLiteral("2. Saat ingin setor laporan (misal setiap tutup toko), buka Menu > \"Kirim Data ke Pusat\"."),
        QStringLiteral("3. Pada pemakaian pertama, tekan \"Scan QR dari Pusat\" (atau ketik Kode Pairing ") + code
            + QStringLiteral("). Cukup dilakukan 1x saja!"),
        QStringLiteral(
            "4. Setelah terhubung, zorvo cukup menekan \"Push Data ke Pusat Sekarang\". Database cabang akan "
            "dikompresi & dikirim ke Cloud."),
        QString(),
        QStringLiteral("Langkah Tarik Data di HP Pusat (P1):"),
        QStringLiteral(
            "1. Buka Pantau Cabang > tekan tombol \"Tarik\" pada kartu cabang, atau tekan ikon Cloud Sync di "
            "kanan atas untuk menarik semua cabang sekaligus."),
        QStringLiteral("2. Omzet masing-masing cabang & Total Agregat langsung terupdate otomatis!"),
        QString(),
        bar,
        QStringLiteral("METODE 2 (KLASIK): FILE .DB"),
        bar,
        QStringLiteral("Jika sudah terbiasa kirim file manual:"),
        QStringLiteral("1. Di HP Cabang: Backup & Restore > ekspor file .db."),
        QStringLiteral("2. Di HP Pusat: Masuk ke Detail Cabang > \"Import Data Cabang (.db)\" > pilih \"Dari Memori HP "
                       "(.db)\"."),
    };
    // Joining puts breaks only between the entries, so the final one is added by hand.
    return lines.join(u'\n') + u'\n';
}

QDialog *PantauCabangPage::showInfoDialog()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("pantauInfoDialog"));
    dialog->setWindowTitle(QStringLiteral("Cara Kerja Pantau Cabang"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(620, 560);
    auto *col = new QVBoxLayout(dialog);
    col->setContentsMargins(20, 16, 20, 12);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(icon(QStringLiteral("info_outline"), LiveTheme::primary(), 26, dialog));
    titleRow->addWidget(
        label(QStringLiteral("pantauInfoTitle"), QStringLiteral("Cara Kerja Pantau Cabang"), dialog, true, 1.2), 1);
    col->addLayout(titleRow);
    auto *scroll = new QScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("pantauInfoScroll"));
    scroll->setWidgetResizable(true);
    // The bar is kept visible to show that the text goes on below the edge. No horizontal bar is
    // needed, as the label wraps to the width of the area.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    QLabel *text = label(QStringLiteral("pantauInfoText"), infoText(), scroll);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(text);
    col->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    QPushButton *top
        = outlined(QStringLiteral("pantauInfoTop"), QStringLiteral("Baca dari awal"), LiveTheme::primary(), dialog);
    QPushButton *ok = filled(QStringLiteral("pantauInfoOk"), QStringLiteral("Mengerti"), LiveTheme::primary(), dialog);
    buttons->addWidget(top);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    col->addLayout(buttons);
    connect(top, &QPushButton::clicked, dialog, [scroll] {
        // No start value is set, so the scroll begins from wherever the bar is. The animation
        // deletes itself when it stops and, as a child of the scroll area, also goes away if the
        // dialog is closed during those 300 milliseconds.
        auto *anim = new QPropertyAnimation(scroll->verticalScrollBar(), "value", scroll);
        anim->setDuration(300);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        anim->setEndValue(0);
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    });
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    DialogKeys::setPrimary(dialog, ok);
    dialog->open();
    return dialog;
}
