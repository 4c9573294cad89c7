#pragma once

#include "database/row_table.h"
#include "database/write_key.h"

#include <QWidget>

#include <optional>

class KonsinyasiSetoranModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

// "Setoran Konsinyasi": pays a supplier for its consignment goods that sold.
// Every unpaid sold line is listed and ticked; the payout, its lines, their
// paid marks and the expense are stored together.
class KonsinyasiSetoranPage : public QWidget {
    Q_OBJECT

public:
    explicit KonsinyasiSetoranPage(QWidget *parent = nullptr);

    KonsinyasiSetoranModel *model() const { return m_model; }
    void selectSupplier(qint64 id);

private:
    void loadPemasok();
    void loadJenisKas();
    void fetchLaku();
    void prosesSetoran();
    void refresh();
    QString supplierName() const;

    RowTable m_pemasok;
    std::optional<qint64> m_supplier;
    bool m_busy = false;
    HeldWriteKey m_saveKey; // the payout being stored, kept across presses
    KonsinyasiSetoranModel *m_model = nullptr;
    QPushButton *m_supplierButton = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_total = nullptr;
    QWidget *m_kasBox = nullptr;
    QComboBox *m_jenisKas = nullptr;
    QLineEdit *m_catatan = nullptr;
    QPushButton *m_pay = nullptr;
};
