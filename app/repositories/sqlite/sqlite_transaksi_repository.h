#pragma once

#include "repositories/base/sql_transaksi_repository.h"

#include <functional>

// The sales repository on the local file. Sales stored here carry the code of
// the device that made them and start as not yet sent to a LAN master.
class SqliteTransaksiRepository : public SqlTransaksiRepository {
public:
    using KupSource = std::function<QString()>;

    // Without a code source the device code comes from the preference
    // `device_kup`, made once when missing.
    explicit SqliteTransaksiRepository(DatabaseSource source = localDatabaseSource(), KupSource kup = {});

    // This device's code (DeviceSettingsService).
    static QString deviceKup();

protected:
    void prepareHeader(Row &header) override;

private:
    KupSource m_kup;
};
