#pragma once

#include "database/database.h"
#include "database/row_table.h"

#include <QAbstractListModel>
#include <QDateTime>

// The recorded sales the reload dialog lists, newest first, read from the
// cells of a RowTable (a shop's history grows without bound).
class ReloadListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NoFakturRole, // "-" when missing
        NamaRole, // "Pelanggan Umum" when missing
        TanggalRole, // as _formatTanggal writes it
        TotalRole, // "Rp 15.000"
    };

    explicit ReloadListModel(QObject *parent = nullptr);

    void setRows(const Rows &rows);
    qint64 idAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "dd MMM yyyy HH:mm" with Indonesian month names; "-" when unreadable.
    static QString formatTanggal(const QString &text);

private:
    RowTable m_table { QStringList { QStringLiteral("id"), QStringLiteral("no_faktur"), QStringLiteral("nama"),
        QStringLiteral("total"), QStringLiteral("tanggal") } };
};
