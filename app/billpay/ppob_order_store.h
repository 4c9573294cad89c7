#pragma once

#include "database/database_source.h"

#include <QString>
#include <optional>

namespace billpay {

// The local record of one digital line's order (table ppob_order). Each
// write commits on its own: the row must outlive a sale store that fails.
struct PpobOrderRow {
    QString lineKey;
    qint64 voId = 0;
    QString nomorTujuan;
    double harga = 0;
    qint64 trId = 0; // 0 while the service has given none
    QString status; // baru, terkirim, pending, sukses, gagal
    QString snToken;
    QString pesan;
};

class PpobOrderStore {
public:
    explicit PpobOrderStore(DatabaseSource source);

    std::optional<PpobOrderRow> find(const QString &lineKey);
    // Inserts the row or replaces the one of the same line.
    void save(const PpobOrderRow &row);

private:
    DatabaseSource m_source;
};

} // namespace billpay
