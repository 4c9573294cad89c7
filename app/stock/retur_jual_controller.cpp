#include "retur_jual_controller.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "repositories/base/base_retur_repository.h"
#include "services/permission_service.h"

#include <QDebug>

ReturJualController::ReturJualController(BaseReturRepository &repo)
    : m_repo(repo)
{
}

bool ReturJualController::mayCreate()
{
    return PermissionService::hasPermission(QStringLiteral("retur"), QStringLiteral("create_jual"));
}

void ReturJualController::loadKasList()
{
    try {
        m_kas = m_repo.getJenisKas();
        if (!m_kas.isEmpty())
            m_selectedKas = m_kas.constFirst().value(QStringLiteral("nama")).toString();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error load kas list: ") + errorText(e);
    }
}

QString ReturJualController::cariFaktur(const QString &text)
{
    const QString faktur = text.trimmed();
    if (faktur.isEmpty())
        return QStringLiteral("Masukkan nomor faktur");
    std::optional<Row> sale = m_repo.cariFakturPenjualan(faktur);
    // A held bill or a cancelled sale has nothing to refund.
    if (sale && sale->value(QStringLiteral("status")).toString() != QLatin1String("completed"))
        sale.reset();
    m_qty.clear();
    m_imeis.clear();
    m_order.clear();
    if (!sale) {
        m_penjualan.reset();
        m_detail.clear();
        return QStringLiteral("Faktur tidak ditemukan");
    }
    m_detail = m_repo.getDetailFakturPenjualan(rowval::intOr(sale->value(QStringLiteral("id"))));
    m_penjualan = sale;
    return {};
}

std::optional<Row> ReturJualController::firstLine(qint64 idProduk) const
{
    for (const Row &line : m_detail) {
        if (rowval::intOr(line.value(QStringLiteral("id_produk"))) == idProduk)
            return line;
    }
    return std::nullopt;
}

double ReturJualController::returnable(qint64 idProduk) const
{
    const std::optional<Row> line = firstLine(idProduk);
    if (!line)
        return 0;
    return rowval::textform::real(line->value(QStringLiteral("jumlah")))
        - rowval::textform::real(line->value(QStringLiteral("qty_retur")));
}

void ReturJualController::minus(qint64 idProduk)
{
    const double q = returQty(idProduk);
    if (q <= 0)
        return;
    QStringList &imeis = m_imeis[idProduk];
    if (!imeis.isEmpty())
        imeis.removeLast();
    m_qty.insert(idProduk, q - 1);
}

QStringList ReturJualController::plus(qint64 idProduk)
{
    const double q = returQty(idProduk);
    if (!m_penjualan || returnable(idProduk) <= q)
        return {};
    const QStringList offered = m_repo.getSoldImeis(rowval::intOr(m_penjualan->value(QStringLiteral("id"))), idProduk);
    if (!offered.isEmpty())
        return offered;
    if (!m_order.contains(idProduk))
        m_order << idProduk;
    m_qty.insert(idProduk, q + 1);
    return {};
}

void ReturJualController::setImeis(qint64 idProduk, const QStringList &chosen)
{
    if (!m_penjualan)
        return;
    const QStringList offered = m_repo.getSoldImeis(rowval::intOr(m_penjualan->value(QStringLiteral("id"))), idProduk);
    QStringList kept;
    for (const QString &s : chosen) {
        if (offered.contains(s) && !kept.contains(s))
            kept << s;
    }
    if (!m_order.contains(idProduk))
        m_order << idProduk;
    m_imeis.insert(idProduk, kept);
    m_qty.insert(idProduk, double(kept.size()));
}

Rows ReturJualController::items(double *total) const
{
    Rows out;
    double sum = 0;
    for (qint64 id : m_order) {
        const double qty = returQty(id);
        if (!(qty > 0))
            continue;
        const std::optional<Row> line = firstLine(id);
        if (!line)
            continue;
        const double jumlah = rowval::textform::real(line->value(QStringLiteral("jumlah")));
        const double harga = jumlah != 0 ? rowval::textform::real(line->value(QStringLiteral("subtotal"))) / jumlah : 0;
        const double subtotal = qty * harga;
        sum += subtotal;
        out << Row { { QStringLiteral("id_produk"), id },
            { QStringLiteral("nama_produk"), line->value(QStringLiteral("nama_produk")) },
            { QStringLiteral("qty"), qty }, { QStringLiteral("harga_satuan"), harga },
            { QStringLiteral("subtotal"), subtotal }, { QStringLiteral("alasan"), QStringLiteral("Rusak/Kembali") },
            { QStringLiteral("imei_list"), QVariant(m_imeis.value(id)) } };
    }
    if (total)
        *total = sum;
    return out;
}

QString ReturJualController::noRetur(const QString &prefix, const QDateTime &at)
{
    return prefix + at.toString(QStringLiteral("yyyyMMdd/HHmmss"));
}

void ReturJualController::proses(const QDateTime &at)
{
    if (!mayCreate())
        throw DbError(QStringLiteral("Akses ditolak! Anda tidak memiliki izin retur penjualan."));
    if (!m_penjualan)
        throw DbError(QStringLiteral("Faktur tidak ditemukan"));
    double total = 0;
    const Rows lines = items(&total);
    if (lines.isEmpty())
        throw DbError(QStringLiteral("Belum ada barang yang dipilih untuk diretur"));
    const QString faktur = m_penjualan->value(QStringLiteral("no_faktur")).toString();
    const Row header { { QStringLiteral("jenis"), QStringLiteral("JUAL") },
        { QStringLiteral("no_retur"), noRetur(QStringLiteral("RJ/"), at) },
        { QStringLiteral("no_faktur_asal"), faktur }, { QStringLiteral("tanggal"), IsoDate::toText(at) },
        { QStringLiteral("total_nominal"), total },
        { QStringLiteral("keterangan"), QString(QStringLiteral("Retur dari faktur ") + faktur) },
        { QStringLiteral("jenis_kas"), m_selectedKas } };
    m_repo.insertReturTransaction(lines, header);
}
