/*
 * Runs the backup and the restore of the local database file as two chains of steps, each started
 * by a button. A backup goes from backupDatabase through a save dialog to startBackup, which runs
 * the copying work. A restore goes from restoreDatabase through a file dialog to restoreFile,
 * which inspects the file, then to askRestore, answerRestore and putRestoreInPlace, which swaps
 * the database and restarts the program. Each step starts the next one from its callback, which is
 * what keeps the order. Both chains share the two buttons and m_restoring, which setWorking
 * combines.
 */
#include "backup_restore_page.h"

#include "database/db_error.h"
#include "database/db_helper.h"
#include "platform/platform_plugins.h"
#include "platform/plugin_interfaces.h"
#include "services/app_registry.h"
#include "settings/backup_restore.h"
#include "settings_ui.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"
#include "widgets/export_progress_dialog.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"
#include "widgets/service_notice.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Returns the holder of a round button and its caption, ready for a layout. The button itself goes
// back through out, which must not be null, so that the page can connect it and lock it later.
QWidget *roundAction(
    const QString &objectName, const QString &icon, const QString &label, QPushButton **out, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    auto *b = new QPushButton(w);
    b->setObjectName(objectName);
    b->setIcon(Icons::icon(icon, Qt::white, 36));
    b->setIconSize(QSize(36, 36));
    b->setFixedSize(80, 80);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(label);
    // The radius is half the fixed size: 40 of 80 pixels gives a full circle, so the two numbers
    // change together. The grey of the disabled state is how the user sees that setWorking has
    // locked the button.
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:none;border-radius:40px;}"
                                    "QPushButton:disabled{background:#bdbdbd;}")
                         .arg(LiveTheme::primary().name()));
    c->addWidget(b, 0, Qt::AlignHCenter);
    auto *l = new QLabel(label, w);
    l->setAlignment(Qt::AlignCenter);
    c->addWidget(l);
    *out = b;
    return w;
}

} // namespace

// Builds the page from top to bottom and connects the two actions. loadLinkedEmail comes last
// because it writes to m_email, which has to exist by then.
BackupRestorePage::BackupRestorePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("backupRestorePage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(settings_ui::pageBar(QStringLiteral("Backup & Restore"), QStringLiteral("backupBack"), this));
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("backupBody"));
    page->addWidget(body, 1);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto *icon = new QLabel(body);
    icon->setPixmap(Icons::pixmap(QStringLiteral("storage"), LiveTheme::primary(), 80));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *intro = new QLabel(QStringLiteral("Cadangkan dan pulihkan database aplikasi Anda."), body);
    intro->setAlignment(Qt::AlignCenter);
    intro->setWordWrap(true);
    column->addWidget(intro);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(roundAction(
        QStringLiteral("backupButton"), QStringLiteral("backup"), QStringLiteral("Backup"), &m_backup, body));
    actions->addSpacing(40);
    actions->addWidget(roundAction(
        QStringLiteral("restoreButton"), QStringLiteral("restore"), QStringLiteral("Restore"), &m_restore, body));
    actions->addStretch(1);
    column->addLayout(actions);
    // Google sign-in is not part of this build: the button keeps its place
    // and the card under it says why it cannot be used.
    m_link = settings_ui::filledButton(
        QStringLiteral("linkGmailButton"), QStringLiteral("Tautkan Gmail"), QColor(0xD3, 0x2F, 0x2F), body);
    m_link->setIcon(Icons::icon(QStringLiteral("link"), Qt::white));
    m_link->setMinimumWidth(220);
    m_link->setEnabled(false);
    m_link->setToolTip(notInThisBuildText(LeftOutFeature::GoogleAccount));
    column->addWidget(m_link, 0, Qt::AlignHCenter);
    // Without an alignment of its own the card gets the height its wrapped
    // text needs at the width it is given.
    auto *noticeRow = new QHBoxLayout;
    noticeRow->addStretch(1);
    noticeRow->addWidget(notInThisBuildCard(LeftOutFeature::GoogleAccount, QStringLiteral("linkGmailNotice"), body), 3);
    noticeRow->addStretch(1);
    column->addLayout(noticeRow);
    m_email = new QLabel(body);
    m_email->setObjectName(QStringLiteral("linkedEmail"));
    m_email->setAlignment(Qt::AlignCenter);
    // A hidden widget takes no room in the layout, so the page shows no gap when no address is
    // stored.
    m_email->hide();
    column->addWidget(m_email);
    auto *note = new QLabel(
        QStringLiteral("📁 Backup disimpan di lokasi pilihan user.\n📁 Restore menggunakan file .db."), body);
    note->setObjectName(QStringLiteral("backupFootnote"));
    note->setAlignment(Qt::AlignCenter);
    note->setStyleSheet(QStringLiteral("color:#9e9e9e;font-size:12px;"));
    column->addWidget(note);
    column->addStretch(1);

    connect(m_backup, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { backupDatabase(); }));
    connect(m_restore, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { restoreDatabase(); }));
    auth_ui::setUpButtons(this);
    loadLinkedEmail();
}

// Shows the address kept under linked_email. A missing key reads as an empty string, and the label
// then stays hidden as the constructor left it.
void BackupRestorePage::loadLinkedEmail()
{
    const QString email = QSettings().value(QStringLiteral("linked_email")).toString();
    if (email.isEmpty())
        return;
    m_email->setText(QStringLiteral("Email tertaut:\n") + email);
    m_email->show();
}

namespace {

// These two texts go to whenLocalFileConfirmed. They tell a user whose shop data is on a MySQL
// server that the action covers the local SQLite file and nothing on the server.
const QString kBackupServerNotice = QStringLiteral(
    "Backup hanya menyimpan database lokal SQLite (zorvo.db) komputer ini, bukan data toko di server MySQL (produk, "
    "penjualan, pengguna). Data server dicadangkan di komputer server. Lanjutkan?");
const QString kRestoreServerNotice = QStringLiteral(
    "Restore hanya mengganti database lokal SQLite (zorvo.db) komputer ini. Data toko di server MySQL tidak berubah, "
    "dan program tetap memakai server. Lanjutkan?");

} // namespace

// Asks for the target path and hands it to startBackup. Nothing is written here: a refusal, a
// missing database file or a closed dialog ends the chain with a message.
void BackupRestorePage::backupDatabase()
{
    if (!BackupRestore::mayBackup()) {
        AwesomeHelper::error(this, BackupRestore::kBackupRefusal);
        return;
    }
    settings_ui::whenLocalFileConfirmed(this, QStringLiteral("Backup"), kBackupServerNotice, [this] {
        try {
            // Checked before the dialog opens, so that the user isn't asked for a place to save a
            // file that does not exist.
            if (!QFileInfo::exists(DBHelper::databasePath())) {
                AwesomeHelper::error(this, QStringLiteral("Database tidak ditemukan."));
                return;
            }
            auto *saver = PlatformPlugins::get<FileSaverPlugin>();
            if (!saver)
                throw DbError(QStringLiteral("Dialog penyimpanan file tidak tersedia."));
            const QString name
                = BackupRestore::suggestedBaseName(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".db");
            // The page can be destroyed while the dialog is open. The QPointer then turns null and
            // the reply is dropped, where a captured this would dangle.
            QPointer<BackupRestorePage> self(this);
            saver->chooseSavePath(
                { QStringLiteral("Simpan Backup"), name, { QStringLiteral("db") }, BackupRestore::suggestedFolder() },
                [self](const PluginReply &reply) {
                    if (!self)
                        return;
                    // A reply that arrives after this function has returned is outside the try
                    // block around it, so the handler runs under a guard of its own.
                    ScreenGuard::run(self, [&] {
                        // Failed is tested first because it carries an error text. What is left
                        // without a usable path counts as cancelled, also an ok reply with an
                        // empty value.
                        if (reply.status == PluginReply::Status::Failed) {
                            AwesomeHelper::error(self, QStringLiteral("Gagal melakukan backup.\n") + reply.error);
                            return;
                        }
                        if (!reply.ok() || reply.value().isEmpty()) {
                            AwesomeHelper::warning(self, QStringLiteral("Backup dibatalkan."));
                            return;
                        }
                        self->startBackup(reply.value());
                    });
                });
        } catch (const std::exception &e) {
            AwesomeHelper::error(this, QStringLiteral("Gagal melakukan backup.\n") + errorText(e));
        }
    });
}

// Asks for the backup file and hands its path to restoreFile. The database is not touched until
// the user has confirmed in askRestore.
void BackupRestorePage::restoreDatabase()
{
    // True from the moment the live database is closed until a failed swap has reopened it. After
    // a successful swap it stays true until the program restarts, so no second restore can begin
    // in between.
    if (m_restoring)
        return;
    if (!BackupRestore::mayRestore()) {
        AwesomeHelper::error(this, BackupRestore::kRestoreRefusal);
        return;
    }
    settings_ui::whenLocalFileConfirmed(this, QStringLiteral("Restore"), kRestoreServerNotice, [this] {
        auto *selector = PlatformPlugins::get<FileSelectorPlugin>();
        if (!selector) {
            AwesomeHelper::error(
                this, QStringLiteral("Gagal melakukan restore.\nDialog pemilihan file tidak tersedia."));
            return;
        }
        // Same protection as in backupDatabase: the dialog may outlive the page, and its reply is
        // then ignored.
        QPointer<BackupRestorePage> self(this);
        selector->chooseFiles(
            { QStringLiteral("Pilih File Backup"), { QStringLiteral("db") }, false, BackupRestore::suggestedFolder() },
            [self](const PluginReply &reply) {
                if (!self)
                    return;
                ScreenGuard::run(self, [&] {
                    if (reply.status == PluginReply::Status::Failed) {
                        AwesomeHelper::error(self, QStringLiteral("Gagal melakukan restore.\n") + reply.error);
                        return;
                    }
                    if (!reply.ok() || reply.value().isEmpty()) {
                        AwesomeHelper::warning(self, QStringLiteral("Restore dibatalkan."));
                        return;
                    }
                    self->restoreFile(reply.value());
                });
            });
    });
}

// Puts the final message together from what the restore reports. Sentences with nothing to tell
// are left out, so a plain outcome gives just the first line, a remark about the shop settings
// where one applies, and the restart notice.
QString BackupRestorePage::successText(const BackupRestore::Outcome &outcome, bool preferencesWanted)
{
    QString text = QStringLiteral("Restore berhasil.\n");
    if (!outcome.keptPath.isEmpty())
        text += QStringLiteral("Database lama disimpan sebagai ") + QDir::toNativeSeparators(outcome.keptPath)
            + QStringLiteral(".\n");
    if (!outcome.removed.isEmpty())
        text += QStringLiteral("Dihapus dari file karena bukan bagian database program: ")
            + outcome.removed.join(QStringLiteral(", ")) + QStringLiteral(".\n");
    // The order of the cases matters. Restored settings come first, with the rejected values
    // listed if there are any; then a reported problem; then the case where the user did not want
    // them. With settings wanted, not restored and no problem given, the message says nothing
    // about them.
    if (outcome.preferencesRestored) {
        text += QStringLiteral("Profil dan pengaturan toko ikut dipulihkan.\n");
        if (!outcome.preferencesLeft.isEmpty())
            text += QStringLiteral("Tidak dipulihkan karena nilainya tidak sah (tetap seperti sebelumnya): ")
                + outcome.preferencesLeft.join(QStringLiteral(", ")) + QStringLiteral(".\n");
    } else if (!outcome.preferencesProblem.isEmpty())
        text += QStringLiteral("Profil dan pengaturan toko tidak dapat dipulihkan: ") + outcome.preferencesProblem
            + QStringLiteral("\n");
    else if (!preferencesWanted)
        text += QStringLiteral("Profil dan pengaturan toko komputer ini tidak diubah.\n");
    return text + QStringLiteral("Aplikasi akan restart.");
}

// Prepares the snapshot work for the target path and runs it under the progress dialog. The
// preparation can throw, and since the buttons are locked after it, a failure there needs no
// unlocking.
void BackupRestorePage::startBackup(const QString &target)
{
    BackupRestore::Work work;
    try {
        work = BackupRestore::snapshotWork(DBHelper::database(), target);
    } catch (const std::exception &e) {
        AwesomeHelper::error(this, QStringLiteral("Gagal melakukan backup.\n") + errorText(e));
        return;
    }
    setWorking(true);
    ExportProgressDialog::run(
        this, QStringLiteral("Membuat Backup"), std::move(work),
        [](QWidget *screen, const QString &error, bool cancelled) {
            // The callback gets the page as a plain QWidget. The cast holds because run was
            // started with this page as its screen, so a callback of this kind must not be used
            // with another widget.
            auto *page = static_cast<BackupRestorePage *>(screen);
            ScreenGuard::run(page, [&] {
                // Comes before the three outcomes are told apart, so the buttons return after a
                // success, an error and a cancel alike. Cancelled is tested before the error text
                // and wins if both are set.
                page->setWorking(false);
                if (cancelled)
                    AwesomeHelper::warning(page, QStringLiteral("Backup dibatalkan."));
                else if (!error.isEmpty())
                    AwesomeHelper::error(page, QStringLiteral("Gagal melakukan backup.\n") + error);
                else
                    AwesomeHelper::success(page,
                        settings_ui::serverEngineChosen()
                            ? QStringLiteral("Backup database lokal komputer ini berhasil disimpan. Data toko di "
                                             "server MySQL tidak ada di dalamnya: cadangkan server di komputer "
                                             "server.")
                            : QStringLiteral("Backup berhasil disimpan."));
            });
        },
        ExportProgressDialog::Shown::Share);
}

// A button is enabled only if no work runs and no restore is being put in place. With m_restoring
// true, setWorking(false) gives !false && !true, which is false, so the buttons stay locked. To
// free them, m_restoring has to be cleared first.
void BackupRestorePage::setWorking(bool working)
{
    m_backup->setEnabled(!working && !m_restoring);
    m_restore->setEnabled(!working && !m_restoring);
}

// Inspects the chosen file and goes on to askRestore if it passes. The list of foreign items is
// shared by the worker, which fills it, and the finish callback, which reads it; the shared
// pointer keeps it alive for both, even after this method has returned.
void BackupRestorePage::restoreFile(const QString &path)
{
    // A big file takes seconds to check: off the window's thread.
    auto foreign = std::make_shared<QStringList>();
    setWorking(true);
    ExportProgressDialog::run(
        this, QStringLiteral("Memeriksa File Backup"),
        [path, foreign](ExportProgress &) { *foreign = BackupRestore::inspectRestoreFile(path); },
        [path, foreign](QWidget *screen, const QString &error, bool cancelled) {
            auto *page = static_cast<BackupRestorePage *>(screen);
            ScreenGuard::run(page, [&] {
                // The inspection is over and the next step waits for the user, so the buttons are
                // released here. answerRestore locks them again if the answer is yes.
                page->setWorking(false);
                if (cancelled)
                    AwesomeHelper::warning(page, QStringLiteral("Restore dibatalkan."));
                else if (!error.isEmpty())
                    AwesomeHelper::error(page, QStringLiteral("Gagal melakukan restore.\n") + error);
                else
                    page->askRestore(path, *foreign);
            });
        });
}

// Asks for the final confirmation, naming the file and the foreign items that will be removed from
// it. The wording depends on the engine, as a restore on the server engine leaves the shop's data
// alone.
void BackupRestorePage::askRestore(const QString &path, const QStringList &foreign)
{
    const bool server = settings_ui::serverEngineChosen();
    // Both arms are wrapped in QString to give the conditional one common type. With
    // QStringBuilder switched on, the two concatenations would have different types and would not
    // compile.
    QString text = server
        ? QString(QStringLiteral("Database lokal SQLite komputer ini akan diganti dengan isi file:\n")
            + QFileInfo(path).fileName()
            + QStringLiteral("\n\nData toko di server MySQL tidak berubah. Profil dan pengaturan toko komputer ini "
                             "tetap, kecuali Anda memilih ikut memulihkannya di bawah."))
        : QString(QStringLiteral("Seluruh data saat ini akan diganti dengan isi file:\n") + QFileInfo(path).fileName());
    if (!foreign.isEmpty())
        text += QStringLiteral("\n\nFile ini berisi hal yang bukan bagian database program dan akan dihapus "
                               "sebelum dipakai: ")
            + foreign.join(QStringLiteral(", ")) + u'.';
    text += QStringLiteral("\n\nDatabase lama disimpan sebagai salinan di folder yang sama. Aplikasi akan restart "
                           "setelah restore.");
    const QString no = QStringLiteral("Batal");
    const QString yes = QStringLiteral("Ya, Restore");
    // On the SQLite engine there is no tick box and the settings always come along, hence the
    // fixed true. On the server engine the box decides. The bool yes of the callbacks hides the
    // QString yes, which is the button's text.
    if (!server) {
        QuestionDialog::ask(this, QStringLiteral("restoreConfirm"), QStringLiteral("Pulihkan Database?"), text, no, yes,
            [this, path](bool yes) { answerRestore(path, yes, true); });
        return;
    }
    // On the server engine this computer keeps its shop settings unless she
    // asks for the backup's.
    QuestionDialog::ask(this, QStringLiteral("restoreConfirm"), QStringLiteral("Pulihkan Database?"), text, no, yes,
        QStringLiteral("restoreWithPreferences"),
        QStringLiteral("Pulihkan juga profil dan pengaturan toko dari backup"),
        [this, path](bool yes, bool ticked) { answerRestore(path, yes, ticked); });
}

// Starts the staging of the restore after a yes. The Restore object is made before the buttons are
// locked, because its constructor can throw and the page then simply stays usable.
void BackupRestorePage::answerRestore(const QString &path, bool yes, bool withPreferences)
{
    if (!yes) {
        AwesomeHelper::warning(this, QStringLiteral("Restore dibatalkan."));
        return;
    }
    // Shared, since the same object is needed by the staging work, by its finish callback and then
    // by putRestoreInPlace, each running after this method has returned.
    std::shared_ptr<BackupRestore::Restore> restore;
    try {
        restore = std::make_shared<BackupRestore::Restore>(path, withPreferences);
    } catch (const std::exception &e) {
        AwesomeHelper::error(this, QStringLiteral("Gagal melakukan restore.\n") + errorText(e));
        return;
    }
    setWorking(true);
    ExportProgressDialog::run(
        this, QStringLiteral("Memulihkan Database"), [restore](ExportProgress &p) { restore->stage(p); },
        [restore, withPreferences](QWidget *screen, const QString &error, bool cancelled) {
            auto *page = static_cast<BackupRestorePage *>(screen);
            ScreenGuard::run(page, [&] {
                // Until here the live database is still open and in use, so a cancel or an error
                // needs no more than unlocking the buttons and a message.
                if (cancelled || !error.isEmpty()) {
                    page->setWorking(false);
                    if (cancelled)
                        AwesomeHelper::warning(page, QStringLiteral("Restore dibatalkan."));
                    else
                        AwesomeHelper::error(page, QStringLiteral("Gagal melakukan restore.\n") + error);
                    return;
                }
                // The buttons stay locked on the way into the next step, so no other backup or
                // restore can start between staging and swapping.
                page->putRestoreInPlace(restore, withPreferences);
            });
        },
        ExportProgressDialog::Shown::Share);
}

// Closes the live database, swaps in the staged one and restarts the program. Closing comes first,
// so that the file isn't replaced while this program has it open.
void BackupRestorePage::putRestoreInPlace(std::shared_ptr<BackupRestore::Restore> restore, bool withPreferences)
{
    try {
        restore->closeLive();
    } catch (const std::exception &e) {
        // m_restoring is not set yet at this point, so setWorking(false) really enables the
        // buttons again.
        setWorking(false);
        AwesomeHelper::error(this, QStringLiteral("Gagal melakukan restore.\n") + errorText(e));
        return;
    }
    // Nothing may touch the database until the program starts again.
    m_restoring = true;
    setWorking(true);
    ExportProgressDialog::run(
        this, QStringLiteral("Memulihkan Database"), [restore](ExportProgress &p) { restore->putInPlace(p); },
        [restore, withPreferences](QWidget *screen, const QString &error, bool) {
            auto *page = static_cast<BackupRestorePage *>(screen);
            ScreenGuard::run(page, [&] {
                if (!error.isEmpty()) {
                    // The live file was not replaced: the shop goes on with it.
                    restore->reopenLive();
                    // Cleared before setWorking, which would otherwise keep both buttons locked.
                    // reopenLive runs ahead of both, so the database is available again by the
                    // time the user can click.
                    page->m_restoring = false;
                    page->setWorking(false);
                    AwesomeHelper::error(page, QStringLiteral("Gagal melakukan restore.\n") + error);
                    return;
                }
                // finish is called only after a swap without error, and its outcome is the source
                // of the message. m_restoring is left true here on purpose of the rule above: the
                // database rests until the restart.
                const QString message = successText(restore->finish(), withPreferences);
                AwesomeHelper::success(page, message);
                // The toast is read to its end before the program goes.
                const int delay = std::max<int>(kRestartDelayMs, AwesomeToast::readingTimeMs(message));
                // The longer of the two times wins: a reading time of 3500 ms gives 3500, one of
                // 1200 ms gives the minimum of 2000. The timer hangs on qApp and not on the page,
                // so the restart also happens if the page is gone by then.
                QTimer::singleShot(delay, Qt::PreciseTimer, qApp, [] { BackupRestore::restartProgram(); });
            });
        },
        ExportProgressDialog::Shown::Share, false);
}
