#pragma once

#include "settings/backup_restore.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

// "Backup & Restore": saves a consistent copy of the local database file
// where the user chooses, and puts a checked copy back (the program then
// starts again). Both always act on the local file `zorvo.db`.
class BackupRestorePage : public QWidget {
    Q_OBJECT

public:
    explicit BackupRestorePage(QWidget *parent = nullptr);

    static constexpr int kRestartDelayMs = 2000;

signals:
    void backRequested();

private:
    void loadLinkedEmail();
    void backupDatabase();
    void restoreDatabase();
    void startBackup(const QString &target);
    void setWorking(bool working);
    void restoreFile(const QString &path);
    void askRestore(const QString &path, const QStringList &foreign);
    void answerRestore(const QString &path, bool yes, bool withPreferences);
    void putRestoreInPlace(std::shared_ptr<BackupRestore::Restore> restore, bool withPreferences);
    static QString successText(const BackupRestore::Outcome &outcome, bool preferencesWanted);

    QPushButton *m_backup = nullptr;
    QPushButton *m_restore = nullptr;
    QPushButton *m_link = nullptr;
    QLabel *m_email = nullptr;
    bool m_restoring = false;
};
