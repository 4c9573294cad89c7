#pragma once

#include "billpay/ppob_order_step.h"

#include <QDialog>
#include <QPointer>
#include <QVariantMap>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QWidget;
class CircularProgress;

namespace billpay {
class PpobApiService;
class PpobStatusPoller;
} // namespace billpay

// "Pembelian PPOB": the target, the electricity meter check where the product
// needs it, and the shop's selling price (remembered per product). There is
// no free-amount field: what the customer pays is the price of what is
// ordered. Accepting (or Enter) hands the new cart line to lineReady.
class PpobProductDialog : public QDialog {
    Q_OBJECT

public:
    PpobProductDialog(const QVariantMap &product, billpay::PpobApiService *api, QWidget *parent = nullptr);

    static QString priceKey(const QVariant &voId);
    // A price as the field shows it: whole numbers without decimals.
    static QString priceText(double price);

signals:
    void lineReady(const QVariantMap &line);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void lookUp();
    void confirm();
    void forgetLookup();
    void showLookup();

    QVariantMap m_product;
    QPointer<billpay::PpobApiService> m_api;
    bool m_pln = false;
    bool m_lookupRequired = false;
    bool m_lookingUp = false;
    QString m_name;
    QVariantMap m_details;
    QLineEdit *m_target = nullptr;
    QLineEdit *m_price = nullptr;
    QToolButton *m_search = nullptr;
    CircularProgress *m_spinner = nullptr;
    QLabel *m_lookupBox = nullptr;
};

// The waiting dialog of an accepted order: polls its status, then offers
// waiting again or saving as pending, or shows the serial.
class PpobWaitDialog : public QDialog {
    Q_OBJECT

public:
    PpobWaitDialog(billpay::PpobApiService *api, const QString &customer, const QString &product, qint64 trId,
        const QString &target, QWidget *parent = nullptr);

    billpay::PpobStatusPoller *poller() const { return m_poller; }
    QVariantMap outcome() const { return m_outcome; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    enum class State { Working, Queued, Success };
    void setState(State state);
    void finishWith(const QVariantMap &outcome);

    billpay::PpobStatusPoller *m_poller;
    QVariantMap m_outcome { { QStringLiteral("outcome"), QStringLiteral("pending") } };
    QString m_serial;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QWidget *m_snBox = nullptr;
    QLabel *m_sn = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_progressText = nullptr;
    QWidget *m_queuedBox = nullptr;
    QPushButton *m_ok = nullptr;
};

// The till's side of an order: the dialogs open over the save's screen.
class PpobTillDialogs : public billpay::PpobTillUi {
public:
    PpobTillDialogs(QWidget *screen, billpay::PpobApiService *api);

    bool screenShown() const override;
    void waitForResult(const QString &customerName, const QString &productName, qint64 trId, const QString &target,
        std::function<void(const QVariantMap &)> done) override;
    void showFailure(const QString &productName, const QString &target, const QString &customerName,
        const QString &reason, std::function<void()> closed) override;
    void toastError(const QString &text) override;

private:
    QPointer<QWidget> m_screen;
    QPointer<billpay::PpobApiService> m_api;
};
