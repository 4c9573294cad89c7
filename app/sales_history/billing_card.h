#pragma once

#include "database/database.h"

#include <QDateTime>
#include <QImage>
#include <QString>

// The receivable billing card: the shop's letterhead, the customer's open
// invoices (oldest first) and the total still owed, drawn as an image, with
// the reminder message sent beside it.
class BillingCard {
public:
    static constexpr int kWidth = 380; // logical pixels
    static constexpr qreal kScale = 2.5; // the saved and shared image: 950 px wide
    static constexpr int kMaxRows = 15;

    struct Data {
        QString storeName;
        QString storeAddress;
        QString storePhone;
        QString logoPath;
        QString customerName;
        QString noHp;
        QString printDate;
        Rows invoices;
        qint64 totalOwed = 0;
    };

    // The values fixed when the card opens: the store profile's preferences,
    // the customer ("Pelanggan" when empty) and the print date of `now`.
    static Data gather(const QString &namaPelanggan, const QString &noHp, const Rows &invoices, const QDateTime &now);
    static QString message(const Data &data);
    static QImage render(const Data &data, qreal scale = kScale);

    static QString shareFileName(const QString &customerName, qint64 epochMs);
    static QString saveFileName(const QString &customerName, const QDate &today);
};
