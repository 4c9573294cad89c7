#pragma once

#include "database/database_source.h"
#include "lan/sync_client_service.h"

#include <QWidget>
#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// A client's sync page: the master's address and session PIN, typed or
// pasted as the pairing text, then the morning pull and the evening push.
class MultiZorvoSyncClientPage : public QWidget {
    Q_OBJECT
public:
    // The database and the master's port are those of the shop unless a test
    // hands in its own.
    explicit MultiZorvoSyncClientPage(
        QWidget *parent = nullptr, DatabaseSource db = localDatabaseSource(), quint16 port = 8080);

    // Address, or "address|PIN" which fills both fields.
    void applyScannedOrTypedAddress(const QString &text);

private:
    struct Master {
        QString address;
        QString pin;
    };
    std::optional<Master> readMaster();
    void tarikData();
    // Asks the master for its data and stores it off the window's thread.
    void pull(const Master &m);
    // Reads, sends and marks the unsent sales off the window's thread.
    void setorTransaksi();
    void showPushResult(int sent, const SyncClientService::PushSummary &summary);
    // The overlay with its text, and both buttons off while a pull or a push runs.
    void setBusy(bool busy, const QString &text = {});
    void toggleScanner();
    // The sales and payments still waiting to be pushed, under the push button.
    void showUnsentCount();
    static QString pushText(int sent, const SyncClientService::PushSummary &summary);
    void updateScannerButton();

    DatabaseSource m_db;
    quint16 m_port;
    bool m_busy = false;
    bool m_shared = false; // the device shares the master's database: nothing to pull or push
    QPushButton *m_pullButton = nullptr;
    QPushButton *m_pushButton = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_pin = nullptr;
    QToolButton *m_scanButton = nullptr;
    QFrame *m_scanner = nullptr;
    QLabel *m_unsent = nullptr;
    QLabel *m_keyProblem = nullptr; // the device key could not be kept: why, and what to do
};
