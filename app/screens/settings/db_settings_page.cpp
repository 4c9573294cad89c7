/*
 * Lets the user choose between the local SQLite file and a MySQL or MariaDB server, and applies
 * the choice. The page is a stack of two: a PIN gate and the settings form, and mayOpenWithoutPin
 * decides which one shows first. loadSettings fills the form, and selectEngine switches between
 * the two panels without storing anything. The apply methods store the engine and leave the switch
 * to switchEngineLater, because it rebuilds the screens, this page included. m_busy keeps two
 * connection actions from overlapping, and setStatus reports the result of each.
 */
#include "db_settings_page.h"

#include "database/db_error.h"
#include "database/db_helper.h"
#include "database/mysql_helper.h"
#include "models/user.h"
#include "repositories/base/base_auth_repository.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "settings_ui.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kGreen(0x2E, 0x7D, 0x32);

// Builds one engine choice as a checkable button with its own layout of labels. The button's own
// text stays empty, so the labels carry everything the user reads.
QPushButton *tile(
    const QString &objectName, const QString &icon, const QString &title, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(objectName);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(120);
    auto *column = new QVBoxLayout(b);
    column->setContentsMargins(12, 12, 12, 12);
    auto *head = new QHBoxLayout;
    auto *glyph = new QLabel(b);
    glyph->setPixmap(Icons::pixmap(icon, LiveTheme::primary(), 32));
    head->addWidget(glyph);
    head->addStretch(1);
    auto *check = new QLabel(b);
    // selectEngine finds this label by its name and uses the result without a null check, so the
    // suffix has to stay as it is: tileSqlite gives tileSqliteCheck.
    check->setObjectName(objectName + QStringLiteral("Check"));
    check->setPixmap(Icons::pixmap(QStringLiteral("check_circle"), LiveTheme::primary(), 24));
    head->addWidget(check);
    column->addLayout(head);
    auto *t = new QLabel(title, b);
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    column->addWidget(t);
    auto *s = new QLabel(text, b);
    s->setWordWrap(true);
    s->setStyleSheet(QStringLiteral("color:#616161;"));
    column->addWidget(s);
    // The labels cover most of the button. Passing the mouse through them lets a press anywhere on
    // the tile reach the button below.
    for (QLabel *l : { glyph, check, t, s })
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The checked tile gets a pale tint of the theme's primary colour and a thicker border.
    // lighter(185) multiplies the brightness by 1.85, and Qt lowers the saturation once the
    // brightness is at its limit.
    b->setStyleSheet(QStringLiteral("QPushButton{background:white;border:1px solid #e0e0e0;border-radius:12px;"
                                    "text-align:left;}QPushButton:checked{background:%1;border:2px solid %2;}")
                         .arg(LiveTheme::primary().lighter(185).name(), LiveTheme::primary().name()));
    return b;
}

// Adds a caption, an input and its error label to the form, in that order. The input is returned
// and the error label goes out through error, which must not be null; validateForm later fills and
// shows it.
QLineEdit *field(QVBoxLayout *form, const QString &objectName, const QString &label, const QString &hint,
    QLabel **error, QWidget *parent)
{
    form->addWidget(new QLabel(label, parent));
    auto *e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setPlaceholderText(hint);
    e->setMinimumHeight(36);
    form->addWidget(e);
    *error = settings_ui::fieldError(objectName + QStringLiteral("Error"), parent);
    form->addWidget(*error);
    return e;
}

} // namespace

// Builds both pages of the stack before deciding which one to show, since loadSettings writes into
// widgets that buildSettings creates.
DbSettingsPage::DbSettingsPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dbSettingsPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        settings_ui::pageBar(QStringLiteral("Pengaturan Database Desktop"), QStringLiteral("dbSettingsBack"), this));
    auto *holder = new QWidget(this);
    m_stack = new QStackedLayout(holder);
    // The order of these two calls fixes the indexes: 0 is the gate and 1 the settings. The
    // setCurrentIndex calls here and in unlockWithPin rely on it.
    m_stack->addWidget(buildGate());
    m_stack->addWidget(buildSettings());
    column->addWidget(holder, 1);
    auth_ui::setUpButtons(this);
    m_unlocked = mayOpenWithoutPin();
    // The settings are loaded now only if the form is shown at once. Behind the gate they are
    // loaded by unlockWithPin, after the PIN has been accepted.
    m_stack->setCurrentIndex(m_unlocked ? 1 : 0);
    if (m_unlocked)
        ScreenGuard::run(
            this, [this] { loadSettings(); }, QStringLiteral("Gagal memuat data: "));
}

// Tells whether the gate can be skipped. It can for a signed-in administrator, for an engine that
// does not open or whose users can't be read, and for a database without a single user, where no
// PIN could exist yet. In the remaining cases the PIN is asked for.
bool DbSettingsPage::mayOpenWithoutPin()
{
    if (AuthService::isAdmin())
        return true;
    // The engine that cannot be opened is what this page is there to mend:
    // the failure screens lead here before anyone can sign in.
    AppRegistry *registry = AppRegistry::current();
    // Only whether openEngine throws matters here. Without a current registry a temporary one is
    // made for the stored engine, and it is gone at the end of the statement.
    try {
        if (registry)
            registry->openEngine();
        else
            AppRegistry(AppRegistry::storedEngine()).openEngine();
    } catch (const std::exception &) {
        return true;
    }
    try {
        // The check for a repository has to come first: && stops there if none is set, so authRepo
        // is not called. The result is then false and the gate shows.
        return AuthService::hasAuthRepo() && !AuthService::authRepo().hasAnyUser();
    } catch (const std::exception &) {
        return true;
    }
}

// Builds the PIN card, kept above the middle of the page by stretches of 1 over it and 2 under it.
QWidget *DbSettingsPage::buildGate()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("dbSettingsGate"));
    auto *outer = new QVBoxLayout(page);
    outer->addStretch(1);
    QFrame *card = auth_ui::card(page, 420);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    auth_ui::addIntro(column, QStringLiteral("admin_panel_settings"), 64, QStringLiteral("Akses Administrator"), 1.3,
        QStringLiteral("Masukkan PIN administrator untuk mengubah pengaturan database."));
    m_pin = new QLineEdit(card);
    m_pin->setObjectName(QStringLiteral("dbSettingsPin"));
    m_pin->setEchoMode(QLineEdit::Password);
    m_pin->setPlaceholderText(QStringLiteral("PIN Administrator"));
    m_pin->setMinimumHeight(40);
    column->addWidget(m_pin);
    m_pinError = settings_ui::fieldError(QStringLiteral("dbSettingsPinError"), card);
    column->addWidget(m_pinError);
    auto *open = settings_ui::filledButton(
        QStringLiteral("dbSettingsUnlock"), QStringLiteral("Buka Pengaturan"), LiveTheme::primary(), card);
    column->addWidget(open);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(2);
    // The button and the Enter key lead to the same method, both under ScreenGuard::slot, as
    // unlockWithPin reads the database and may throw.
    connect(open, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { unlockWithPin(); }));
    connect(m_pin, &QLineEdit::returnPressed, this, ScreenGuard::slot(this, [this] { unlockWithPin(); }));
    return page;
}

// Opens the settings if the PIN belongs to an administrator. A wrong PIN, an empty one, a missing
// repository and the PIN of an ordinary user all end in the same message.
void DbSettingsPage::unlockWithPin()
{
    // Copied before the field is emptied. Clearing at once means that the PIN doesn't stay in the
    // field, whatever the check gives.
    const QString pin = m_pin->text();
    m_pin->clear();
    bool admin = false;
    // An empty PIN is turned down without a lookup, and without a repository there is nothing to
    // look it up in. admin then keeps its false.
    if (!pin.isEmpty() && AuthService::hasAuthRepo()) {
        if (const std::optional<Row> row = AuthService::authRepo().getUserByPin(pin))
            admin = User::fromMap(*row).isAdmin();
    }
    if (!admin) {
        m_pinError->setText(QStringLiteral("PIN administrator salah."));
        m_pinError->show();
        return;
    }
    m_pinError->hide();
    m_unlocked = true;
    // Loaded before the page is turned, so the user sees a filled form. If loading throws, the
    // line below is not reached and the gate stays in front.
    loadSettings();
    m_stack->setCurrentIndex(1);
}

// Builds the scrollable form: the engine tiles, one panel for each engine and the status line.
// Both panels exist the whole time and selectEngine shows one of them, so text typed for the
// server survives a look at the other tile.
QWidget *DbSettingsPage::buildSettings()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dbSettingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *outer = new QHBoxLayout(body);
    outer->setContentsMargins(16, 16, 16, 16);
    auto *content = new QWidget(body);
    content->setMaximumWidth(580);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    outer->addWidget(content);

    QVBoxLayout *choose
        = settings_ui::card(QStringLiteral("dbTypeCard"), QStringLiteral("Pilih Tipe Database"), col, content);
    QLabel *chooseText
        = auth_ui::line(QStringLiteral("Tentukan mesin database yang ingin digunakan di aplikasi Desktop."), content);
    chooseText->setAlignment(Qt::AlignLeft);
    choose->addWidget(chooseText);
    auto *tiles = new QHBoxLayout;
    m_tileSqlite = tile(QStringLiteral("tileSqlite"), QStringLiteral("laptop"), QStringLiteral("SQLite Lokal"),
        QStringLiteral("Offline mandiri tanpa server, rekomendasi untuk 1 PC."), content);
    m_tileMysql = tile(QStringLiteral("tileMysql"), QStringLiteral("lan"), QStringLiteral("MySQL / MariaDB"),
        QStringLiteral("Multi-zorvo jaringan LAN toko (client-server)."), content);
    tiles->addWidget(m_tileSqlite, 1);
    tiles->addWidget(m_tileMysql, 1);
    choose->addLayout(tiles);
    // A click only changes what is shown. The engine in use changes with the apply buttons inside
    // the panels.
    connect(m_tileSqlite, &QPushButton::clicked, this, [this] { selectEngine(QStringLiteral("sqlite")); });
    connect(m_tileMysql, &QPushButton::clicked, this, [this] { selectEngine(QStringLiteral("mysql")); });

    // SQLite panel.
    auto *sqliteHolder = new QVBoxLayout;
    QVBoxLayout *sq = settings_ui::card(
        QStringLiteral("sqlitePanel"), QStringLiteral("Database SQLite Lokal"), sqliteHolder, content);
    // card returns the layout inside the card. Its parent widget is the card itself, which
    // selectEngine hides or shows as a whole.
    m_sqlitePanel = sq->parentWidget();
    for (const QString &t : { QStringLiteral("• Tidak memerlukan instalasi XAMPP atau database terpisah."),
             QStringLiteral("• File database disimpan secara lokal di komputer ini."),
             QStringLiteral("• Kompatibel dengan file backup database (.db) dari versi Android.") }) {
        QLabel *bullet = auth_ui::line(t, content);
        bullet->setAlignment(Qt::AlignLeft);
        sq->addWidget(bullet);
    }
    m_path = new QLabel(content);
    m_path->setObjectName(QStringLiteral("sqlitePath"));
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_path->setWordWrap(true);
    m_path->setStyleSheet(QStringLiteral("font-family:monospace;background:#f5f5f5;border:1px solid #e0e0e0;"
                                         "border-radius:6px;padding:8px;"));
    sq->addWidget(m_path);
    // The doubled ampersand shows as one. A single one would be taken by Qt as the mark of a
    // shortcut key and vanish from the text.
    m_applySqlite = settings_ui::filledButton(QStringLiteral("applySqlite"),
        QStringLiteral("Gunakan && Terapkan Mode SQLite"), LiveTheme::primary(), content);
    sq->addWidget(m_applySqlite);
    col->addLayout(sqliteHolder);
    connect(m_applySqlite, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { applySqliteEngine(); }));

    // MySQL panel.
    auto *mysqlHolder = new QVBoxLayout;
    QVBoxLayout *my = settings_ui::card(
        QStringLiteral("mysqlPanel"), QStringLiteral("Konfigurasi Server MySQL / MariaDB"), mysqlHolder, content);
    m_mysqlPanel = my->parentWidget();
    my->addWidget(
        auth_ui::line(QStringLiteral("Masukkan alamat host dan kredensial koneksi MariaDB/MySQL Anda."), content));
    auto *tip = new QLabel(QStringLiteral("Tips Keamanan LAN: Gunakan Wi-Fi toko yang terproteksi password dan buat "
                                          "akun MySQL khusus dengan password (hindari memakai akun \"root\" tanpa "
                                          "password)."),
        content);
    tip->setObjectName(QStringLiteral("mysqlTip"));
    tip->setWordWrap(true);
    tip->setStyleSheet(QStringLiteral("background:#fff8e1;border:1px solid #ffe082;border-radius:6px;padding:8px;"
                                      "color:#6d4c00;"));
    my->addWidget(tip);
    // The indexes of m_errors from here on, 0 to 4, follow the order host, port, user, password,
    // database. validateForm goes through its own arrays in that order, so a new field has to be
    // added in both places.
    m_host = field(my, QStringLiteral("mysqlHost"), QStringLiteral("Host"),
        QStringLiteral("e.g. localhost atau 192.168.1.10"), &m_errors[0], content);
    m_port = field(my, QStringLiteral("mysqlPort"), QStringLiteral("Port"), QStringLiteral("Default: 3306"),
        &m_errors[1], content);
    // Only a hint for on-screen keyboards. Letters from a real keyboard still get in, which is why
    // validateForm tests the number.
    m_port->setInputMethodHints(Qt::ImhDigitsOnly);
    m_user = field(my, QStringLiteral("mysqlUser"), QStringLiteral("Username"), QStringLiteral("e.g. root atau zorvo"),
        &m_errors[2], content);
    m_password = field(my, QStringLiteral("mysqlPassword"), QStringLiteral("Password"),
        QStringLiteral("Kosongkan jika tidak ada password"), &m_errors[3], content);
    m_password->setEchoMode(QLineEdit::Password);
    m_database = field(my, QStringLiteral("mysqlDatabase"), QStringLiteral("Database"),
        QStringLiteral("e.g. zorvo_offline"), &m_errors[4], content);
    auto *buttons = new QHBoxLayout;
    m_test = settings_ui::filledButton(
        QStringLiteral("testMysql"), QStringLiteral("Tes Koneksi"), QColor(0x60, 0x7D, 0x8B), content);
    m_saveMysql = settings_ui::filledButton(
        QStringLiteral("saveMysql"), QStringLiteral("Simpan && Terapkan"), LiveTheme::primary(), content);
    buttons->addWidget(m_test, 1);
    buttons->addWidget(m_saveMysql, 1);
    my->addLayout(buttons);
    col->addLayout(mysqlHolder);
    connect(m_test, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { testMysqlConnection(); }));
    connect(m_saveMysql, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { saveMysqlSettings(); }));

    m_status = new QLabel(content);
    m_status->setObjectName(QStringLiteral("dbStatus"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->hide();
    col->addWidget(m_status);
    col->addStretch(1);
    scroll->setWidget(body);
    // Has to come after everything above it: selectEngine touches both tiles, both panels and the
    // status line.
    selectEngine(m_selected);
    return scroll;
}

// Fills the form from the stored settings and shows the tile of the stored engine. It ends in
// selectEngine, which also clears the status, so a message that should stay must be set after this
// call.
void DbSettingsPage::loadSettings()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // With a documents folder of D:/Docs the label reads D:\Docs\zorvo.db on Windows. If the
    // system names no such folder, the text is empty and the label is hidden by the next line.
    m_path->setText(
        docs.isEmpty() ? QString() : QDir::toNativeSeparators(QDir(docs).filePath(QStringLiteral("zorvo.db"))));
    m_path->setVisible(!m_path->text().isEmpty());
    MysqlConnectionSettings s;
    try {
        s = MySQLHelper::readSettings();
    } catch (const std::exception &) {
        // The password store is unreadable: the other settings still show.
        s = MysqlConnectionSettings();
        // The values of the fresh struct serve as defaults, so a key that was never stored leaves
        // its default in place. The password is not read here and keeps the struct's initial
        // value.
        QSettings prefs;
        s.host = prefs.value(MySQLHelper::kHostKey, s.host).toString();
        s.port = prefs.value(MySQLHelper::kPortKey, s.port).toInt();
        s.user = prefs.value(MySQLHelper::kUserKey, s.user).toString();
        s.database = prefs.value(MySQLHelper::kDatabaseKey, s.database).toString();
    }
    m_host->setText(s.host);
    m_port->setText(QString::number(s.port));
    m_user->setText(s.user);
    m_password->setText(s.password);
    m_database->setText(s.database);
    // Anything other than mysql counts as sqlite, so a missing or unknown value still selects a
    // tile that exists.
    selectEngine(
        AppRegistry::storedEngine() == QLatin1String("mysql") ? QStringLiteral("mysql") : QStringLiteral("sqlite"));
}

// Brings tiles, panels and m_selected in line with the given engine, and changes nothing in the
// stored settings.
void DbSettingsPage::selectEngine(const QString &engine)
{
    m_selected = engine;
    const bool mysql = engine == QLatin1String("mysql");
    // Set for both tiles on every call, because Qt toggles a checkable button by itself. A click
    // on the tile already chosen unchecks it first, and this line checks it again.
    m_tileSqlite->setChecked(!mysql);
    m_tileMysql->setChecked(mysql);
    m_tileSqlite->findChild<QLabel *>(QStringLiteral("tileSqliteCheck"))->setVisible(!mysql);
    m_tileMysql->findChild<QLabel *>(QStringLiteral("tileMysqlCheck"))->setVisible(mysql);
    m_sqlitePanel->setVisible(!mysql);
    m_mysqlPanel->setVisible(mysql);
    // An older result belongs to the panel that was shown before, so it goes with the change.
    m_status->hide();
    m_status->clear();
}

// Locks the three action buttons while a connection is tried. The methods also test m_busy
// themselves, so an action that starts in another way than by a click is held back too.
void DbSettingsPage::setBusy(bool busy)
{
    m_busy = busy;
    m_applySqlite->setEnabled(!busy);
    m_test->setEnabled(!busy);
    m_saveMysql->setEnabled(!busy);
    m_test->setText(busy ? QStringLiteral("Menghubungkan...") : QStringLiteral("Tes Koneksi"));
}

// Shows the message in green for a success and in red otherwise. The progress texts pass false as
// well, so they appear in the red style until the result replaces them.
void DbSettingsPage::setStatus(const QString &message, bool success)
{
    m_status->setText(message);
    m_status->setStyleSheet(
        QStringLiteral("padding:10px;border-radius:8px;%1")
            .arg(success ? QStringLiteral("background:#e8f5e9;color:#1b5e20;border:1px solid #a5d6a7;")
                         : QStringLiteral("background:#ffebee;color:#b71c1c;border:1px solid #ef9a9a;")));
    m_status->show();
    // The result stands under the form: brought into view.
    if (auto *scroll = findChild<QScrollArea *>(QStringLiteral("dbSettingsScroll"))) {
        // The label has just become visible and may have grown by some lines. Without a new size
        // for the content, the scroll area would work with the old height and could stop short of
        // the message.
        scroll->widget()->adjustSize();
        scroll->ensureWidgetVisible(m_status);
    }
}

// Checks all five fields without stopping at the first problem, so the user sees every message at
// once. Returns true only if none has one.
bool DbSettingsPage::validateForm()
{
    const QString labels[5] = { QStringLiteral("Host"), QStringLiteral("Port"), QStringLiteral("Username"),
        QStringLiteral("Password"), QStringLiteral("Database") };
    QLineEdit *fields[5] = { m_host, m_port, m_user, m_password, m_database };
    bool ok = true;
    for (int i = 0; i < 5; ++i) {
        QString message;
        // Index 3 is the password, which may be empty for an account without one. The others must
        // hold more than spaces.
        if (i != 3 && fields[i]->text().trimmed().isEmpty())
            message = labels[i] + QStringLiteral(" tidak boleh kosong");
        // The number is tested only if the field isn't empty, so the message about the empty field
        // isn't overwritten. 3306 passes, while 33a6 fails the conversion and gets the second
        // message.
        if (i == 1 && message.isEmpty()) {
            bool isInt = false;
            m_port->text().trimmed().toInt(&isInt);
            if (!isInt)
                message = QStringLiteral("Port harus angka");
        }
        // Written for valid fields too: the empty message removes what an earlier attempt left
        // there.
        m_errors[i]->setText(message);
        m_errors[i]->setVisible(!message.isEmpty());
        ok = ok && message.isEmpty();
    }
    return ok;
}

// Asks the navigator to rebuild the program on the given engine once the current event is done.
// Without a navigator above the page nothing happens.
void DbSettingsPage::switchEngineLater(const QString &engine)
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    // Queued, as the page goes with the rebuild; skipped if the root went.
    QPointer<QWidget> root(dynamic_cast<QWidget *>(nav));
    // A delay of 0 runs the call from the event loop, after the click handler has returned, so the
    // page isn't destroyed while one of its methods is still running. nav is used only while root
    // is alive, as both point to the same object, and engine is copied because the caller's string
    // may be gone.
    QTimer::singleShot(0, qApp, [root, nav, engine] {
        if (root)
            nav->switchEngine(engine);
    });
}

// Takes the program to the local SQLite file: stores the choice, opens the database, reports it
// and queues the switch.
void DbSettingsPage::applySqliteEngine()
{
    if (m_busy)
        return;
    setBusy(true);
    // Read before storeEngine replaces the value. Afterwards there would be no telling whether the
    // program came from the server, and the note that the server's data stays there would be lost.
    const bool fromServer = AppRegistry::storedEngine() == QLatin1String("mysql");
    try {
        AppRegistry::storeEngine(QStringLiteral("sqlite"));
        DBHelper::ensureFfiInitialized();
        // The returned database is not used here. The call is made so that a problem with the
        // local file shows up now, as a message on this page.
        DBHelper::database();
        m_selected = QStringLiteral("sqlite");
        // As the switch the other way says: the shop's data does not move.
        setStatus(fromServer ? QStringLiteral("Mode SQLite aktif! Database lokal siap digunakan. ") + kServerDataStays
                             : QStringLiteral("Mode SQLite aktif! Database lokal siap digunakan."),
            true);
        // The page goes with the switch: the bar over the window says it.
        SnackBar::show(this,
            fromServer ? QStringLiteral("Berhasil beralih ke Database SQLite (Offline Mandiri). ") + kServerDataStays
                       : QStringLiteral("Berhasil beralih ke Database SQLite (Offline Mandiri)"),
            SnackBar::Options { kGreen, fromServer ? 9000 : 4000, {}, {}, {} });
    } catch (const std::exception &e) {
        setStatus(QStringLiteral("Gagal inisialisasi SQLite: ") + errorText(e), false);
    }
    setBusy(false);
    switchEngineLater(QStringLiteral("sqlite"));
}

// Tries the connection with the values in the form and reports the result, without choosing the
// engine: storeEngine is not called here.
void DbSettingsPage::testMysqlConnection()
{
    if (m_busy || !validateForm())
        return;
    setBusy(true);
    setStatus(QStringLiteral("Menghubungkan ke MySQL / MariaDB..."), false);
    // The attempt below runs on the window's thread and holds up the event loop. repaint draws at
    // once, otherwise the progress text would not appear before the attempt is over.
    repaint();
    try {
        MysqlConnectionSettings s;
        s.host = m_host->text().trimmed();
        s.port = m_port->text().trimmed().toInt();
        s.user = m_user->text().trimmed();
        // The password is the one text taken as typed, since spaces at its ends may belong to it.
        // The others are trimmed, so a host pasted with a trailing space still works.
        s.password = m_password->text();
        s.database = m_database->text().trimmed();
        // initPool takes no settings, so the values are stored before it is called. The old pool
        // is closed in between, so that the test doesn't run on connections made with earlier
        // values.
        MySQLHelper::saveSettings(s);
        MySQLHelper::closePool();
        MySQLHelper::initPool();
        setStatus(QStringLiteral("Koneksi Berhasil! Database & Tabel MySQL siap digunakan."), true);
    } catch (const DbError &e) {
        // Caught ahead of std::exception because DbError also carries the server's own error code,
        // which failureText uses for its explanation. The raw message goes to the log.
        qWarning().noquote() << QStringLiteral("Tes koneksi MySQL: ") + e.message();
        setStatus(QStringLiteral("Koneksi Gagal: ")
                + MySQLHelper::failureText(e.nativeCode(), e.message(), MySQLHelper::readSettings()),
            false);
    } catch (const std::exception &e) {
        setStatus(QStringLiteral("Koneksi Gagal: ") + errorText(e), false);
    }
    setBusy(false);
}

// Applies the server settings if a trial connection succeeds. The probe gets the form's values
// directly, so a failure leaves the stored settings, the pool and the engine as they were.
void DbSettingsPage::saveMysqlSettings()
{
    if (m_busy || !validateForm())
        return;
    MysqlConnectionSettings s;
    s.host = m_host->text().trimmed();
    s.port = m_port->text().trimmed().toInt();
    s.user = m_user->text().trimmed();
    s.password = m_password->text();
    s.database = m_database->text().trimmed();
    // Tried before anything is stored: a connection that fails is never
    // applied, and the program stays on the engine it runs on.
    setBusy(true);
    setStatus(QStringLiteral("Menghubungkan ke MySQL / MariaDB..."), false);
    repaint();
    const MySQLHelper::Probe probe = MySQLHelper::probe(s);
    // Released right after the probe, ahead of the branch, so the failure path can't return with
    // the buttons still locked.
    setBusy(false);
    if (!probe.ok()) {
        setStatus(QStringLiteral("Koneksi Gagal: ") + probe.failure
                + QStringLiteral("\nPengaturan tidak diterapkan; database yang dipakai tetap seperti sebelumnya."),
            false);
        return;
    }
    AppRegistry::storeEngine(QStringLiteral("mysql"));
    MySQLHelper::saveSettings(s);
    // Connections opened with the former settings must not be used again, so the pool goes once
    // the new values are stored.
    MySQLHelper::closePool();
    const QString applied = QStringLiteral("Pengaturan MySQL disimpan dan diterapkan");
    // A server that was reached but holds no data yet gets an extra sentence, so that the user
    // isn't surprised by an empty shop after the switch.
    setStatus(probe.isEmpty ? QString(applied + QStringLiteral(". ") + MySQLHelper::kServerIsNewText)
                            : QString(applied + u'.'),
        true);
    // The status line disappears with the page when the screens are rebuilt, so the result is also
    // given in the bar, as in applySqliteEngine.
    SnackBar::show(this, applied, SnackBar::Options { kGreen, 4000, {}, {}, {} });
    switchEngineLater(QStringLiteral("mysql"));
}
