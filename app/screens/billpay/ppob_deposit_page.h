#pragma once

#include <QVariantList>
#include <QWidget>

class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace billpay {
class PpobApiService;
}

// "Isi Saldo (Deposit)": an amount (typed or built with quick chips) and a
// tap on one of the service's payment methods, which asks for the deposit.
class PpobDepositPage : public QWidget {
    Q_OBJECT

public:
    static constexpr qint64 kMinimum = 100000;
    static constexpr qint64 kMaximum = 100000000;

    explicit PpobDepositPage(QWidget *parent = nullptr, billpay::PpobApiService *api = nullptr);

    // The field's amount: "." and "," removed, then a whole 64-bit number.
    static std::optional<qint64> readAmount(const QString &text);

signals:
    // The accepted deposit with the method's name and account added.
    void depositCreated(const QVariantMap &deposit);

private:
    void fetchMethods();
    void drawMethods();
    void addQuickAmount(qint64 amount);
    void handleDeposit(const QVariantMap &method);

    billpay::PpobApiService *m_api;
    QLineEdit *m_amount;
    QStackedWidget *m_methodsArea;
    QVBoxLayout *m_methodList;
    QWidget *m_overlay;
    QVariantList m_methods;
};
