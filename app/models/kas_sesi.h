#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// The figures of one cash type in one cash shift (a kas_sesi_pembayaran row).
struct KasSesiPembayaran {
    std::optional<qint64> id;
    std::optional<qint64> idKasSesi;
    QString jenisKas;
    double saldoAwal = 0;
    double saldoAkhirSistem = 0;
    double saldoAkhirAktual = 0;
    double selisih = 0;

    // Throws DbError when a value has the wrong type.
    static KasSesiPembayaran fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
};

// One cashier's shift at the cash drawer (a kas_sesi row).
struct KasSesi {
    std::optional<qint64> id;
    qint64 userId = 0;
    QString waktuBuka;
    std::optional<QString> waktuTutup;
    QString status = QStringLiteral("OPEN");
    std::optional<QString> keterangan;
    QString createdAt;
    // The device that opened it (its code); none on shifts of older versions.
    std::optional<QString> kup;
    // Filled by the repository; not a column.
    std::optional<QList<KasSesiPembayaran>> pembayaran;

    // Throws DbError when a value has the wrong type.
    static KasSesi fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
};
