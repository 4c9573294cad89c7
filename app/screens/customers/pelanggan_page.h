#pragma once

#include <QVariantMap>
#include <QWidget>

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

// "Data Pelanggan": every customer with price level, points and creation
// date, filtered by name or phone as the user types; added, edited and
// deleted by users allowed to.
class PelangganPage : public QWidget {
    Q_OBJECT

public:
    explicit PelangganPage(QWidget *parent = nullptr);
    ~PelangganPage() override;

    void loadPelanggan();
    int shownCount() const;
    QVariantMap shownRow(int row) const;
    // Where a card button is drawn in the list's viewport: "adjust",
    // "transfer", "edit" or "delete".
    QRect buttonRect(int row, const QString &action) const;

    void showFormTambahPelanggan();
    void showFormEditPelanggan(const QVariantMap &pelanggan);
    void hapusPelanggan(const QVariantMap &pelanggan);
    void showAdjustPoinDialog(const QVariantMap &pelanggan);
    void showTransferPoinDialog(const QVariantMap &pelanggan);

    // "dd/MM/yyyy" of an ISO-8601 date-time; "-" for text that is none.
    static QString formatTanggal(const QString &iso);

private:
    void applyFilter();
    void openForm(const QVariantMap &pelanggan);

    std::unique_ptr<RowTable> m_rows;
    std::unique_ptr<PelangganStore::SearchIndex> m_index;
    RowListModel *m_model = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyText = nullptr;
    QWidget *m_empty = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_add = nullptr;
    bool m_canCreate = false;
    bool m_canUpdate = false;
    bool m_canDelete = false;
    bool m_canTransferPoin = false;
    bool m_canAdjustPoin = false;
};
