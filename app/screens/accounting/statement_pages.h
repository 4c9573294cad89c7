#pragma once

#include "accounting/accounting_service.h"

#include <QDate>
#include <QWidget>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;
class StatementTableModel;

// "Buku Besar": one account's opening balance, the period's lines with the
// balance after each, the period totals and the closing balance.
class BukuBesarPage : public QWidget {
    Q_OBJECT
    // While its rows are being read.
    Q_PROPERTY(bool busy READ isBusy)

public:
    explicit BukuBesarPage(QWidget *parent = nullptr);
    ~BukuBesarPage() override;

    void initData();
    // Reads the chosen account's lines off the window's thread.
    void loadData();
    void setPeriod(const QDate &start, const QDate &end);
    StatementTableModel *model() const { return m_model; }
    bool isBusy() const { return m_loading; }

private:
    void refreshState();
    void refreshChip();
    void fitColumns();

    std::unique_ptr<AccountingService> m_service;
    QList<CoaModel> m_accounts;
    std::optional<CoaModel> m_chosen;
    bool m_loading = true;
    quint64 m_generation = 0;
    AccountingService::BukuBesar m_figures;
    QComboBox *m_akun = nullptr;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QPushButton *m_bulanIni = nullptr;
    QLabel *m_saldoAwal = nullptr;
    QLabel *m_debit = nullptr;
    QLabel *m_kredit = nullptr;
    QLabel *m_saldoAkhir = nullptr;
    QStackedWidget *m_stack = nullptr;
    QTableView *m_table = nullptr;
    StatementTableModel *m_model = nullptr;
};

// "Neraca Saldo": every account with lines up to a date, its balance in the
// debit or the credit column, and whether the columns agree.
class NeracaSaldoPage : public QWidget {
    Q_OBJECT
    // While its figures are being read.
    Q_PROPERTY(bool busy READ isBusy)

public:
    explicit NeracaSaldoPage(QWidget *parent = nullptr);
    ~NeracaSaldoPage() override;

    // Reads the figures off the window's thread.
    void loadData();
    void setDate(const QDate &date);
    StatementTableModel *model() const { return m_model; }
    bool isBusy() const { return m_loading; }

private:
    void refreshState();

    bool m_loading = true;
    quint64 m_generation = 0;
    AccountingService::NeracaSaldo m_figures;
    QDateEdit *m_date = nullptr;
    QLabel *m_dateLabel = nullptr;
    QVBoxLayout *m_bannerSlot = nullptr;
    QWidget *m_banner = nullptr;
    QStackedWidget *m_stack = nullptr;
    QTableView *m_table = nullptr;
    StatementTableModel *m_model = nullptr;
    QLabel *m_totalDebit = nullptr;
    QLabel *m_totalKredit = nullptr;
};

// "Laporan Laba Rugi": revenue, cost of goods sold and expenses of a period,
// the gross and the net result.
class LabaRugiPage : public QWidget {
    Q_OBJECT
    // While its figures are being read.
    Q_PROPERTY(bool busy READ isBusy)

public:
    explicit LabaRugiPage(QWidget *parent = nullptr);
    ~LabaRugiPage() override;

    // Reads the figures off the window's thread.
    void loadData();
    void setPeriod(const QDate &start, const QDate &end);

    bool isBusy() const { return m_loading; }

private:
    void rebuild();

    bool m_loading = true;
    quint64 m_generation = 0;
    QWidget *m_loadingLabel = nullptr;
    AccountingService::LabaRugi m_figures;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_content = nullptr;
};

// "Neraca Keuangan": assets, liabilities and equity as of a date, with the
// current earnings and the balance check.
class NeracaKeuanganPage : public QWidget {
    Q_OBJECT
    // While its figures are being read.
    Q_PROPERTY(bool busy READ isBusy)

public:
    explicit NeracaKeuanganPage(QWidget *parent = nullptr);
    ~NeracaKeuanganPage() override;

    // Reads the figures off the window's thread.
    void loadData();
    void setDate(const QDate &date);

    bool isBusy() const { return m_loading; }

private:
    void rebuild();

    bool m_loading = true;
    quint64 m_generation = 0;
    QWidget *m_loadingLabel = nullptr;
    AccountingService::Neraca m_figures;
    QDateEdit *m_date = nullptr;
    QLabel *m_dateLabel = nullptr;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_content = nullptr;
};
