#pragma once

#include "report_page.h"

#include <QStringList>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Sales of one day, or of all days, newest first, narrowed by invoice number.
class LaporanPenjualanPage : public ReportPage {
    Q_OBJECT
public:
    explicit LaporanPenjualanPage(QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;
    std::optional<QDate> chosenDate() const { return m_date; }
    void chooseDate(const QDate &date);
    void resetFilter();

protected:
    Read read() override;
    QStringList summary() const override;

private:
    void applySearch();
    std::optional<QDate> m_date;
    QLineEdit *m_search = nullptr;
    bool m_quiet = false;
};

class LaporanOmzetPage : public ReportPage {
    Q_OBJECT
public:
    explicit LaporanOmzetPage(QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;
    QStringList chosenKas() const { return m_kas; }
    void setKasChosen(const QString &nama, bool chosen);
    // The cash-type sheet: one tick box per cash type and "Selesai".
    void openKasSelector();

protected:
    Read read() override;
    QStringList summary() const override;

private:
    void loadKas();
    void showKas();
    QStringList m_allKas;
    QStringList m_kas;
    QPushButton *m_kasButton = nullptr;
};

class LaporanProdukTerlarisPage : public ReportPage {
    Q_OBJECT
public:
    explicit LaporanProdukTerlarisPage(QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;

protected:
    Read read() override;
    // The totals, read with the rows off the window's thread.
    QStringList summary() const override;

private:
    QStringList m_summary;
    QComboBox *m_kategori = nullptr;
};

class LaporanKonsumenPage : public ReportPage {
    Q_OBJECT
public:
    explicit LaporanKonsumenPage(QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;

protected:
    Read read() override;
};

class LaporanSaldoStokPage : public ReportPage {
    Q_OBJECT
public:
    explicit LaporanSaldoStokPage(QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;
    // The serial numbers in stock of the product on a shown card, in a sheet.
    void showImeiList(int shownRow);

protected:
    Read read() override;
    // The totals, read with the rows off the window's thread.
    QStringList summary() const override;

private:
    QStringList m_summary;
};

class LaporanMutasiStokPage : public ReportPage {
    Q_OBJECT
public:
    explicit LaporanMutasiStokPage(QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;
    QString jenis() const { return m_jenis; }

protected:
    Read read() override;
    QStringList summary() const override;

private:
    QString m_jenis;
};

class LaporanBukuBesarZorvo : public ReportPage {
    Q_OBJECT
public:
    explicit LaporanBukuBesarZorvo(QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;
    // The movements of the shift on the chosen row, in a dialog.
    void showSessionDetails(int shownRow);

protected:
    Read read() override;
    void rowsShown(bool shown) override;

private:
    QLabel *m_periode = nullptr;
    QLabel *m_count = nullptr;
};
