#pragma once

#include "database/row_table.h"

#include <QAbstractListModel>

// The sales history as a list over the repository's table: one card a row,
// read from the table's cells; the count and sum follow whatever is loaded.
class RiwayatModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NoFakturRole,
        TanggalRole, // "dd-MM-yyyy HH:mm" or "-"
        TotalRole, // double
        BayarRole, // double
        NamaRole, // trimmed, "Pelanggan Umum" when blank
        JenisKasRole, // trimmed, empty when absent
        HutangRole, // bool: owed by more than 0.1
        SewaRole, // bool
        PpobRole, // PpobState: what its digital order came to
    };
    enum class PpobState { None = 0, Pending = 1, Failed = 2 };

    explicit RiwayatModel(QObject *parent = nullptr);

    void setTable(RowTable table);
    const RowTable &table() const { return m_table; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    double sum() const { return m_sum; }

private:
    double number(int row, int column) const;

    RowTable m_table;
    int m_id = -1, m_noFaktur = -1, m_tanggal = -1, m_total = -1, m_bayar = -1, m_nama = -1, m_kas = -1, m_sewa = -1,
        m_ppob = -1;
    double m_sum = 0;
};
