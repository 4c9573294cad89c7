#pragma once

#include <QDate>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTimer;
class QToolButton;
class RiwayatModel;

// "Riwayat Penjualan": every recorded sale, newest first, narrowed by a
// search, a date range and cash types; opens the sale detail.
class RiwayatPenjualanPage : public QWidget {
    Q_OBJECT
    // While its sales are being read.
    Q_PROPERTY(bool busy READ isBusy)

public:
    explicit RiwayatPenjualanPage(QWidget *parent = nullptr);

    RiwayatModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }
    // Reads the sales of the filter off the window's thread.
    void loadData();
    // Also while a typed search waits for the typing to stop.
    bool isBusy() const;
    void setTanggal(bool awal, const QDate &date);
    void setSelectedKas(const QStringList &names);
    const QStringList &selectedKas() const { return m_selectedKas; }
    // Opens the sale of the list's row, as a tap on its card does.
    void openRow(int row);

private:
    void loadKas();
    void pickDate(bool awal);
    void openKasSelector();
    void resetFilter();
    void refreshFilterBar();
    void showRows();

    RiwayatModel *m_model = nullptr;
    QListView *m_list = nullptr;
    QLineEdit *m_search = nullptr;
    QTimer *m_searchDelay = nullptr;
    QPushButton *m_awal = nullptr;
    QPushButton *m_akhir = nullptr;
    QPushButton *m_kas = nullptr;
    QPushButton *m_reset = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_empty = nullptr;
    QDate m_tanggalAwal;
    QDate m_tanggalAkhir;
    QStringList m_kasNames;
    QStringList m_selectedKas;
    bool m_loading = true;
    quint64 m_generation = 0;
};
