#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// One debit or credit line of a journal voucher (a row of `jurnal_detail`).
struct JurnalDetailModel {
    std::optional<qint64> id;
    qint64 idJurnal = 0;
    qint64 idCoa = 0;
    QString kodeAkun;
    QString namaAkun;
    double debit = 0.0;
    double kredit = 0.0;
    std::optional<QString> catatan;

    static JurnalDetailModel fromMap(const QVariantMap &map);
    QVariantMap toMap() const; // `id` only when set
};
