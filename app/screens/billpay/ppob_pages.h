#pragma once

#include <QVariantMap>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QToolButton;
class QVBoxLayout;
class CircularProgress;
class ElidedLabel;

namespace billpay {
class PpobApiService;
class PpobVoucherModel;
} // namespace billpay

// The price list of the service's digital products (dashboard and product
// master). Asks only when a token is saved; any failure ends in the empty text.
class PpobKatalogTab : public QWidget {
    Q_OBJECT

public:
    explicit PpobKatalogTab(QWidget *parent = nullptr, billpay::PpobApiService *api = nullptr);

private:
    void load();

    billpay::PpobApiService *m_api;
    billpay::PpobVoucherModel *m_model;
    QStackedWidget *m_stack;
};

// The bill-payment agent screen: sign-in (with the one-time code), sign-up,
// and for a signed-in shop the dashboard with balance and latest orders.
class PpobMenuPage : public QWidget {
    Q_OBJECT

public:
    explicit PpobMenuPage(QWidget *parent = nullptr, billpay::PpobApiService *api = nullptr);

    // Run after sign-out, once for every owner still alive: each sales
    // screen empties its digital catalogue and lines.
    static void addSignOutHook(QObject *owner, std::function<void()> hook);
    static void runSignOutHooks();

private:
    void checkLoginStatus();
    void setBusy(bool busy);
    void showSignedIn(bool signedIn);
    void handleLogin();
    void showOtpDialog(const QString &username);
    void handleRegister();
    void handleLogout();
    void refreshProfile();
    void loadRecentTransactions();
    void drawDashboard();
    QWidget *buildAuthTabs();
    QWidget *buildDashboard();
    QWidget *termsText(QWidget *parent);
    void acceptSignIn(const QVariantMap &data);

    billpay::PpobApiService *m_api;
    QStackedWidget *m_body;
    QWidget *m_spinnerPage;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_dashboard = nullptr;
    QToolButton *m_historyAction = nullptr;
    QToolButton *m_logoutAction = nullptr;
    QLineEdit *m_loginUser = nullptr;
    QLineEdit *m_loginPass = nullptr;
    QLineEdit *m_regName = nullptr;
    QLineEdit *m_regUser = nullptr;
    QLineEdit *m_regEmail = nullptr;
    QLineEdit *m_regPhone = nullptr;
    QLineEdit *m_regPass = nullptr;
    QLineEdit *m_regAddress = nullptr;
    ElidedLabel *m_greeting = nullptr;
    QLabel *m_balance = nullptr;
    QToolButton *m_eye = nullptr;
    QVBoxLayout *m_recentList = nullptr;
    QVariantMap m_userData;
    QVariantList m_recent;
    bool m_loadingRecent = false;
    bool m_balanceHidden = false;
    quint64 m_recentSeries = 0;
};
