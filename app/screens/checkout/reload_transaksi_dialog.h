#pragma once

#include <QDialog>

class BaseTransaksiRepository;
class PenjualanController;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class CircularProgress;
class ReloadListModel;

// "Cari Transaksi Lama": lists the recorded sales (open bills too), searches
// them on Enter, and loads the chosen one into the checkout's cart after a
// confirmation. The confirmation is a page of the dialog, so no second
// window opens over it.
class ReloadTransaksiDialog : public QDialog {
    Q_OBJECT

public:
    ReloadTransaksiDialog(PenjualanController &controller, BaseTransaksiRepository &repo, QWidget *parent = nullptr);

    ReloadListModel &model() const { return *m_model; }
    bool isLoadingList() const { return m_isLoading; }
    void loadData();

signals:
    // A sale was loaded into the cart; the dialog closes.
    void loaded(qint64 idPenjualan);

private:
    void ask(int row);
    void confirm();
    void setLoading(bool on);

    PenjualanController &m_controller;
    BaseTransaksiRepository &m_repo;
    ReloadListModel *m_model = nullptr;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_pages = nullptr;
    QStackedWidget *m_listState = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_empty = nullptr;
    CircularProgress *m_spinner = nullptr;
    QLabel *m_confirmText = nullptr;
    bool m_isLoading = false;
    qint64 m_chosen = 0;
};
