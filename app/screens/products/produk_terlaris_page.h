/*
 * Declares a page that keeps one optional date as its filter and reloads its list whenever
 * setTanggal() is called.
 */
#pragma once

#include <QDate>
#include <QWidget>

class ProdukTerlarisModel;
class QLabel;
class QLineEdit;
class QListView;

// "Produk Terlaris": the products sold most on one day, ranked by quantity.
class ProdukTerlarisPage : public QWidget {
    Q_OBJECT

public:
    explicit ProdukTerlarisPage(QWidget *parent = nullptr);

    ProdukTerlarisModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }
    // None means today.
    std::optional<QDate> tanggal() const { return m_tanggal; }
    void setTanggal(const std::optional<QDate> &day);

private:
    void loadProdukTerlaris();
    void pickTanggal();
    void refresh();

    // Set to the current day by the constructor and emptied by the reset button; the pill is
    // visible only while it holds a date.
    std::optional<QDate> m_tanggal;
    ProdukTerlarisModel *m_model = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_pill = nullptr;
    QLineEdit *m_search = nullptr;
};
