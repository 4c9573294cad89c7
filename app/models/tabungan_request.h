#pragma once

#include <QString>
#include <optional>

// The named arguments of the three savings movements. Amounts are rupiah;
// an amount not above 0 moves nothing.

struct SetorTabunganRequest {
    qint64 idKonsumen = 0;
    double nominal = 0;
    QString jenis = QStringLiteral("SETOR"); // "SETOR" or "KEMBALIAN"
    QString jenisKas;
    QString catatan;
    std::optional<qint64> createdBy;
    std::optional<qint64> idPenjualan;
    std::optional<qint64> sessionId;
    QString writeKey; // the dialog's key (WriteKey): a second press stores nothing twice
};

struct TarikTabunganRequest {
    qint64 idKonsumen = 0;
    double nominal = 0;
    QString jenisKas;
    QString catatan;
    std::optional<qint64> createdBy;
    QString writeKey; // the dialog's key (WriteKey): a second press stores nothing twice
};

struct PakaiTabunganRequest {
    qint64 idKonsumen = 0;
    qint64 idPenjualan = 0;
    double nominal = 0;
    std::optional<qint64> sessionId;
    QString catatan;
    std::optional<qint64> createdBy;
};
