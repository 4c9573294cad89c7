#pragma once

#include "branch_report_page.h"
#include "branch_reports/branch_report_data.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

// Open credit sales of the period per customer, and sale by sale below.
class LaporanKasbonCabangPage : public BranchReportPage {
    Q_OBJECT
public:
    explicit LaporanKasbonCabangPage(const QVariantMap &cabang, QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;
    const BranchReportData::Kasbon &kasbon() const { return m_data; }
    ReportRowsModel *detailModel() const { return m_detail; }

protected:
    Reader reader() override;
    QStringList summary() const override;

private:
    BranchReportData::Kasbon m_data;
    ReportRowsModel *m_detail = nullptr;
    QTableView *m_detailView = nullptr;
};

// Gross profit of completed sales, line by line and per invoice.
class LaporanKeuntunganCabangPage : public BranchReportPage {
    Q_OBJECT
public:
    explicit LaporanKeuntunganCabangPage(const QVariantMap &cabang, QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;
    const BranchReportData::Keuntungan &keuntungan() const { return m_data; }
    ReportRowsModel *fakturModel() const { return m_faktur; }

protected:
    Reader reader() override;
    QStringList summary() const override;

private:
    void show(BranchReportData::Keuntungan k);
    BranchReportData::Keuntungan m_data;
    ReportRowsModel *m_faktur = nullptr;
    QTableView *m_fakturView = nullptr;
};

// Stock movements of the period, newest first, optionally one kind only.
class LaporanMutasiStokCabangPage : public BranchReportPage {
    Q_OBJECT
public:
    explicit LaporanMutasiStokCabangPage(const QVariantMap &cabang, QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;
    QString jenis() const { return m_jenis; }

protected:
    Reader reader() override;
    QStringList summary() const override { return {}; }

private:
    QString m_jenis;
};

// Turnover per day of every sale rung up, optionally per cash type.
class LaporanOmzetCabangPage : public BranchReportPage {
    Q_OBJECT
public:
    explicit LaporanOmzetCabangPage(const QVariantMap &cabang, QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;
    QStringList kasNames() const { return m_allKas; }
    QStringList chosenKas() const { return m_kas; }
    void setKasChosen(const QString &nama, bool chosen);

protected:
    Reader reader() override;
    QStringList summary() const override;

private:
    void addKas(const QStringList &names);
    void showKas();
    BranchReportData::Omzet m_data;
    QStringList m_allKas;
    QStringList m_kas;
    QPushButton *m_kasButton = nullptr;
};

// Products of completed sales, most sold first, optionally one category.
class LaporanProdukTerlarisCabangPage : public BranchReportPage {
    Q_OBJECT
public:
    explicit LaporanProdukTerlarisCabangPage(const QVariantMap &cabang, QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;

protected:
    Reader reader() override;
    QStringList summary() const override { return {}; }

private:
    void addKategori(const RowTable &rows);
    QComboBox *m_kategori = nullptr;
    bool m_kategoriRead = false;
};

// The stock balance of the stock-tracked products, with serial numbers.
class LaporanStokCabangPage : public BranchReportPage {
    Q_OBJECT
public:
    explicit LaporanStokCabangPage(const QVariantMap &cabang, QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;
    // The serial numbers of the product on that shown row, in a dialog.
    void showImeiList(int shownRow);

protected:
    Reader reader() override;
    QStringList summary() const override;

private:
    void updateImeiButton();
    void showImei(const QString &nama, const RowTable &imei);
    QTableView *m_view = nullptr;
    QPushButton *m_imei = nullptr;
};
