/*
 * Shows a product table as a flat list without copying its rows. Three layers of row numbers and
 * data build on each other: m_rows holds the table, m_order the sorted row numbers, and m_shown
 * those of m_order that match the search. Loading, sorting and searching each change one layer and
 * then run applySearch to rebuild m_shown inside a model reset. data and rowAt go from a list
 * position through m_shown to the table row, so a position means something else after each reset.
 */
#include "produk_list_model.h"

#include "database/row_values.h"

#include <algorithm>
#include <numeric>
#include <optional>

ProdukListModel::ProdukListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ProdukListModel::setRows(RowTable rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    const RowTable &t = m_rows;
    m_col = Columns {};
    m_col.id = t.columnIndex(QStringLiteral("id"));
    m_col.nama = t.columnIndex(QStringLiteral("nama"));
    m_col.barcode = t.columnIndex(QStringLiteral("barcode"));
    m_col.foto = t.columnIndex(QStringLiteral("foto_path"));
    m_col.kategori = t.columnIndex(QStringLiteral("kategori_id"));
    m_col.satuanNama = t.columnIndex(QStringLiteral("satuan_nama"));
    m_col.satuan = t.columnIndex(QStringLiteral("satuan"));
    m_col.isSewa = t.columnIndex(QStringLiteral("is_sewa"));
    m_col.harga = t.columnIndex(QStringLiteral("harga_jual"));
    m_col.harga2 = t.columnIndex(QStringLiteral("harga_jual2"));
    m_col.harga3 = t.columnIndex(QStringLiteral("harga_jual3"));
    m_col.minQty1 = t.columnIndex(QStringLiteral("minimal_qty1"));
    m_col.hargaQty1 = t.columnIndex(QStringLiteral("harga_qty1"));
    m_col.minQty2 = t.columnIndex(QStringLiteral("minimal_qty2"));
    m_col.hargaQty2 = t.columnIndex(QStringLiteral("harga_qty2"));
    m_col.denda = t.columnIndex(QStringLiteral("denda_per_satuan"));
    m_col.durasi = t.columnIndex(QStringLiteral("satuan_durasi_sewa"));

    // Built at the first search, not at every load: most loads are never searched.
    m_haystack.clear();
    // Emptying the texts above also keeps the search correct: applySearch rebuilds them only when
    // their count differs from the row count, so a new table with equally many rows would be
    // searched by the old names.
    m_order.resize(size_t(m_rows.rowCount()));
    std::iota(m_order.begin(), m_order.end(), qsizetype(0));
    applySearch();
    endResetModel();
}

void ProdukListModel::setKategoriNames(QHash<qint64, QString> names)
{
    m_kategoriNames = std::move(names);
    // Names change neither order nor filter, so a data change is enough and no reset is needed. An
    // empty list has no last position to report.
    if (!m_shown.empty())
        emit dataChanged(index(0), index(int(m_shown.size()) - 1), { KategoriNamaRole });
}

void ProdukListModel::setSearch(const QString &text)
{
    const QString lowered = text.toLower();
    // Compared in lower case, so going from "kopi" to "KOPI" causes no reset.
    if (lowered == m_search)
        return;
    beginResetModel();
    m_search = lowered;
    applySearch();
    endResetModel();
}

bool ProdukListModel::sortLoaded(const QString &sortBy, const QHash<qint64, double> &terjual)
{
    const bool byName = sortBy == QLatin1String("name_asc") || sortBy == QLatin1String("name_desc");
    const bool byPrice = sortBy == QLatin1String("price_asc") || sortBy == QLatin1String("price_desc");
    const bool newest = sortBy == QLatin1String("newest");
    const bool mostSold = sortBy == QLatin1String("most_sold");
    // The order's own column must be in the table, and so must the id, which breaks ties in each
    // order. Leaving before beginResetModel keeps the model as it was.
    if ((!byName && !byPrice && !newest && !mostSold) || m_col.id < 0 || ((byName || mostSold) && m_col.nama < 0)
        || (byPrice && m_col.harga < 0))
        return false;
    const bool descending = sortBy.endsWith(QLatin1String("_desc"));
    const size_t n = size_t(m_rows.rowCount());
    std::vector<qint64> ids(n);
    for (size_t r = 0; r < n; ++r)
        ids[r] = rowval::intOr(m_rows.cell(qsizetype(r), m_col.id));
    std::vector<qsizetype> order(n);
    std::iota(order.begin(), order.end(), qsizetype(0));
    auto newerFirst = [&](qsizetype a, qsizetype b) { return ids[size_t(a)] > ids[size_t(b)]; };
    if (newest) {
        std::sort(order.begin(), order.end(), newerFirst);
    } else if (byName || mostSold) {
        // A null name sorts before every text, as in the database.
        std::vector<std::optional<QByteArray>> keys(n);
        // The keys are made once per row up front, so the comparisons do not read and convert
        // cells again.
        for (size_t r = 0; r < n; ++r) {
            const QVariant v = m_rows.cell(qsizetype(r), m_col.nama);
            if (!v.isNull())
                keys[r] = v.toString().toUtf8();
        }
        std::vector<double> sold;
        if (mostSold) {
            sold.resize(n, 0.0);
            for (size_t r = 0; r < n; ++r)
                sold[r] = terjual.value(ids[r], 0.0);
        }
        // Compares by quantity sold, then name, then id. "most_sold" does not end in "_desc", so
        // its names run upwards: of two products that both sold 5, "Kopi" comes before "Teh", and
        // if both are "Teh", id 8 comes before id 3.
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            if (mostSold && sold[size_t(a)] != sold[size_t(b)])
                return sold[size_t(a)] > sold[size_t(b)];
            const auto &ka = keys[size_t(a)];
            const auto &kb = keys[size_t(b)];
            if (ka != kb)
                return descending ? kb < ka : ka < kb;
            return newerFirst(a, b);
        });
    } else {
        std::vector<std::optional<double>> keys(n);
        for (size_t r = 0; r < n; ++r) {
            const QVariant v = m_rows.cell(qsizetype(r), m_col.harga);
            if (!v.isNull())
                keys[r] = rowval::numberOr(v);
        }
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const auto &ka = keys[size_t(a)];
            const auto &kb = keys[size_t(b)];
            // An unset price is less than any number, so such rows come first in ascending order
            // and last in descending order.
            if (ka != kb)
                return descending ? kb < ka : ka < kb;
            return newerFirst(a, b);
        });
    }
    beginResetModel();
    m_order = std::move(order);
    // The search texts stay valid here, because they are kept by table row and sorting changes
    // only m_order.
    applySearch();
    endResetModel();
    return true;
}

// Replaces m_shown, which rowCount and data read, so it must be called between beginResetModel and
// endResetModel. m_rows and m_order have to be in place before the call.
void ProdukListModel::applySearch()
{
    m_shown.clear();
    const qsizetype n = m_rows.rowCount();
    if (m_search.isEmpty()) {
        m_shown = m_order;
        return;
    }
    if (m_haystack.size() != size_t(n)) {
        m_haystack.clear();
        m_haystack.reserve(size_t(n));
        for (qsizetype r = 0; r < n; ++r) {
            // Name and barcode in one text, split by a character neither
            // holds, so a search never matches across the two.
            QString text = m_rows.cell(r, m_col.nama).toString().toLower();
            text.append(QChar(0x1f));
            text.append(m_rows.cell(r, m_col.barcode).toString().toLower());
            m_haystack.push_back(std::move(text));
        }
    }
    // Walking m_order keeps the chosen sort in the result: with the order 2, 0, 1 and matches in
    // rows 0 and 2, the list shows 2, then 0.
    for (const qsizetype r : m_order) {
        if (m_haystack[size_t(r)].contains(m_search))
            m_shown.push_back(r);
    }
}

QVariantMap ProdukListModel::rowAt(int position) const
{
    // The position must be below rowCount(); sourceRow uses at(), which throws std::out_of_range
    // for anything else, a negative number included.
    return m_rows.row(sourceRow(position));
}

int ProdukListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is an item of this flat list, and items have no children.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant ProdukListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_shown.size()))
        return {};
    const qsizetype r = m_shown[size_t(index.row())];
    auto cell = [&](int column) { return m_rows.cell(r, column); };
    switch (role) {
    case Qt::DisplayRole:
    case NamaRole:
        return cell(m_col.nama).toString();
    case IdRole:
        return rowval::intOr(cell(m_col.id));
    case BarcodeRole:
        return cell(m_col.barcode).toString();
    case FotoPathRole:
        return cell(m_col.foto).toString();
    case KategoriNamaRole: {
        const QVariant k = cell(m_col.kategori);
        // An id that is not in the loaded names gives an empty text, as a null category does.
        return k.isNull() ? QString() : m_kategoriNames.value(rowval::intOr(k, -1));
    }
    case SatuanRole: {
        if (m_col.satuanNama < 0 && m_col.satuan < 0)
            return QString();
        QString s = cell(m_col.satuanNama).toString();
        if (s.isEmpty())
            s = cell(m_col.satuan).toString();
        return s.isEmpty() ? QStringLiteral("PCS") : s;
    }
    case IsSewaRole:
        return rowval::intOr(cell(m_col.isSewa)) == 1;
    case HargaJualRole:
        return rowval::numberOr(cell(m_col.harga));
    case HargaJual2Role:
        return rowval::numberOr(cell(m_col.harga2));
    case HargaJual3Role:
        return rowval::numberOr(cell(m_col.harga3));
    case MinimalQty1Role:
        return rowval::numberOr(cell(m_col.minQty1));
    case HargaQty1Role:
        return rowval::numberOr(cell(m_col.hargaQty1));
    case MinimalQty2Role:
        return rowval::numberOr(cell(m_col.minQty2));
    case HargaQty2Role:
        return rowval::numberOr(cell(m_col.hargaQty2));
    case DendaRole:
        return rowval::numberOr(cell(m_col.denda));
    case DurasiRole: {
        const QString d = cell(m_col.durasi).toString();
        return d.isEmpty() ? QStringLiteral("Hari") : d;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ProdukListModel::roleNames() const
{
    // Only these three roles can be reached by name; the others need their Role number.
    return { { NamaRole, "nama" }, { BarcodeRole, "barcode" }, { IdRole, "id" } };
}
