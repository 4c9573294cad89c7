#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The shop's settings kept where the shop's data is (table pengaturan_toko),
// one text value per key.
class BasePengaturanTokoRepository {
public:
    virtual ~BasePengaturanTokoRepository() = default;

    // True where the table is the shop's word for every PC (a shop server);
    // on the local file the PC's preferences stay the settings' home.
    virtual bool keptForTheShop() const = 0;

    // The stored values of these keys; a key never stored is left out.
    virtual QMap<QString, QString> values(const QStringList &keys) = 0;
    // Stores every value, replacing what the key held, in one transaction.
    virtual void store(const QMap<QString, QString> &values) = 0;
    // Stores the values whose key holds none yet; a stored key keeps its
    // value (another PC got there first). Returns how many were stored.
    virtual int storeMissing(const QMap<QString, QString> &values) = 0;
};
