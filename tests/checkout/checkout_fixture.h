#pragma once

#include "checkout/penjualan_controller.h"
#include "checkout/receipt_printer.h"
#include "engines.h"
#include "repositories/base/sql_auth_repository.h"
#include "repositories/base/sql_transaksi_repository.h"

#include <QList>
#include <QPair>
#include <memory>

class BaseKonsumenRepository;
class BaseKasSesiRepository;
class BaseSalesmanRepository;
class BasePengaturanTokoRepository;

namespace till {

// Keeps every receipt it was asked to print; each one reached the printer.
class RecordingPrinter : public ReceiptPrinter {
public:
    void cetakStruk(const StrukPenjualan &struk, Done done) override
    {
        jobs.append(struk);
        done({});
    }
    bool connectToSavedPrinter() override
    {
        ++connects;
        return connectAnswer;
    }
    QList<StrukPenjualan> jobs;
    int connects = 0;
    bool connectAnswer = true;
};

// A till on a fresh database of one engine: the four repositories over the
// handle, the invoice numbers counted there, the owner signed in, cash types
// "Kas" (default) and "QRIS", and a controller started on it.
struct Till {
    explicit Till(zt::EngineHandle database, const QString &engine, const QString &role = QStringLiteral("owner"));
    ~Till();

    // Product rows as the product editor stores them.
    qint64 addProduct(
        const QString &nama, double stock, double harga = 10000, bool useStock = true, const QVariantMap &extra = {});
    qint64 addCustomer(const QString &nama, const QString &noHp, double saldo = 0, int level = 1);
    double stockOf(qint64 idProduk) const;
    qint64 count(const QString &table, const QString &where = {}, const QVariantList &args = {}) const;
    Row product(qint64 id) const;
    // Started (or restarted) from the current preferences.
    void start();
    // Every row of the tables a sale touches, hashed.
    QByteArray digest() const;
    QStringList noticeTexts() const;
    // A second till on the same database (as a second PC or a second page
    // would be): its own controller over the same repositories, started.
    struct Other {
        std::unique_ptr<PenjualanController> c;
        QStringList notices;
        QList<QPair<QString, QString>> dialogs;
    };
    std::unique_ptr<Other> anotherTill();
    // What the application hands a till: this PC's tax and service charge
    // brought to the shop's (on a shop server, the server's).
    PenjualanController::ShopSettingsRefresh shopSettings() const;

    QString engine;
    zt::EngineHandle db;
    std::shared_ptr<SqlTransaksiRepository> transaksi;
    std::shared_ptr<BaseKonsumenRepository> konsumen;
    std::shared_ptr<SqlAuthRepository> auth;
    std::shared_ptr<BaseKasSesiRepository> kasSesi;
    std::shared_ptr<BaseSalesmanRepository> salesman;
    std::shared_ptr<BasePengaturanTokoRepository> pengaturan;
    RecordingPrinter printer;
    std::unique_ptr<PenjualanController> c;
    QList<QPair<PenjualanController::Notice, QString>> notices;
    int shiftRefusals = 0;
    QList<QPair<QString, QString>> dialogs;
    Rows popups, ppobDialogs;
};

void setPref(const QString &key, const QVariant &value);

// One part of a split payment as the payment window hands it over.
Row splitPart(const char *kas, double nominal);

} // namespace till
