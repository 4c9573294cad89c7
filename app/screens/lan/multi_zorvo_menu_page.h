#pragma once

#include "settings/device_settings_service.h"

#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The multi-device settings: the device's role and code, and for a master
// the switch of the LAN server with its pairing QR code. Administrators and
// owners only.
class MultiZorvoMenuPage : public QWidget {
    Q_OBJECT
public:
    // `withDisclaimer`: the terms come first; declining leaves the page.
    explicit MultiZorvoMenuPage(QWidget *parent = nullptr, bool withDisclaimer = false);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildRefused();
    void build();
    void loadSettings();
    void saveSettings();
    void toggleServer();
    void refresh();

    bool m_allowed = false;
    bool m_withDisclaimer = false;
    bool m_shown = false;
    DeviceRole m_role = DeviceRole::master;
    std::optional<QString> m_localAddress;

    QRadioButton *m_master = nullptr;
    QRadioButton *m_client = nullptr;
    QLineEdit *m_kup = nullptr;
    QWidget *m_masterSection = nullptr;
    QWidget *m_clientSection = nullptr;
    QLabel *m_serverIcon = nullptr;
    QLabel *m_serverStatus = nullptr;
    QLabel *m_qr = nullptr;
    QWidget *m_pairingBox = nullptr;
    QLabel *m_ipLine = nullptr;
    QLabel *m_pinLine = nullptr;
    QWidget *m_renewalBox = nullptr;
    QPushButton *m_renewPin = nullptr;
    QLabel *m_sharedNotice = nullptr;
    QLabel *m_pushNote = nullptr;
    QPushButton *m_toggle = nullptr;
};
