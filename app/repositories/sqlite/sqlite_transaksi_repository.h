#pragma once

#include "repositories/base/sql_transaksi_repository.h"

#include <functional>

// The sales repository on the local file. Sales stored here carry the code of
// the device that made them and start as not yet sent to a LAN master.
class SqliteTransaksiRepository : public SqlTransaksiRepository {
public:
    using KupSource = std::function<QString()>;

    // Without a code source the device code is the one handed to the store
    // (ThisDevice).
    explicit SqliteTransaksiRepository(DatabaseSource source = localDatabaseSource(), KupSource kup = {});

    // This device's code as handed to the store.
    static QString deviceKup();

protected:
    void prepareHeader(Row &header) override;

private:
    KupSource m_kup;
};
