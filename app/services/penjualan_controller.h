#pragma once

#include "database/database.h"

#include <QObject>
#include <QString>
#include <memory>

class BaseKasSesiRepository;
class BaseKonsumenRepository;
class BaseSalesmanRepository;
class BaseTransaksiRepository;

// The checkout state of one sales screen: cart, customer, payment choices.
// Made by the registry (one per registry) and by the desktop shell (one per
// visit of the sales destination); it reads nothing until its screen starts
// it, so constructing it touches no database.
class PenjualanController : public QObject {
    Q_OBJECT

public:
    PenjualanController(std::shared_ptr<BaseKasSesiRepository> kasSesiRepo,
        std::shared_ptr<BaseKonsumenRepository> konsumenRepo, std::shared_ptr<BaseSalesmanRepository> salesmanRepo,
        std::shared_ptr<BaseTransaksiRepository> transaksiRepo, QObject *parent = nullptr);
    ~PenjualanController() override;

    BaseKasSesiRepository &kasSesiRepository() const { return *m_kasSesiRepo; }
    BaseKonsumenRepository &konsumenRepository() const { return *m_konsumenRepo; }
    BaseSalesmanRepository &salesmanRepository() const { return *m_salesmanRepo; }
    BaseTransaksiRepository &transaksiRepository() const { return *m_transaksiRepo; }

    QString priceMode() const { return m_priceMode; }
    int priceLevel() const { return m_priceLevel; }
    QString searchMode() const { return m_searchMode; }
    QString jenisKas() const { return m_jenisKas; }
    QString serviceChargeMode() const { return m_serviceChargeMode; }
    QString jenisJaminan() const { return m_jenisJaminan; }
    const Rows &cart() const { return m_cart; }

    QString noHp() const { return m_noHp; }
    QString namaPelanggan() const { return m_namaPelanggan; }
    void setNoHp(const QString &text);
    void setNamaPelanggan(const QString &text);

signals:
    void changed();

private:
    std::shared_ptr<BaseKasSesiRepository> m_kasSesiRepo;
    std::shared_ptr<BaseKonsumenRepository> m_konsumenRepo;
    std::shared_ptr<BaseSalesmanRepository> m_salesmanRepo;
    std::shared_ptr<BaseTransaksiRepository> m_transaksiRepo;

    QString m_priceMode = QStringLiteral("pelanggan");
    int m_priceLevel = 1;
    QString m_searchMode = QStringLiteral("nama");
    QString m_jenisKas = QStringLiteral("Kas");
    QString m_serviceChargeMode = QStringLiteral("percent");
    QString m_jenisJaminan = QStringLiteral("KTP Asli");
    Rows m_cart;

    QString m_noHp;
    QString m_namaPelanggan;
    QString m_alamat;
    QString m_catatan;
};
