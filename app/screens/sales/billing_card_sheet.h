#pragma once

#include "sales_history/billing_card.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;

// The preview of the billing card, from which it is saved, shared with the
// reminder message, or the customer's chat opened with the message.
class BillingCardSheet : public QDialog {
    Q_OBJECT

public:
    explicit BillingCardSheet(BillingCard::Data data, QWidget *parent = nullptr);

    const BillingCard::Data &data() const { return m_data; }
    QString message() const { return m_message; }
    // The image saved and shared: the card as previewed, 2.5 times its size.
    const QImage &image() const { return m_image; }

    void share();
    void chat();
    void save();

private:
    void setBusy(bool busy);
    void saveKartuImage(const QByteArray &png, const QString &customerName);
    QByteArray capture() const;

    BillingCard::Data m_data;
    QString m_message;
    QImage m_image;
    QWidget *m_buttons = nullptr;
    QLabel *m_busy = nullptr;
};
