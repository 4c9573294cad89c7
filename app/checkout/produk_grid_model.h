#pragma once

#include "database/database.h"

#include <QAbstractListModel>
#include <QString>
#include <optional>

class PenjualanController;

// The till's product grid: the search results while the search text is not
// empty, else the product cache. Cells are read from the controller's table
// for the rows shown only; a change of the list resets the model, a change
// of the figures (stock after a sale) only repaints it.
class ProdukGridModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        NamaRole = Qt::UserRole + 1,
        HargaRole, // money text, " / <unit>" after a rental price
        StokRole, // "<stock> Stock"; empty when the stock is not tracked
        SewaRole, // bool
        FotoRole, // photo path or empty
        RowRole, // the whole product row (Row)
    };

    explicit ProdukGridModel(PenjualanController &controller, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Row rowAt(int row) const;

private:
    void sync();
    bool showsSearch() const;

    PenjualanController &m_c;
    int m_count = 0;
    bool m_search = false;
    QString m_searchText;
    std::optional<qint64> m_kategori;
    qsizetype m_tableRows = 0;
    mutable int m_lastRow = -1;
    mutable Row m_last;
};
