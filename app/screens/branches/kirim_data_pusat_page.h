#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// "Kirim Data ke Pusat": the branch device pairs with its head office (QR or
// typed code), sends its database on demand and can break the pairing.
class KirimDataPusatPage : public QWidget {
    Q_OBJECT

public:
    explicit KirimDataPusatPage(QWidget *parent = nullptr);

    bool isPaired() const { return m_paired; }
    bool isPushing() const { return m_pushing; }
    bool isLoading() const { return m_loading; }

    void loadStatus();
    void pairWithCode(const QString &text);
    void scanQrAndPair();
    void pushNow();
    // Opens the question; returns the dialog.
    QWidget *confirmUnpair();

private:
    void setLoading(bool on);
    void setPushing(bool on);
    void showStatus();

    bool m_loading = true;
    bool m_pushing = false;
    bool m_paired = false;
    QString m_branchName;
    QString m_hqName;
    QString m_lastPush;
    bool m_autoPush = false;

    QStackedWidget *m_stack = nullptr;
    QLineEdit *m_code = nullptr;
    QLabel *m_branchLabel = nullptr;
    QLabel *m_hqLabel = nullptr;
    QLabel *m_lastPushLabel = nullptr;
    QPushButton *m_push = nullptr;
    QPushButton *m_unpair = nullptr;
    QCheckBox *m_autoSwitch = nullptr;
};
