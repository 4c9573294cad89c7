#pragma once

#include "repositories/base/base_pengaturan_toko_repository.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The settings that change what a cart costs: on a shop server every PC
// prices a cart alike only when all read one value, so the server keeps
// them. The preference keys are these; the settings pages name them.
class ShopWideSettings {
public:
    static inline const QString kPajak = QStringLiteral("toko_pajak");
    static inline const QString kServiceChargeActive = QStringLiteral("toko_service_charge_active");
    static inline const QString kServiceChargeMode = QStringLiteral("toko_service_charge_mode");
    static inline const QString kServiceChargeValue = QStringLiteral("toko_service_charge_value");

    static QStringList keys();

    // The values this PC is to hold, given the ones it holds now (the keys it
    // has): exactly the server's, a key the server lacks being at its default
    // on every PC alike. A server that holds none of the keys first takes
    // this PC's, once: a key another PC stored meanwhile keeps its value.
    // Where the repository is not the shop's word (the local file), nullopt:
    // the PC's own stay. Throws DbError.
    static std::optional<QMap<QString, QString>> settle(
        BasePengaturanTokoRepository &repo, const QMap<QString, QString> &thisPc);

    // Stores the given keys for the shop before a page writes them on this
    // PC; nothing on the local file. Keys outside keys() are left out.
    // Throws DbError, so the page says the save failed.
    static void store(BasePengaturanTokoRepository &repo, const QMap<QString, QString> &values);
};
