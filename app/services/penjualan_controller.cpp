#include "penjualan_controller.h"

#include <QDebug>

PenjualanController::PenjualanController(std::shared_ptr<BaseKasSesiRepository> kasSesiRepo,
    std::shared_ptr<BaseKonsumenRepository> konsumenRepo, std::shared_ptr<BaseSalesmanRepository> salesmanRepo,
    std::shared_ptr<BaseTransaksiRepository> transaksiRepo, QObject *parent)
    : QObject(parent)
    , m_kasSesiRepo(std::move(kasSesiRepo))
    , m_konsumenRepo(std::move(konsumenRepo))
    , m_salesmanRepo(std::move(salesmanRepo))
    , m_transaksiRepo(std::move(transaksiRepo))
{
    qDebug().noquote() << QStringLiteral("[PenjualanController] Konstruktor dipanggil (tanpa init)");
}

PenjualanController::~PenjualanController() = default;

// The phone number and the customer name are the two fields whose edits the
// checkout listens to: either change is a change of the checkout state.
void PenjualanController::setNoHp(const QString &text)
{
    if (text == m_noHp)
        return;
    m_noHp = text;
    emit changed();
}

void PenjualanController::setNamaPelanggan(const QString &text)
{
    if (text == m_namaPelanggan)
        return;
    m_namaPelanggan = text;
    emit changed();
}
