/*
 * store overwrites keys that exist and storeMissing leaves them alone, returning how many it
 * added. Both write all their keys in one transaction, under one updated_at.
 */
#pragma once

#include "database/database_source.h"
#include "repositories/base/base_pengaturan_toko_repository.h"

// The shop's settings over the database handle, shared by both engines.
class SqlPengaturanTokoRepository : public BasePengaturanTokoRepository {
public:
    explicit SqlPengaturanTokoRepository(DatabaseSource source);

    QMap<QString, QString> values(const QStringList &keys) override;
    void store(const QMap<QString, QString> &values) override;
    int storeMissing(const QMap<QString, QString> &values) override;

private:
    int put(const QMap<QString, QString> &values, Database::Conflict conflict);

    DatabaseSource m_source;
};
