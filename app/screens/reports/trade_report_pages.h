#pragma once

#include "report_page.h"
#include "reports/report_data_trade.h"

#include <optional>

class QComboBox;

// The log of stock conversions, newest first.
class LaporanKonversiPage : public ReportPage {
    Q_OBJECT
public:
    explicit LaporanKonversiPage(QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;

protected:
    Read read() override;
    QStringList summary() const override { return {}; }
};

// Purchases from suppliers by the time they were recorded.
class LaporanPembelianPage : public ReportPage {
    Q_OBJECT
public:
    explicit LaporanPembelianPage(QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;

protected:
    Read read() override;
    QStringList summary() const override;
};

// Sales returns or purchase returns of a period; a picked date reloads.
class LaporanReturPage : public ReportPage {
    Q_OBJECT
public:
    explicit LaporanReturPage(ReportData::ReturKind kind, QWidget *parent = nullptr);
    ReportData::ReturKind kind() const { return m_kind; }
    DocumentBuild documentBuild() const override;

protected:
    Read read() override;
    QStringList summary() const override;

private:
    ReportData::ReturKind m_kind;
};

// Turnover and commission of the workers (per sale line) or the salesmen
// (per sale), optionally of one person.
class LaporanKomisiPage : public ReportPage {
    Q_OBJECT
public:
    explicit LaporanKomisiPage(ReportData::StaffKind kind, QWidget *parent = nullptr);
    ReportData::StaffKind kind() const { return m_kind; }
    DocumentBuild documentBuild() const override;
    std::optional<qint64> chosenPerson() const;

protected:
    Read read() override;
    QStringList summary() const override;

private:
    void loadPeople();
    ReportData::StaffKind m_kind;
    QComboBox *m_person = nullptr;
};

// Rental contracts of a period with their totals; a row opens the sale.
class LaporanSewaPage : public ReportPage {
    Q_OBJECT
public:
    explicit LaporanSewaPage(QWidget *parent = nullptr);
    DocumentBuild documentBuild() const override;
    const ReportData::SewaReport &report() const { return m_report; }
    QString status() const;
    // The sale detail of the contract on that row; the report reloads when it closes.
    void openContract(int shownRow);
    // The rentals screen; the report reloads when it closes.
    void openSewaAktif();

protected:
    Read read() override;
    QStringList summary() const override;

private:
    void openAndReload(QWidget *screen);
    ReportData::SewaReport m_report;
    QComboBox *m_status = nullptr;
};
