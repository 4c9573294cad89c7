#pragma once

#include "report_page.h"
#include "reports/report_data_finance.h"

class QLabel;
class QTableView;

// Credit sales of the period: a recap per customer and the invoices.
class LaporanHutangPage : public ReportPage {
    Q_OBJECT
public:
    explicit LaporanHutangPage(QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;
    ReportRowsModel *invoiceModel() const { return m_invoices; }

protected:
    Read read() override;
    QStringList summary() const override;
    void rowsShown(bool shown) override;

private:
    ReportRowsModel *m_invoices = nullptr;
    QTableView *m_invoiceView = nullptr;
    QLabel *m_recapHeading = nullptr;
    QLabel *m_invoiceHeading = nullptr;
};

class LaporanBiayaPage : public ReportPage {
    Q_OBJECT
public:
    explicit LaporanBiayaPage(QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;

protected:
    Read read() override;
    QStringList summary() const override;
    void rowsShown(bool shown) override;
};

class LaporanFrekuensiPage : public ReportPage {
    Q_OBJECT
public:
    explicit LaporanFrekuensiPage(QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;

protected:
    Read read() override;
    QStringList summary() const override;
};

// One horizontal bar per hour row: the busiest hour fills the width, the
// others by their share of its count (at least a twentieth).
class JamSibukChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHourBox = 40;
    static constexpr int kGap = 10;
    static constexpr int kCountBox = 48;
    static constexpr int kBarHeight = 20;
    static constexpr int kRowHeight = 28;

    explicit JamSibukChart(QWidget *parent = nullptr);
    void setRows(const RowTable &rows);
    // The bar's length at the current width, in logical pixels.
    int barWidth(int row) const;
    int fullWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<std::pair<QString, qint64>> m_bars;
    qint64 m_largest = 1;
};

class LaporanJamSibukPage : public ReportPage {
    Q_OBJECT
public:
    explicit LaporanJamSibukPage(QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;
    JamSibukChart *chart() const { return m_chart; }

protected:
    Read read() override;
    QStringList summary() const override { return {}; }
    void rowsShown(bool shown) override;

private:
    JamSibukChart *m_chart = nullptr;
    QWidget *m_chartSection = nullptr;
};

// Every completed sale as its invoice with its lines' profit and margin.
class LaporanKeuntunganPage : public ReportPage {
    Q_OBJECT
public:
    explicit LaporanKeuntunganPage(QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;
    const ReportData::FakturReport &report() const { return m_report; }

protected:
    Read read() override;
    QStringList summary() const override;
    void rowsShown(bool shown) override;

private:
    std::shared_ptr<const RowTable> m_raw = std::make_shared<const RowTable>();
    ReportData::FakturReport m_report;
};

// The consignment lines of the period by invoice, settled or still owed to
// the supplier.
class LaporanKonsinyasiPage : public ReportPage {
    Q_OBJECT
public:
    explicit LaporanKonsinyasiPage(QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;
    const ReportData::FakturReport &report() const { return m_report; }

protected:
    Read read() override;
    QStringList summary() const override;
    void rowsShown(bool shown) override;

private:
    std::shared_ptr<const RowTable> m_raw = std::make_shared<const RowTable>();
    ReportData::FakturReport m_report;
};
