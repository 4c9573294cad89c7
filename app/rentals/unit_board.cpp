/*
 * Matches rental units with the contracts that hold them and offers the result to a grid view.
 * build() turns unit and contract rows into tiles, setTiles() hands them to the model, and data()
 * serves them by role, using statusText() and statusColor() for the state. A tile refers to its
 * contract by position in the list given to build(), so the tiles must be built again whenever
 * that list changes.
 */
#include "unit_board.h"

#include "database/row_values.h"
#include "formats/rupiah.h"
#include "sewa_contract.h"
#include "sewa_status.h"

namespace UnitBoard {

QString statusText(TileState state)
{
    // There is no default case, so a compiler can warn when a new TileState is not handled; the
    // return below the switch serves only values outside the enum.
    switch (state) {
    case TileState::Tersedia:
        return QStringLiteral("Tersedia");
    case TileState::Kosong:
        return QStringLiteral("Kosong / Habis");
    case TileState::Terlambat:
        return QStringLiteral("Terlambat");
    case TileState::JatuhTempo:
        return QStringLiteral("Jatuh Tempo");
    case TileState::Terisi:
        return QStringLiteral("Terisi");
    }
    return {};
}

QColor statusColor(TileState state)
{
    switch (state) {
    case TileState::Tersedia:
        return QColor(0x05, 0x96, 0x69);
    case TileState::Kosong:
        return QColor(0x9E, 0x9E, 0x9E);
    case TileState::Terlambat:
        return QColor(0xDC, 0x26, 0x26);
    case TileState::JatuhTempo:
        return QColor(0xD9, 0x77, 0x06);
    case TileState::Terisi:
        return QColor(0x25, 0x63, 0xEB);
    }
    return {};
}

QList<Tile> build(const Rows &units, const Rows &contracts, const QString &query, const QDateTime &now)
{
    const QString q = query.trimmed().toLower();
    // The product ids of each active contract, looked up once for all tiles.
    QList<QPair<int, QList<qint64>>> active;
    for (int i = 0; i < contracts.size(); ++i) {
        if (!SewaStatus::isAktif(contracts.at(i)))
            continue;
        QList<qint64> ids;
        for (const Row &line : SewaContract::extractItems(contracts.at(i)))
            ids.append(rowval::textform::integer(line.value(QStringLiteral("id_produk"))));
        // Keeps the position in the full list, not among the active contracts, because
        // Tile::holder is used to index `contracts`.
        active.append({ i, ids });
    }
    QList<Tile> tiles;
    for (const Row &unit : units) {
        Tile t;
        const QVariant nama = unit.value(QStringLiteral("nama"));
        t.nama = nama.isNull() ? QStringLiteral("Unit") : nama.toString();
        // Compares the name as shown, so a unit without a name is found by typing "unit". The tile
        // is dropped before its contract is looked up.
        if (!q.isEmpty() && !t.nama.toLower().contains(q))
            continue;
        t.id = rowval::textform::integer(unit.value(QStringLiteral("id")));
        t.stock = rowval::textform::real(unit.value(QStringLiteral("current_stock")));
        t.harga = rowval::textform::real(unit.value(QStringLiteral("harga_jual")));
        const QVariant satuan = unit.value(QStringLiteral("satuan_durasi_sewa"));
        t.satuanDurasi = satuan.isNull() ? QStringLiteral("Hari") : satuan.toString();
        for (const auto &[pos, ids] : active) {
            if (ids.contains(t.id)) {
                t.holder = pos;
                // Stops at the first match: if the contracts at positions 1 and 4 both list the
                // unit, the tile belongs to position 1.
                break;
            }
        }
        if (!t.held()) {
            // Stock decides only for a unit nobody holds; a held one takes its state from the
            // contract even when its stock is 0.
            t.state = t.stock > 0 ? TileState::Tersedia : TileState::Kosong;
        } else {
            const Row &c = contracts.at(t.holder);
            const QVariant penyewa = c.value(QStringLiteral("nama"));
            t.penyewa = penyewa.isNull() ? QStringLiteral("Penyewa") : penyewa.toString();
            const std::optional<QDateTime> due = SewaStatus::dueTime(c);
            if (!due)
                t.state = TileState::Terisi;
            else if (now > *due)
                t.state = TileState::Terlambat;
            else if (due->date() == now.date())
                t.state = TileState::JatuhTempo;
            else
                t.state = TileState::Terisi;
        }
        tiles.append(t);
    }
    return tiles;
}

} // namespace UnitBoard

void UnitBoardModel::setTiles(QList<UnitBoard::Tile> tiles)
{
    // The list must be swapped between the two reset calls, because they make attached views drop
    // their old indexes and read the rows again.
    beginResetModel();
    m_tiles = std::move(tiles);
    endResetModel();
}

int UnitBoardModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a tile, and tiles have no children.
    return parent.isValid() ? 0 : int(m_tiles.size());
}

QVariant UnitBoardModel::data(const QModelIndex &index, int role) const
{
    // Also turns away a row past the end, since at() requires a position inside the list.
    if (!index.isValid() || index.row() >= m_tiles.size())
        return {};
    const UnitBoard::Tile &t = m_tiles.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return t.nama;
    case StateRole:
        // Passed as a plain int so that a delegate can compare it without the enum being known to
        // the meta-type system.
        return int(t.state);
    case StatusTextRole:
        return UnitBoard::statusText(t.state);
    case StatusColorRole:
        return UnitBoard::statusColor(t.state);
    case DetailRole:
        // A held tile names its renter and a free one its price: harga 50000 by "Hari" reads "Rp
        // 50.000 / Hari".
        return t.held() ? t.penyewa : Rupiah::format(t.harga) + QStringLiteral(" / ") + t.satuanDurasi;
    case HeldRole:
        return t.held();
    default:
        return {};
    }
}
