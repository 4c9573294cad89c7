#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// One account of the chart of accounts (a row of `coa`).
struct CoaModel {
    std::optional<qint64> id;
    QString kodeAkun;
    QString namaAkun;
    QString tipe = QStringLiteral("ASET");
    QString saldoNormal = QStringLiteral("DEBIT");
    qint64 isSystem = 0;
    std::optional<QString> createdAt;

    static CoaModel fromMap(const QVariantMap &map);
    // `id` and `created_at` only when set, so an insert lets the database pick the id.
    QVariantMap toMap() const;
};
