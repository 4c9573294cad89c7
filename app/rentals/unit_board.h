#pragma once

#include "database/database.h"

#include <QAbstractListModel>
#include <QColor>
#include <QDateTime>

// The unit board of the rentals screen: every rental unit as a tile that is
// free, empty, taken, due today or overdue, held by the first active
// contract (in list order) that has a line of it.
namespace UnitBoard {

enum class TileState { Tersedia, Kosong, Terlambat, JatuhTempo, Terisi };

struct Tile {
    qint64 id = 0;
    QString nama;
    double stock = 0;
    double harga = 0;
    QString satuanDurasi;
    int holder = -1; // position of the holding contract in the contract list, -1 when free
    QString penyewa; // the holder's renter
    TileState state = TileState::Tersedia;

    bool held() const { return holder >= 0; }
};

QString statusText(TileState state);
QColor statusColor(TileState state);

// The tiles for the units whose name contains the query (trimmed, any case).
QList<Tile> build(const Rows &units, const Rows &contracts, const QString &query, const QDateTime &now);

} // namespace UnitBoard

// The tiles as a list model for the board's grid view.
class UnitBoardModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Roles { StateRole = Qt::UserRole + 1, StatusTextRole, StatusColorRole, DetailRole, HeldRole };

    using QAbstractListModel::QAbstractListModel;

    void setTiles(QList<UnitBoard::Tile> tiles);
    const UnitBoard::Tile &tile(int row) const { return m_tiles.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<UnitBoard::Tile> m_tiles;
};
