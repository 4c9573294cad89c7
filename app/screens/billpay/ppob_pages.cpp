/*
 * Builds two screens for selling digital products through a prepaid bill service: a price list,
 * and an agent page that moves between a spinner, login and register forms, and a signed-in
 * dashboard. The agent page asks the service whether the stored token still holds, then shows
 * either the forms or the dashboard. A sign-in stores the token first and the user data second,
 * and the dashboard is then drawn from that data. Both screens work through stacked widgets, so a
 * request shows the spinner page and its answer picks the page that follows. Sign-out hooks are
 * shared by the whole process, so that other screens can react when the agent logs out.
 */
#include "ppob_pages.h"

#include "billpay/ppob_api_service.h"
#include "billpay/ppob_voucher_model.h"
#include "database/db_error.h"
#include "formats/rupiah.h"
#include "screens/shell/screen_catalog.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/circular_progress.h"
#include "widgets/confirm_dialog.h"
#include "widgets/elided_label.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/number_fields.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"
#include "widgets/service_notice.h"
#include "widgets/snack_bar.h"

#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using billpay::PpobApiService;

namespace {

// Status colours for the dashboard's recent transactions: green for success, orange for pending or
// unknown, red for failure. Each is used for both the badge and the icon of a card.
const QColor kGreen(0x2e, 0x7d, 0x32);
const QColor kOrange(0xef, 0x6c, 0x00);
const QColor kRed(0xc6, 0x28, 0x28);

// One entry per live listener (a sales screen); an entry whose owner is gone
// is dropped when the hooks next run.
struct SignOutHook {
    // Turns null by itself when the object is destroyed, so a listener does not have to
    // unregister.
    QPointer<QObject> owner;
    // Runs only while the owner is alive, so what it captures must live at least as long as the
    // owner.
    std::function<void()> run;
};

// The list is a function-local static, created on first use and shared by all agent pages. It has
// no lock, so hooks must be added and run on one thread.
QList<SignOutHook> &signOutHooks()
{
    static QList<SignOutHook> hooks;
    return hooks;
}

QWidget *spinnerPage(const QString &name, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(name);
    auto *l = new QVBoxLayout(page);
    auto *spin = new CircularProgress(page);
    spin->setFixedSize(40, 40);
    // Equal stretches above and below keep the spinner in the middle at any page height.
    l->addStretch(1);
    l->addWidget(spin, 0, Qt::AlignHCenter);
    l->addStretch(1);
    return page;
}

// Makes a styled input and appends it to the column at once, so the order of the calls is the
// order on screen. The label is only a placeholder and disappears once something is typed.
QLineEdit *field(const QString &name, const QString &label, const QString &icon, QWidget *parent, QVBoxLayout *column)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setPlaceholderText(label);
    e->addAction(Icons::icon(icon, QColor(0x75, 0x75, 0x75)), QLineEdit::LeadingPosition);
    e->setStyleSheet(QStringLiteral("QLineEdit{background:#f5f5f5;border:1px solid #e0e0e0;border-radius:8px;"
                                    "padding:8px;min-height:22px;}"));
    column->addWidget(e);
    return e;
}

// Makes a wrapping label with its own style sheet. The object name is optional and is left unset
// when empty.
QLabel *text(const QString &t, const QString &style, QWidget *parent, const QString &name = {})
{
    auto *l = new QLabel(t, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    l->setWordWrap(true);
    l->setStyleSheet(style);
    return l;
}

void snack(QWidget *page, const QString &message)
{
    // A page that is hidden, or sits under a hidden parent, shows nothing: the message is dropped,
    // not kept for later. This matters for answers that arrive after the user has moved on.
    if (page->isVisible())
        SnackBar::show(page, message);
}

QString message(const QVariantMap &result, const QString &fallback)
{
    // A missing key converts to an empty string, so both an absent and an empty message give the
    // fallback.
    const QString m = result.value(QStringLiteral("message")).toString();
    return m.isEmpty() ? fallback : m;
}

// Reads an amount that may arrive as a number or as text. " 12500.00 " gives 12500, while a
// missing value, "abc" or "12,500" gives 0, because the conversion accepts no group separators. A
// caller cannot tell a real 0 from unreadable input.
double number(const QVariant &v)
{
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0;
}

// A page pushed over the agent screen with its own back button.
QWidget *titledPage(const QString &title, const QString &name, QWidget *body)
{
    // Made without a parent; the caller hands it to the navigator.
    auto *page = new QWidget;
    page->setObjectName(name);
    auth_ui::fillBackground(page, LiveTheme::background());
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    QFrame *bar = auth_ui::topBar(title, LiveTheme::primary(), Qt::white, page);
    QToolButton *back = auth_ui::barAction(QStringLiteral("arrow_back"), QStringLiteral("Kembali"), Qt::white, bar);
    back->setObjectName(name + QStringLiteral("Back"));
    PageBack::attach(back, page);
    // The cast relies on the top bar having a horizontal layout. Index 0 puts the back arrow
    // before the title.
    static_cast<QHBoxLayout *>(bar->layout())->insertWidget(0, back);
    column->addWidget(bar);
    // The body comes in without a parent and is tied to the page here, so it is destroyed together
    // with it.
    body->setParent(page);
    column->addWidget(body, 1);
    return page;
}

} // namespace

// ---------------------------------------------------------------------------

PpobKatalogTab::PpobKatalogTab(QWidget *parent, PpobApiService *api)
    : QWidget(parent)
    , m_api(api ? api : &PpobApiService::shared())
    , m_model(new billpay::PpobVoucherModel(this))
    , m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("ppobKatalogTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_stack);
    // The order in which pages are added matters: load() picks them by index, 0 for the spinner, 1
    // for the empty text and 2 for the table.
    m_stack->addWidget(spinnerPage(QStringLiteral("ppobKatalogLoading"), m_stack));
    auto *empty = new QLabel(QStringLiteral("Tidak ada produk digital yang tersedia."), m_stack);
    empty->setObjectName(QStringLiteral("ppobKatalogEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color:#757575;"));
    m_stack->addWidget(empty);
    auto *view = new QTableView(m_stack);
    view->setObjectName(QStringLiteral("ppobKatalogList"));
    // The model must be set before the resize modes below, since those address columns 0 and 1,
    // which exist only once the header has a model. The view does not own the model; the tab does.
    view->setModel(m_model);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    // The first column takes the space left over, and the second is only as wide as its content.
    view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    view->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    view->verticalHeader()->setDefaultSectionSize(52);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setShowGrid(false);
    view->setWordWrap(true);
    view->setStyleSheet(QStringLiteral("QTableView{background:white;border:none;} "
                                       "QTableView::item{border-bottom:1px solid #eeeeee;padding:4px 12px;}"));
    m_stack->addWidget(view);
    // Comes last, because it switches between the pages added above and fills the model.
    load();
}

// Shows the spinner, then ends on the table or the empty text. Without a usable token it makes no
// request.
void PpobKatalogTab::load()
{
    m_stack->setCurrentIndex(0);
    std::optional<QString> token;
    try {
        token = PpobApiService::getToken();
    } catch (const DbError &) {
        // A token store that cannot be read counts as no token, so the tab shows its empty text
        // instead of letting the error escape.
        token.reset();
    }
    if (!token || token->isEmpty()) {
        // Old rows are cleared here because they belong to a session that no longer has a token.
        m_model->setVouchers({});
        m_stack->setCurrentIndex(1);
        return;
    }
    // The tab is passed along with the callback as its context object.
    m_api->getKatalogLangsung(this, [this](const QVariantMap &result) {
        if (PpobApiService::isSuccess(result))
            m_model->setVouchers(
                result.value(QStringLiteral("data")).toMap().value(QStringLiteral("voucher")).toList());
        // The row count decides, not the success flag. A failed first load leaves 0 rows and shows
        // the empty text; a failed reload leaves the earlier rows in the model and keeps showing
        // them.
        m_stack->setCurrentIndex(m_model->rowCount() > 0 ? 2 : 1);
    });
}

// ---------------------------------------------------------------------------

void PpobMenuPage::addSignOutHook(QObject *owner, std::function<void()> hook)
{
    // A hook without an owner would look like one whose owner has died and be dropped on the next
    // run, and an empty function cannot be called, so neither is stored.
    if (!owner || !hook)
        return;
    // Duplicates are not looked for: an owner that registers twice has both hooks run.
    signOutHooks().append(SignOutHook { owner, std::move(hook) });
}

// Called by handleLogout() after the token is removed. Hooks run in the order they were added.
void PpobMenuPage::runSignOutHooks()
{
    QList<SignOutHook> &hooks = signOutHooks();
    hooks.removeIf([](const SignOutHook &h) { return h.owner.isNull(); });
    // A copy: a hook may close a screen and so change the list.
    const QList<SignOutHook> live = hooks;
    for (const SignOutHook &h : live) {
        // Checked again for each entry, since an earlier hook in this same loop may have destroyed
        // the owner of a later one. The pointers in the copy turn null just as those in the list
        // do.
        if (h.owner)
            h.run();
    }
}

// Sets up the bar and the stack, then starts the token check. Without a given service object the
// shared one is used, and whichever is chosen is also passed on to the price list opened from the
// dashboard.
PpobMenuPage::PpobMenuPage(QWidget *parent, PpobApiService *api)
    : QWidget(parent)
    , m_api(api ? api : &PpobApiService::shared())
{
    setObjectName(QStringLiteral("ppobMenuPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QFrame *bar = auth_ui::topBar(QStringLiteral("Produk Digital (PPOB)"), LiveTheme::primary(), Qt::white, this);
    QToolButton *back = auth_ui::barAction(QStringLiteral("arrow_back"), QStringLiteral("Kembali"), Qt::white, bar);
    back->setObjectName(QStringLiteral("ppobMenuBack"));
    PageBack::attach(back, this);
    // As in titledPage(), this relies on the bar having a horizontal layout: back goes in front,
    // and the two actions go at the end.
    auto *barRow = static_cast<QHBoxLayout *>(bar->layout());
    barRow->insertWidget(0, back);
    m_historyAction
        = auth_ui::barAction(QStringLiteral("history"), QStringLiteral("Riwayat Transaksi"), Qt::white, bar);
    m_historyAction->setObjectName(QStringLiteral("ppobMenuHistory"));
    m_logoutAction = auth_ui::barAction(QStringLiteral("logout"), QStringLiteral("Logout PPOB"), Qt::white, bar);
    m_logoutAction->setObjectName(QStringLiteral("ppobMenuLogout"));
    barRow->addWidget(m_historyAction);
    barRow->addWidget(m_logoutAction);
    column->addWidget(bar);
    connect(m_historyAction, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] {
        // The page may not sit inside a navigator, in which case the click does nothing.
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(ScreenCatalog::create(QStringLiteral("PpobRiwayatPage")));
    }));
    connect(m_logoutAction, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] {
        // The answer to the question comes later, and the page may be gone by then. The guarded
        // pointer lets the callback notice that instead of using a dead object.
        QPointer<PpobMenuPage> self(this);
        ConfirmDialog *dialog = AwesomeHelper::confirm(this, QStringLiteral("Logout PPOB"),
            QStringLiteral("Apakah Anda yakin ingin keluar dari akun PPOB ini?"), [self](bool yes) {
                if (yes && self)
                    ScreenGuard::run(self, [self] { self->handleLogout(); });
            });
        // No dialog may come back, so the pointer is checked before its button is renamed.
        if (dialog)
            dialog->setContinueText(QStringLiteral("Logout"));
    }));

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("ppobMenuBody"));
    m_spinnerPage = spinnerPage(QStringLiteral("ppobMenuLoading"), m_body);
    m_body->addWidget(m_spinnerPage);
    column->addWidget(m_body, 1);
    // This puts the page in a signed-out state before the check starts: both actions are hidden
    // and the forms exist. It must follow the creation of the bar actions and the stack, which it
    // uses.
    showSignedIn(false);
    checkLoginStatus();
}

// Only switches the spinner on. Passing false does nothing; the spinner goes away when
// showSignedIn() selects another page, so each answer has to end there.
void PpobMenuPage::setBusy(bool busy)
{
    if (busy)
        m_body->setCurrentWidget(m_spinnerPage);
}

// Switches the whole page between its two states. The forms and the dashboard are each built the
// first time they are needed and kept afterwards, so text typed into the forms is still there when
// they return.
void PpobMenuPage::showSignedIn(bool signedIn)
{
    m_historyAction->setVisible(signedIn);
    m_logoutAction->setVisible(signedIn);
    if (signedIn) {
        if (!m_dashboard) {
            m_dashboard = buildDashboard();
            m_body->addWidget(m_dashboard);
        }
        // The dashboard is reused, so it is redrawn from the current user data before it comes
        // into view. Callers must therefore set m_userData first.
        drawDashboard();
        m_body->setCurrentWidget(m_dashboard);
        return;
    }
    if (!m_tabs) {
        m_tabs = static_cast<QTabWidget *>(buildAuthTabs());
        m_body->addWidget(m_tabs);
    }
    // Always returns to the login tab, also after a registration sent from the other tab.
    m_tabs->setCurrentIndex(0);
    m_body->setCurrentWidget(m_tabs);
}

// Tries to resume an earlier session. If the token is not accepted, the login form appears without
// an error message, since the user has not asked for anything yet.
void PpobMenuPage::checkLoginStatus()
{
    if (!PpobApiService::isSetUp()) {
        // Nothing to sign in to in this build: say so, and call nothing.
        auto *notice = new QWidget(m_body);
        notice->setObjectName(QStringLiteral("ppobMenuNotSetUpPage"));
        auto *v = new QVBoxLayout(notice);
        v->setContentsMargins(24, 24, 24, 24);
        v->addWidget(serviceNotSetUpCard(MakerServices::Service::BillPay, QStringLiteral("ppobMenuNotSetUp"), notice));
        v->addStretch(1);
        m_body->addWidget(notice);
        m_body->setCurrentWidget(notice);
        return;
    }
    setBusy(true);
    m_api->verifyToken(this, [this](const QVariantMap &result) {
        const bool ok = PpobApiService::isSuccess(result);
        // Must be stored before showSignedIn(), which draws the name and balance from it.
        if (ok)
            m_userData = result.value(QStringLiteral("data")).toMap().value(QStringLiteral("user")).toMap();
        showSignedIn(ok);
        // Loaded after the dashboard exists, so the name and balance show at once while the list
        // below still has its own spinner.
        if (ok)
            loadRecentTransactions();
    });
}

// Makes a new label on each call, because a widget has only one parent and both forms need the
// text.
QWidget *PpobMenuPage::termsText(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QStringLiteral("ppobTerms"));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setTextFormat(Qt::RichText);
    l->setStyleSheet(QStringLiteral("color:#9e9e9e;font-size:9pt;"));
    // The href values are not full addresses but short page names. The label passes them to the
    // handler below, which has the service turn them into a URL.
    l->setText(
        QStringLiteral("Dengan mendaftar atau login, Anda menyetujui<br><a href=\"tos\" style=\"color:#616161;"
                       "font-weight:700;text-decoration:none;\">Terms of Service</a> dan <a href=\"privacy_policy\" "
                       "style=\"color:#616161;font-weight:700;text-decoration:none;\">Privacy Policy</a> kami."));
    // No embedded web view on the desktop: the documents open in the browser.
    connect(l, &QLabel::linkActivated, this, [this](const QString &path) {
        const QUrl url = PpobApiService::pageUrl(path);
        // One message covers both failures, an unusable URL and a desktop that cannot open it. The
        // order of the test means an invalid URL is never passed to the desktop.
        if (!url.isValid() || !QDesktopServices::openUrl(url))
            snack(this, QStringLiteral("Halaman tidak dapat dibuka."));
    });
    return l;
}

// Must go on returning a QTabWidget, because showSignedIn() casts the result to one without a
// check. Login has to stay the first tab, as that index is selected there.
QWidget *PpobMenuPage::buildAuthTabs()
{
    auto *tabs = new QTabWidget(m_body);
    tabs->setObjectName(QStringLiteral("ppobAuthTabs"));
    tabs->setDocumentMode(true);

    auto *login = new QWidget(tabs);
    login->setObjectName(QStringLiteral("ppobLoginForm"));
    auto *lc = new QVBoxLayout(login);
    lc->setContentsMargins(32, 24, 32, 24);
    lc->setSpacing(12);
    auto *wallet = new QLabel(login);
    wallet->setPixmap(Icons::pixmap(QStringLiteral("account_balance_wallet"), LiveTheme::primary(), 72));
    lc->addWidget(wallet, 0, Qt::AlignHCenter);
    auto *welcome = text(QStringLiteral("Selamat Datang!"), QStringLiteral("font-size:18pt;font-weight:700;"), login);
    welcome->setAlignment(Qt::AlignCenter);
    lc->addWidget(welcome);
    auto *sub
        = text(QStringLiteral("Silakan login untuk mengakses layanan PPOB"), QStringLiteral("color:#757575;"), login);
    sub->setAlignment(Qt::AlignCenter);
    lc->addWidget(sub);
    m_loginUser
        = field(QStringLiteral("ppobLoginUser"), QStringLiteral("Username"), QStringLiteral("person"), login, lc);
    m_loginPass
        = field(QStringLiteral("ppobLoginPassword"), QStringLiteral("Password"), QStringLiteral("lock"), login, lc);
    m_loginPass->setEchoMode(QLineEdit::Password);
    // Setting a style sheet replaces the previous one, so the look given by field() is read back
    // and the extra rule appended.
    m_loginPass->setStyleSheet(
        m_loginPass->styleSheet() + QStringLiteral("QLineEdit{lineedit-password-character:8226;}"));
    QPushButton *go = auth_ui::mainButton(QStringLiteral("LOGIN SEKARANG"), LiveTheme::primary(), Qt::white, login);
    go->setObjectName(QStringLiteral("ppobLoginButton"));
    lc->addWidget(go);
    lc->addWidget(termsText(login));
    lc->addStretch(1);
    connect(go, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { handleLogin(); }));
    // Enter in either field signs in, as the button does.
    for (QLineEdit *e : { m_loginUser, m_loginPass })
        connect(e, &QLineEdit::returnPressed, go, &QPushButton::click);

    auto *reg = new QWidget(tabs);
    reg->setObjectName(QStringLiteral("ppobRegisterForm"));
    auto *regScroll = new QScrollArea(tabs);
    regScroll->setObjectName(QStringLiteral("ppobRegisterScroll"));
    regScroll->setWidgetResizable(true);
    regScroll->setFrameShape(QFrame::NoFrame);
    auto *rc = new QVBoxLayout(reg);
    rc->setContentsMargins(32, 24, 32, 24);
    rc->setSpacing(10);
    rc->addWidget(text(QStringLiteral("Buat Akun Baru"), QStringLiteral("font-size:16pt;font-weight:700;"), reg));
    rc->addWidget(
        text(QStringLiteral("Daftar untuk mulai berjualan produk digital"), QStringLiteral("color:#757575;"), reg));
    m_regName
        = field(QStringLiteral("ppobRegName"), QStringLiteral("Nama Lengkap (Toko)"), QStringLiteral("store"), reg, rc);
    m_regUser = field(
        QStringLiteral("ppobRegUser"), QStringLiteral("Username (Tanpa Spasi)"), QStringLiteral("person"), reg, rc);
    m_regEmail = field(QStringLiteral("ppobRegEmail"), QStringLiteral("Email"), QStringLiteral("email"), reg, rc);
    m_regPhone
        = field(QStringLiteral("ppobRegPhone"), QStringLiteral("Nomor WhatsApp"), QStringLiteral("phone"), reg, rc);
    m_regAddress
        = field(QStringLiteral("ppobRegAddress"), QStringLiteral("Alamat Lengkap"), QStringLiteral("home"), reg, rc);
    m_regPass
        = field(QStringLiteral("ppobRegPassword"), QStringLiteral("Password Baru"), QStringLiteral("lock"), reg, rc);
    m_regPass->setEchoMode(QLineEdit::Password);
    m_regPass->setStyleSheet(m_regPass->styleSheet() + QStringLiteral("QLineEdit{lineedit-password-character:8226;}"));
    QPushButton *signUp = auth_ui::mainButton(QStringLiteral("DAFTAR SEKARANG"), LiveTheme::primary(), Qt::white, reg);
    signUp->setObjectName(QStringLiteral("ppobRegisterButton"));
    rc->addWidget(signUp);
    rc->addWidget(termsText(reg));
    rc->addStretch(1);
    // The scroll area takes ownership of the form here and resizes it to its own width, so the
    // long form can scroll on a low window.
    regScroll->setWidget(reg);
    connect(signUp, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { handleRegister(); }));
    // Enter goes through the button's click, so keyboard and mouse take the same path.
    for (QLineEdit *e : { m_regName, m_regUser, m_regEmail, m_regPhone, m_regAddress, m_regPass })
        connect(e, &QLineEdit::returnPressed, signUp, &QPushButton::click);

    tabs->addTab(login, QStringLiteral("LOGIN"));
    tabs->addTab(regScroll, QStringLiteral("REGISTER"));
    return tabs;
}

// The last step of both sign-in paths, with or without a code. Each way out calls showSignedIn(),
// which also removes the spinner started by handleLogin().
void PpobMenuPage::acceptSignIn(const QVariantMap &data)
{
    const QVariant token = data.value(QStringLiteral("token"));
    // A missing key gives an invalid variant and a number has another type; neither is accepted as
    // a token. Converting first would hide the difference, as a missing value would become an
    // empty string.
    if (token.typeId() != QMetaType::QString) {
        showSignedIn(false);
        snack(this, QStringLiteral("Jawaban server tidak lengkap, silakan coba lagi."));
        return;
    }
    try {
        PpobApiService::saveToken(token.toString());
    } catch (const DbError &e) {
        // The keychain did not answer in time (or refused): not signed in,
        // and the form is back rather than a spinner that never ends.
        showSignedIn(false);
        snack(this, QStringLiteral("Login belum tersimpan. ") + e.message());
        return;
    }
    // Reached only once the token is stored, so the dashboard is never shown for a login that
    // would be lost.
    m_userData = data.value(QStringLiteral("user")).toMap();
    showSignedIn(true);
}

void PpobMenuPage::handleLogin()
{
    // Both values are copied before the request; the callback also needs the typed name if the
    // server does not send one back.
    const QString user = m_loginUser->text();
    const QString pass = m_loginPass->text();
    // Checked before the spinner starts: returning after setBusy() would leave it up with no
    // answer to remove it.
    if (user.isEmpty() || pass.isEmpty()) {
        snack(this, QStringLiteral("Username dan Password wajib diisi"));
        return;
    }
    setBusy(true);
    m_api->login(user, pass, this, ScreenGuard::slot(this, [this, user](const QVariantMap &result) {
        const QVariantMap data = result.value(QStringLiteral("data")).toMap();
        if (!PpobApiService::isSuccess(result)) {
            showSignedIn(false);
            snack(this, message(result, QStringLiteral("Login Gagal")));
            return;
        }
        // A successful answer may still ask for a code instead of carrying a token, so this is
        // tested before acceptSignIn(), which would report the missing token as an incomplete
        // answer.
        if (data.value(QStringLiteral("action")).toString() == QLatin1String("REQUIRE_OTP")) {
            // Brings the form back behind the dialog, so that cancelling leaves the user at the
            // login form and not at a spinner.
            showSignedIn(false);
            const QString toVerify
                = data.contains(QStringLiteral("username")) ? data.value(QStringLiteral("username")).toString() : user;
            showOtpDialog(toVerify);
            return;
        }
        acceptSignIn(data);
    }));
}

// Asks for the code and finishes the login with it. The dialog opens without blocking this method,
// and everything after that happens in the click handlers.
void PpobMenuPage::showOtpDialog(const QString &username)
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("ppobOtpDialog"));
    dialog->setWindowTitle(QStringLiteral("Verifikasi OTP"));
    // Closing, cancelling or accepting destroys the dialog, which is why the request below keeps a
    // guarded pointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setMinimumWidth(340);
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(
        text(QStringLiteral("Verifikasi OTP"), QStringLiteral("font-size:14pt;font-weight:700;"), dialog));
    column->addWidget(text(QStringLiteral("Kode OTP telah dikirim ke WhatsApp dan Email Anda."), QString(), dialog));
    auto *code = new QLineEdit(dialog);
    code->setObjectName(QStringLiteral("ppobOtpCode"));
    code->setPlaceholderText(QStringLiteral("Kode OTP (6 digit)"));
    NumberFields::digitsOnly(code, 6);
    column->addWidget(code);
    auto *count = new QLabel(QStringLiteral("0/6"), dialog);
    count->setObjectName(QStringLiteral("ppobOtpCount"));
    count->setAlignment(Qt::AlignRight);
    count->setStyleSheet(QStringLiteral("color:#9e9e9e;font-size:9pt;"));
    column->addWidget(count);
    connect(code, &QLineEdit::textChanged, count,
        [count](const QString &t) { count->setText(QStringLiteral("%1/6").arg(t.size())); });
    auto *row = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Batal"), dialog);
    cancel->setObjectName(QStringLiteral("ppobOtpCancel"));
    auto *verify = new QPushButton(QStringLiteral("Verifikasi"), dialog);
    verify->setObjectName(QStringLiteral("ppobOtpVerify"));
    // Enter verifies, wherever the focus is; it never cancels.
    cancel->setAutoDefault(false);
    verify->setDefault(true);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(verify);
    column->addLayout(row);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(
        verify, &QPushButton::clicked, dialog, ScreenGuard::slot(this, [this, dialog, code, cancel, verify, username] {
            if (code->text().size() < 5)
                return;
            // Both buttons are disabled while the request runs, so the same code is not sent twice
            // by repeated clicks.
            cancel->setEnabled(false);
            verify->setEnabled(false);
            verify->setText(QStringLiteral("…"));
            QPointer<QDialog> d(dialog);
            // The password is read from the login form again, which still holds it because the
            // form is kept and the dialog blocks its window. The page, not the dialog, is the
            // context, so the answer is handled even if the dialog has been closed meanwhile.
            m_api->verifyOtp(username, m_loginPass->text(), code->text(), this,
                ScreenGuard::slot(this, [this, d, cancel, verify](const QVariantMap &result) {
                    // The two buttons are children of the dialog, so this one check covers them
                    // too.
                    if (d) {
                        cancel->setEnabled(true);
                        verify->setEnabled(true);
                        verify->setText(QStringLiteral("Verifikasi"));
                    }
                    if (!PpobApiService::isSuccess(result)) {
                        // The dialog stays open after a refused code, with its buttons enabled
                        // again, so the user can correct it and retry.
                        snack(this, message(result, QStringLiteral("OTP Salah")));
                        return;
                    }
                    if (d)
                        d->accept();
                    // Uses only the answer and not the dialog, so the sign-in is also completed if
                    // the dialog was closed during the request.
                    acceptSignIn(result.value(QStringLiteral("data")).toMap());
                }));
        }));
    dialog->open();
}

void PpobMenuPage::handleRegister()
{
    for (QLineEdit *e : { m_regUser, m_regPass, m_regEmail, m_regPhone, m_regAddress }) {
        if (e->text().isEmpty()) {
            snack(this, QStringLiteral("Harap isi semua kolom termasuk alamat!"));
            return;
        }
    }
    // Starts only after the checks above, for the same reason as in handleLogin().
    setBusy(true);
    m_api->registerAgent(m_regName->text(), m_regUser->text(), m_regEmail->text(), m_regPhone->text(),
        m_regPass->text(), m_regAddress->text(), this, [this](const QVariantMap &result) {
            // Registering does not sign the agent in. Success and failure both lead to the login
            // tab, and the typed values remain in the register form.
            showSignedIn(false);
            snack(this,
                PpobApiService::isSuccess(result) ? QStringLiteral("Registrasi sukses, silakan login.")
                                                  : message(result, QStringLiteral("Registrasi Gagal")));
        });
}

// The token is removed before the hooks run, so listeners are told only after that step. The user
// data is cleared before the page switches to the forms.
void PpobMenuPage::handleLogout()
{
    PpobApiService::removeToken();
    runSignOutHooks();
    m_userData.clear();
    showSignedIn(false);
}

// Creates the fixed parts once and leaves the greeting, balance and list empty. drawDashboard()
// fills them, so it has to run before the result is shown.
QWidget *PpobMenuPage::buildDashboard()
{
    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("ppobDashboard"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("ppobDashboardBody"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *wallet = new QFrame(content);
    wallet->setObjectName(QStringLiteral("ppobWalletCard"));
    // The background is bound to the card's object name so that child widgets do not take it on,
    // while the label rule is meant to reach the children.
    wallet->setStyleSheet(QStringLiteral("#ppobWalletCard{background:%1;border-radius:12px;} QLabel{color:white;}")
                              .arg(LiveTheme::primary().name()));
    auto *wc = new QVBoxLayout(wallet);
    wc->setContentsMargins(16, 14, 16, 10);
    auto *top = new QHBoxLayout;
    auto *bolt = new QLabel(wallet);
    bolt->setPixmap(Icons::pixmap(QStringLiteral("bolt"), Qt::white, 28));
    auto *names = new QVBoxLayout;
    m_greeting = new ElidedLabel(QString(), wallet);
    m_greeting->setObjectName(QStringLiteral("ppobGreeting"));
    m_greeting->setStyleSheet(QStringLiteral("font-size:13pt;font-weight:700;color:white;"));
    names->addWidget(m_greeting);
    names->addWidget(
        text(QStringLiteral("Akun Mitra Produk Digital"), QStringLiteral("color:#e3f2fd;font-size:9pt;"), wallet));
    QToolButton *refresh
        = auth_ui::barAction(QStringLiteral("refresh"), QStringLiteral("Segarkan Saldo"), Qt::white, wallet);
    refresh->setObjectName(QStringLiteral("ppobRefresh"));
    top->addWidget(bolt);
    top->addLayout(names, 1);
    top->addWidget(refresh);
    wc->addLayout(top);
    wc->addWidget(text(QStringLiteral("Saldo PPOB Tersedia"), QStringLiteral("color:#e3f2fd;"), wallet));
    auto *balanceRow = new QHBoxLayout;
    m_balance = new QLabel(wallet);
    m_balance->setObjectName(QStringLiteral("ppobBalance"));
    m_balance->setStyleSheet(QStringLiteral("font-size:20pt;font-weight:700;color:white;"));
    m_eye
        = auth_ui::barAction(QStringLiteral("visibility_off"), QStringLiteral("Sembunyikan Saldo"), Qt::white, wallet);
    m_eye->setObjectName(QStringLiteral("ppobBalanceToggle"));
    balanceRow->addWidget(m_balance);
    balanceRow->addWidget(m_eye);
    balanceRow->addStretch(1);
    wc->addLayout(balanceRow);
    auto *actions = new QHBoxLayout;
    // Captures local variables by reference, so it may only be used while this method runs and
    // must not be connected to a signal.
    auto quick = [&](const QString &icon, const QString &label, const QString &name) {
        auto *b = new QToolButton(wallet);
        b->setObjectName(name);
        b->setText(label);
        b->setIcon(Icons::icon(icon, Qt::white));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QToolButton{color:white;border:none;padding:4px 12px;}"));
        actions->addWidget(b, 1);
        return b;
    };
    QToolButton *topUp
        = quick(QStringLiteral("add_card"), QStringLiteral("Isi Saldo"), QStringLiteral("ppobActionTopUp"));
    QToolButton *history
        = quick(QStringLiteral("history"), QStringLiteral("Riwayat"), QStringLiteral("ppobActionHistory"));
    QToolButton *prices
        = quick(QStringLiteral("list_alt"), QStringLiteral("Daftar Harga"), QStringLiteral("ppobActionPrices"));
    wc->addLayout(actions);
    column->addWidget(wallet);

    auto *info = new QFrame(content);
    info->setObjectName(QStringLiteral("ppobInfoCard"));
    info->setStyleSheet(QStringLiteral("#ppobInfoCard{background:#e3f2fd;border-radius:10px;}"));
    auto *ic = new QVBoxLayout(info);
    ic->addWidget(text(QStringLiteral("Transaksi Dilakukan dari Halaman Zorvo"),
        QStringLiteral("font-weight:700;color:#0d47a1;"), info));
    ic->addWidget(
        text(QStringLiteral("Untuk menjual Pulsa, Paket Data, Token PLN, atau E-Wallet, ketik nama produk langsung "
                            "di kolom pencarian halaman Penjualan / Zorvo."),
            QStringLiteral("color:#1565c0;"), info));
    column->addWidget(info);

    auto *header = new QHBoxLayout;
    header->addWidget(
        text(QStringLiteral("Transaksi PPOB Terakhir"), QStringLiteral("font-weight:700;font-size:12pt;"), content), 1);
    auto *all = new QPushButton(QStringLiteral("Lihat Semua ›"), content);
    all->setObjectName(QStringLiteral("ppobSeeAll"));
    all->setFlat(true);
    all->setCursor(Qt::PointingHandCursor);
    header->addWidget(all);
    column->addLayout(header);
    // A layout of its own, so drawDashboard() can empty the list without touching the header or
    // the cards above it.
    m_recentList = new QVBoxLayout;
    m_recentList->setSpacing(8);
    column->addLayout(m_recentList);
    column->addStretch(1);
    scroll->setWidget(content);

    // Captures only the page pointer, by value, because the copies held by the connections outlive
    // this method.
    auto openHistory = [this] {
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(ScreenCatalog::create(QStringLiteral("PpobRiwayatPage")));
    };
    connect(refresh, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { refreshProfile(); }));
    connect(m_eye, &QToolButton::clicked, this, [this] {
        // Only the display changes and nothing is requested. The button lies outside the list that
        // the redraw empties, so it does not delete itself during its own click.
        m_balanceHidden = !m_balanceHidden;
        drawDashboard();
    });
    connect(history, &QToolButton::clicked, this, ScreenGuard::slot(this, openHistory));
    connect(all, &QPushButton::clicked, this, ScreenGuard::slot(this, openHistory));
    connect(topUp, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] {
        AppNavigator *nav = AppNavigator::of(this);
        if (!nav)
            return;
        QWidget *page = ScreenCatalog::create(QStringLiteral("PpobDepositPage"));
        QPointer<PpobMenuPage> self(this);
        // The balance may have changed on the deposit page, so the profile is fetched again when
        // that page goes away. This depends on the page being destroyed; merely hiding it would
        // not trigger the refresh. The guarded pointer covers both pages being torn down together.
        connect(page, &QObject::destroyed, this, [self] {
            if (self)
                self->refreshProfile();
        });
        nav->push(page);
    }));
    connect(prices, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] {
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(titledPage(QStringLiteral("Daftar Harga Produk Digital"), QStringLiteral("ppobPricePage"),
                new PpobKatalogTab(nullptr, m_api)));
    }));
    return scroll;
}

// Redraws the changing parts from m_userData, m_balanceHidden, m_loadingRecent and m_recent. It
// requests nothing, so it can be called after any change to these.
void PpobMenuPage::drawDashboard()
{
    // The labels used below exist only once the dashboard has been built, so an earlier call has
    // nothing to draw on.
    if (!m_dashboard)
        return;
    const QString name = m_userData.value(QStringLiteral("us_name")).toString();
    m_greeting->setFullText(QStringLiteral("Halo, ") + (name.isEmpty() ? QStringLiteral("Agen PPOB") : name));
    // The mask has a fixed length, so it does not reveal how large the balance is. A missing
    // balance is shown as 0.
    m_balance->setText(m_balanceHidden ? QStringLiteral("Rp •••••••")
                                       : Rupiah::format(number(m_userData.value(QStringLiteral("us_balance")))));
    // The icon and tooltip show what a click will do, not the present state: a hidden balance has
    // the open eye.
    m_eye->setIcon(
        Icons::icon(m_balanceHidden ? QStringLiteral("visibility") : QStringLiteral("visibility_off"), Qt::white));
    m_eye->setToolTip(m_balanceHidden ? QStringLiteral("Tampilkan Saldo") : QStringLiteral("Sembunyikan Saldo"));

    // Taking an item out of a layout deletes neither the item nor its widget, so both are deleted
    // here, the widget first because it is reached through the item. Index 0 is right each time,
    // as the rest move up.
    while (QLayoutItem *item = m_recentList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The list is nested in the content's column, so this gives the content widget as parent for
    // the new entries.
    QWidget *parent = m_recentList->parentWidget();
    if (m_loadingRecent) {
        auto *spin = new CircularProgress(parent);
        spin->setObjectName(QStringLiteral("ppobRecentLoading"));
        spin->setFixedSize(32, 32);
        m_recentList->addWidget(spin, 0, Qt::AlignHCenter);
        // A child added to a parent that is already visible stays hidden until shown, hence the
        // explicit call here and for the entries below.
        spin->show();
        return;
    }
    if (m_recent.isEmpty()) {
        auto *empty = text(QStringLiteral("Belum ada transaksi PPOB terbaru."),
            QStringLiteral("background:white;border-radius:10px;padding:16px;color:#757575;"), parent,
            QStringLiteral("ppobRecentEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        m_recentList->addWidget(empty);
        empty->show();
        return;
    }
    int i = 0;
    for (const QVariant &v : std::as_const(m_recent)) {
        const QVariantMap t = v.toMap();
        // Trimming removes the space left when one part is missing: "Pulsa" and "10000" give
        // "Pulsa 10000", and "Pulsa" alone gives "Pulsa". With both missing nothing remains, and
        // the general title is used.
        QString title = QString(t.value(QStringLiteral("op_nama")).toString() + QLatin1Char(' ')
            + t.value(QStringLiteral("vo_nominal")).toString())
                            .trimmed();
        if (title.isEmpty())
            title = QStringLiteral("Produk Digital");
        const QString plg = t.value(QStringLiteral("tr_id_plgn")).toString().trimmed();
        // The customer number is shown only if it is filled in and the product contains "pln" in
        // any case. Otherwise the phone number is shown, or "-" if that key is missing. For
        // example, customer number 123 with product "Token PLN" shows 123, but with product
        // "Pulsa" it shows the phone number.
        const QString target = !plg.isEmpty()
                && t.value(QStringLiteral("op_produk")).toString().contains(QLatin1String("pln"), Qt::CaseInsensitive)
            ? plg
            : (t.contains(QStringLiteral("tr_no_hp")) ? t.value(QStringLiteral("tr_no_hp")).toString()
                                                      : QStringLiteral("-"));
        const double custom = number(t.value(QStringLiteral("tr_custom_harga")));
        // A custom price wins only when it is above 0. With a custom price of 12000 and a normal
        // price of 11000 the card shows 12000; with a custom price of 0, missing or unreadable, it
        // shows 11000.
        const double amount = custom > 0 ? custom : number(t.value(QStringLiteral("tr_harga")));
        // Lower case lets "SUKSES" and "sukses" match alike. A missing status counts as pending,
        // and a word not recognised below also keeps the Pending badge, so an unknown state is
        // never shown as finished.
        const QString status = t.value(QStringLiteral("tr_status"), QStringLiteral("pending")).toString().toLower();
        QString badge = QStringLiteral("Pending");
        QColor color = kOrange;
        if (status == QLatin1String("sukses") || status == QLatin1String("success")) {
            badge = QStringLiteral("Sukses");
            color = kGreen;
        } else if (status == QLatin1String("gagal") || status == QLatin1String("failed")
            || status == QLatin1String("error")) {
            badge = QStringLiteral("Gagal");
            color = kRed;
        }
        auto *card = new QPushButton(parent);
        card->setObjectName(QStringLiteral("ppobRecent%1").arg(i++));
        card->setCursor(Qt::PointingHandCursor);
        // The button has no text or icon of its own and its size hint does not count the layout
        // inside it, so the height is set here to fit two lines.
        card->setMinimumHeight(64);
        card->setStyleSheet(QStringLiteral(
            "QPushButton{background:white;border-radius:10px;border:1px solid #eeeeee;text-align:left;}"));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 8, 12, 8);
        auto *icon = new QLabel(card);
        icon->setPixmap(Icons::pixmap(
            t.value(QStringLiteral("op_nama")).toString().contains(QLatin1String("pln"), Qt::CaseInsensitive)
                ? QStringLiteral("bolt")
                : QStringLiteral("smartphone"),
            color, 26));
        auto *texts = new QVBoxLayout;
        auto *titleLabel = new ElidedLabel(QString(), card);
        titleLabel->setFullText(title);
        titleLabel->setStyleSheet(QStringLiteral("font-weight:700;"));
        auto *targetLabel = new ElidedLabel(QString(), card);
        targetLabel->setFullText(QStringLiteral("Tujuan: ") + target);
        targetLabel->setStyleSheet(QStringLiteral("color:#757575;"));
        texts->addWidget(titleLabel);
        texts->addWidget(targetLabel);
        auto *right = new QVBoxLayout;
        auto *amountLabel = text(Rupiah::format(amount), QStringLiteral("font-weight:700;"), card);
        amountLabel->setAlignment(Qt::AlignRight);
        auto *badgeLabel
            = text(badge, QStringLiteral("color:%1;font-weight:700;font-size:9pt;").arg(color.name()), card);
        badgeLabel->setAlignment(Qt::AlignRight);
        right->addWidget(amountLabel);
        right->addWidget(badgeLabel);
        row->addWidget(icon);
        row->addLayout(texts, 1);
        row->addLayout(right);
        // The card opens the general history page; it does not pass on which transaction was
        // clicked.
        connect(card, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
            if (AppNavigator *nav = AppNavigator::of(this))
                nav->push(ScreenCatalog::create(QStringLiteral("PpobRiwayatPage")));
        }));
        m_recentList->addWidget(card);
        card->show();
    }
}

// Fetches the user data again and then reloads the recent transactions.
void PpobMenuPage::refreshProfile()
{
    m_api->getProfile(this, [this](const QVariantMap &result) {
        if (PpobApiService::isSuccess(result)) {
            m_userData = result.value(QStringLiteral("data")).toMap().value(QStringLiteral("user")).toMap();
            // A failed request keeps the old name and balance on screen, and no message is shown.
            drawDashboard();
        }
        // Runs after a failed profile request too, since the list does not depend on its result.
        loadRecentTransactions();
    });
}

void PpobMenuPage::loadRecentTransactions()
{
    // Only the latest request's answer is drawn.
    const quint64 series = ++m_recentSeries;
    // Set before the redraw, so the spinner takes the place of the old entries while the request
    // runs.
    m_loadingRecent = true;
    drawDashboard();
    m_api->getRiwayatTransaksi(1, 5, this, [this, series](const QVariantMap &result) {
        // If a second request starts while the first is open, the counter goes from 1 to 2. The
        // first answer still carries 1 and is dropped, leaving the spinner for the second answer
        // to remove.
        if (series != m_recentSeries)
            return;
        const QVariant list = result.value(QStringLiteral("data")).toMap().value(QStringLiteral("transaksi"));
        // The list is replaced only by a successful answer that really holds a list. Otherwise the
        // earlier entries remain and come back in the redraw below.
        if (PpobApiService::isSuccess(result) && list.typeId() == QMetaType::QVariantList)
            m_recent = list.toList();
        // Cleared on success and failure alike, since the spinner would otherwise stay after a
        // failed request.
        m_loadingRecent = false;
        drawDashboard();
    });
}
