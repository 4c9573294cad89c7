#pragma once

#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class RowListModel;
class RowTable;
namespace PelangganStore {
struct SearchIndex;
}

// "Tabungan Pelanggan": what the shop holds for its customers, the customers
// with their balances, and the deposit and withdrawal dialog that the ledger
// sheet of a customer opens.
class TabunganPelangganPage : public QWidget {
    Q_OBJECT

public:
    explicit TabunganPelangganPage(QWidget *parent = nullptr);
    ~TabunganPelangganPage() override;

    void loadData();
    int shownCount() const;
    QVariantMap shownRow(int row) const;
    QStringList jenisKasNames() const { return m_jenisKas; }

    void showDetailCustomerSheet(const QVariantMap &row);
    // `setor` true for a deposit; `done` runs after a successful save.
    void showTransaksiDialog(const QVariantMap &row, bool setor, std::function<void()> done);

private:
    void applyFilter();

    std::unique_ptr<RowTable> m_rows;
    std::unique_ptr<PelangganStore::SearchIndex> m_index;
    RowListModel *m_model = nullptr;
    QListView *m_list = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_aktif = nullptr;
    QLabel *m_empty = nullptr;
    QPushButton *m_semua = nullptr;
    QPushButton *m_punya = nullptr;
    QStringList m_jenisKas;
    bool m_onlyWithSaldo = false;
    int m_memberAktif = 0;
};
