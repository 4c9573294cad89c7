#pragma once

#include "jurnal_detail_model.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// One journal voucher (a row of `jurnal`) with its lines.
struct JurnalModel {
    std::optional<qint64> id;
    QString noJurnal;
    QString tanggal; // "yyyy-MM-dd"
    QString tipeReferensi = QStringLiteral("MANUAL");
    qint64 idReferensi = 0;
    std::optional<QString> keterangan;
    double totalDebit = 0.0;
    double totalKredit = 0.0;
    QString createdAt;
    QList<JurnalDetailModel> details; // not a column

    static JurnalModel fromMap(const QVariantMap &map, const QList<JurnalDetailModel> &details = {});
    // The voucher's columns only, never its lines; `id` only when set.
    QVariantMap toMap() const;
};
