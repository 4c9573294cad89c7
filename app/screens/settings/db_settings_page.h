#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

// "Pengaturan Database Desktop": chooses the local SQLite file or a MySQL /
// MariaDB server, tests a server connection and applies the choice. Without
// a signed-in administrator it opens only while the chosen engine cannot be
// opened (the start-up failure screens lead here) or before the first user
// exists; otherwise it asks for an administrator's PIN first.
class DbSettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit DbSettingsPage(QWidget *parent = nullptr);

    QString selectedEngine() const { return m_selected; }

    // Told when the program goes back from the server to the local file.
    static inline const QString kServerDataStays = QStringLiteral(
        "Data toko di server MySQL (produk, transaksi, pengguna) tetap tersimpan di server dan tidak dipindahkan "
        "ke file lokal komputer ini; pilih kembali MySQL untuk memakainya.");
    bool isUnlocked() const { return m_unlocked; }

signals:
    void backRequested();

private:
    QWidget *buildGate();
    QWidget *buildSettings();
    static bool mayOpenWithoutPin();
    void unlockWithPin();
    void loadSettings();
    void selectEngine(const QString &engine);
    void applySqliteEngine();
    void testMysqlConnection();
    void saveMysqlSettings();
    bool validateForm();
    void setBusy(bool busy);
    void setStatus(const QString &message, bool success);
    // Queued: a change of engine rebuilds the screen tree, this page with it.
    void switchEngineLater(const QString &engine);

    QString m_selected = QStringLiteral("sqlite");
    bool m_unlocked = false;
    bool m_busy = false;
    QStackedLayout *m_stack = nullptr;
    QLineEdit *m_pin = nullptr;
    QLabel *m_pinError = nullptr;
    QPushButton *m_tileSqlite = nullptr;
    QPushButton *m_tileMysql = nullptr;
    QWidget *m_sqlitePanel = nullptr;
    QWidget *m_mysqlPanel = nullptr;
    QLabel *m_path = nullptr;
    QPushButton *m_applySqlite = nullptr;
    QPushButton *m_test = nullptr;
    QPushButton *m_saveMysql = nullptr;
    QLineEdit *m_host = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_database = nullptr;
    QLabel *m_errors[5] = {};
    QLabel *m_status = nullptr;
};
