/*
 * Takes goods back against one completed sale. cariFaktur loads the sale with its lines and drops
 * earlier choices; plus, minus and setImeis then record quantities and serial numbers by line
 * position, and items turns them into the rows and total that both rencana and proses start from.
 * A position has meaning only for the lines now in m_detail, so lines and choices must be replaced
 * together. After storing, proses loads the sale again.
 */
#include "retur_jual_controller.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "database/write_key.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "repositories/base/base_retur_repository.h"
#include "repositories/base/faktur_numbers.h"
#include "repositories/base/money.h"
#include "services/permission_service.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QSet>
#include <algorithm>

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
        // The first entry becomes the selection; with an empty list or a failed read the present
        // one stays.
        if (!m_kas.isEmpty())
            m_selectedKas = m_kas.constFirst().value(QStringLiteral("nama")).toString();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error load kas list: ") + errorText(e);
    }
}

QString ReturJualController::cariFaktur(const QString &text)
{
    const QString faktur = text.trimmed();
    // Returns before anything is cleared, so a blank search keeps the loaded sale and its choices.
    if (faktur.isEmpty())
        return QStringLiteral("Masukkan nomor faktur");
    std::optional<Row> sale = m_repo.cariFakturPenjualan(faktur);
    // A held bill or a cancelled sale has nothing to refund.
    if (sale && sale->value(QStringLiteral("status")).toString() != QLatin1String("completed"))
        sale.reset();
    // The choices go even when the search finds nothing, since their keys are positions in the old
    // lines. A lookup that throws has already left the method and changes nothing.
    m_qty.clear();
    m_imeis.clear();
    m_order.clear();
    if (!sale) {
        m_penjualan.reset();
        m_detail.clear();
        return QStringLiteral("Faktur tidak ditemukan");
    }
    // The store refuses it too; said here so nothing is chosen in vain.
    if (const QString contract = SaleRefund::contractRefusal(*sale); !contract.isEmpty()) {
        m_penjualan.reset();
        m_detail.clear();
        return contract;
    }
    // Read before m_penjualan is replaced: if this throws, the previous sale and its lines stay
    // together, only without choices.
    m_detail = m_repo.getDetailFakturPenjualan(rowval::intOr(sale->value(QStringLiteral("id"))));
    m_penjualan = sale;
    return {};
}

// The pointer leads into m_detail and must not be kept across a cariFaktur, which replaces that
// list.
const Row *ReturJualController::lineAt(int line) const
{
    return line >= 0 && line < m_detail.size() ? &m_detail.at(line) : nullptr;
}

double ReturJualController::returnable(int line) const
{
    const Row *l = lineAt(line);
    if (!l)
        return 0;
    // Sold 5 with 2 taken back earlier leaves 3. The floor of 0 covers a line with more taken back
    // than sold.
    return std::max(0.0,
        rowval::textform::real(l->value(QStringLiteral("jumlah")))
            - rowval::textform::real(l->value(QStringLiteral("qty_retur"))));
}

void ReturJualController::minus(int line)
{
    const double q = returQty(line);
    if (q <= 0)
        return;
    // The serial number chosen last goes with the unit, so list and count stay equal. A line
    // brought down to 0 keeps its place in m_order, and items skips it.
    QStringList &imeis = m_imeis[line];
    if (!imeis.isEmpty())
        imeis.removeLast();
    m_qty.insert(line, q - 1);
}

QStringList ReturJualController::offeredImeis(int line) const
{
    const Row *l = lineAt(line);
    if (!m_penjualan || !l)
        return {};
    const qint64 idProduk = rowval::intOr(l->value(QStringLiteral("id_produk")));
    // The line's serial numbers are one comma-separated text: "A1, A2," yields A1 and A2, with
    // spaces trimmed and the blank piece dropped.
    QStringList own;
    for (const QString &piece : l->value(QStringLiteral("serial_number")).toString().split(u',')) {
        if (!piece.trimmed().isEmpty())
            own << piece.trimmed();
    }
    if (own.isEmpty())
        return {};
    // Not taken back yet, and not already chosen on another line.
    QSet<QString> elsewhere;
    // Two lines can sell the same product, so a number chosen on one must not be offered on the
    // other. The line's own choices are left out of this set and can be offered again.
    for (auto it = m_imeis.cbegin(); it != m_imeis.cend(); ++it) {
        const Row *other = lineAt(it.key());
        if (it.key() != line && other && rowval::intOr(other->value(QStringLiteral("id_produk"))) == idProduk)
            for (const QString &s : it.value())
                elsewhere.insert(s);
    }
    QStringList out;
    // The store is asked by sale and product, not by line, so its answer is narrowed to the
    // numbers this line was sold with.
    for (const QString &s : m_repo.getSoldImeis(rowval::intOr(m_penjualan->value(QStringLiteral("id"))), idProduk)) {
        if (own.contains(s) && !elsewhere.contains(s))
            out << s;
    }
    return out;
}

QStringList ReturJualController::plus(int line)
{
    const double q = returQty(line);
    if (!m_penjualan || returnable(line) <= q)
        return {};
    const QStringList offered = offeredImeis(line);
    // A filled answer means nothing has been counted yet: the caller lets the user choose and
    // passes the result to setImeis. An empty answer means either that one was counted or that
    // nothing more can come back.
    if (!offered.isEmpty())
        return offered;
    // Entered once only, as a second entry would make items list the line twice.
    if (!m_order.contains(line))
        m_order << line;
    m_qty.insert(line, q + 1);
    return {};
}

void ReturJualController::setImeis(int line, const QStringList &chosen)
{
    if (!m_penjualan || !lineAt(line))
        return;
    // The new choice replaces the old one. With only A offered, a choice of A, A and X keeps A and
    // sets the quantity to 1; an empty choice sets it to 0.
    const QStringList offered = offeredImeis(line);
    QStringList kept;
    for (const QString &s : chosen) {
        if (offered.contains(s) && !kept.contains(s))
            kept << s;
    }
    if (!m_order.contains(line))
        m_order << line;
    m_imeis.insert(line, kept);
    m_qty.insert(line, double(kept.size()));
}

Rows ReturJualController::items(double *total) const
{
    Rows out;
    // Worked out once from the whole sale, then applied to the unit price of every returned line.
    const double share = m_penjualan ? SaleRefund::paidShare(*m_penjualan, m_detail) : 1.0;
    for (const int index : m_order) {
        const double qty = returQty(index);
        if (!(qty > 0))
            continue;
        const Row *line = lineAt(index);
        if (!line)
            continue;
        const QVariant id = line->value(QStringLiteral("id_produk"));
        const double harga = SaleRefund::unit(*line, share);
        out << Row { { QStringLiteral("id_produk"), id },
            { QStringLiteral("nama_produk"), line->value(QStringLiteral("nama_produk")) },
            { QStringLiteral("qty"), qty }, { QStringLiteral("harga_satuan"), harga },
            { QStringLiteral("subtotal"), Money::whole(qty * harga) },
            { QStringLiteral("alasan"), QStringLiteral("Rusak/Kembali") },
            { QStringLiteral("imei_list"), QVariant(m_imeis.value(index)) } };
    }
    // The refunds as the store will work them out: what is left of a line
    // when its last unit comes back.
    double sum = 0;
    if (m_penjualan) {
        // Works on a copy, so the lines loaded for the page keep their values whatever the
        // calculation does to its argument.
        Rows lines = m_detail;
        sum = SaleRefund::lay(*m_penjualan, lines, out, true);
    }
    if (total)
        *total = sum;
    return out;
}

// Also used for purchase returns, which pass "RB/" where this class passes "RJ/".
QString ReturJualController::noRetur(const QString &prefix, const QDateTime &at)
{
    return FakturNumbers::timed(prefix, at);
}

QString ReturJualController::refundText(const RefundSplit &split)
{
    // The total is rebuilt from the parts of the split: 20000 off the debt and 30000 in cash read
    // as a refund of 50000, of which only the cash is to be handed over.
    double total = split.debt + split.savings;
    QStringList lines;
    if (split.debt > 0)
        lines << QStringLiteral("• Hutang faktur berkurang ") + Rupiah::format(split.debt);
    if (split.savings > 0)
        lines << QStringLiteral("• Kembali ke tabungan pelanggan ") + Rupiah::format(split.savings);
    double handed = 0;
    for (const auto &[kas, nominal] : split.cash) {
        if (!(nominal > 0))
            continue;
        handed += nominal;
        lines << QStringLiteral("• Serahkan dari ") + kas + u' ' + Rupiah::format(nominal);
    }
    total += handed;
    if (!(handed > 0))
        lines << QStringLiteral("• Tidak ada uang yang diserahkan ke pelanggan");
    return QString(split.stockBack ? QStringLiteral("Retur berhasil diproses. Stok bertambah.")
                                   : QStringLiteral("Retur berhasil diproses."))
        + QStringLiteral("\nPengembalian dana ") + Rupiah::format(total) + QStringLiteral(":\n") + lines.join(u'\n');
}

RefundSplit ReturJualController::rencana() const
{
    double total = 0;
    items(&total);
    // With nothing to refund the plan is an empty split, and the repository is not asked for one.
    if (!m_penjualan || !(total > 0))
        return {};
    return m_repo.rencanaRefund(m_penjualan->value(QStringLiteral("no_faktur")).toString(), total, m_selectedKas);
}

RefundSplit ReturJualController::proses(const QDateTime &at)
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
    // The same return pressed again (its answer was lost) carries the same key.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The separator keeps neighbouring values apart: product 1 with quantity 23 must not hash like
    // product 12 with quantity 3. The time stays out, since it can differ between presses.
    hash.addData(QString(faktur + u'\x1f' + QString::number(total, 'f', 2)).toUtf8());
    for (const Row &l : lines) {
        for (const char *k : { "id_produk", "qty", "subtotal" })
            hash.addData(QString(l.value(QString::fromLatin1(k)).toString() + u'\x1f').toUtf8());
        hash.addData(l.value(QStringLiteral("imei_list")).toStringList().join(u',').toUtf8());
    }
    // The key lasts as long as the hashed content does; changing a quantity or serial number makes
    // a new one.
    if (m_saveKey.isEmpty() || hash.result() != m_saveKeyFor) {
        m_saveKey = WriteKey::make();
        m_saveKeyFor = hash.result();
    }
    // The refund confirmed is the one stored, or nothing is.
    std::optional<AlreadyStored> already;
    RefundSplit split;
    try {
        split = m_repo.insertReturTransaction(lines, header, total, m_saveKey);
    } catch (const AlreadyStored &e) {
        // Held back rather than passed on at once, so the page is still refreshed below. Any other
        // exception leaves here, with the key and the choices kept for another try.
        already = e;
    }
    // Reached when the return is stored, now or by an earlier press. A later return with the same
    // content must get its own key.
    m_saveKey.clear();
    // What is left to return is read again, so a second press offers only
    // that; when it cannot be read, no stale sale stays on the page.
    try {
        cariFaktur(faktur);
    } catch (const std::exception &e) {
        // Only logged: the return is already stored, and an error here would make it look failed.
        qDebug().noquote() << QStringLiteral("Error cari faktur: ") + errorText(e);
        m_penjualan.reset();
        m_detail.clear();
        m_qty.clear();
        m_imeis.clear();
        m_order.clear();
    }
    if (already)
        throw *already;
    return split;
}
