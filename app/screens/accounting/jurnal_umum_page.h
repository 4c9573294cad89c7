#pragma once

#include "models/coa_model.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class StatementTableModel;

// "Jurnal Umum": the vouchers of a period, newest first, with their lines,
// narrowed by type; manual vouchers are entered from here.
class JurnalUmumPage : public QWidget {
    Q_OBJECT

public:
    explicit JurnalUmumPage(QWidget *parent = nullptr);

    // The newest vouchers a view shows.
    static constexpr int kLimit = 150;

    void loadData();
    void setPeriod(const QDate &start, const QDate &end);
    class JurnalManualDialog *openManualDialog();
    StatementTableModel *model() const { return m_model; }
    int voucherCount() const { return m_count; }

private:
    void refreshState();

    int m_count = 0;
    bool m_loading = true;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QComboBox *m_tipe = nullptr;
    QLabel *m_limitNote = nullptr;
    QStackedWidget *m_stack = nullptr;
    QTableView *m_table = nullptr;
    StatementTableModel *m_model = nullptr;
};

// One amount from a credit account to a debit account on a date: a balanced
// two-line voucher of type MANUAL.
class JurnalManualDialog : public QDialog {
    Q_OBJECT

public:
    JurnalManualDialog(std::function<void()> onSaved, QWidget *parent = nullptr);

    void simpanJurnal();
    // Whole rupiah from the field: digits with "." grouping only; anything
    // else, or 10^15 and above, is no amount.
    static std::optional<qint64> parseNominal(const QString &text);

private:
    std::function<void()> m_onSaved;
    QList<CoaModel> m_coa;
    bool m_saving = false;
    QDateEdit *m_date = nullptr;
    QComboBox *m_debit = nullptr;
    QComboBox *m_kredit = nullptr;
    QLineEdit *m_nominal = nullptr;
    QPlainTextEdit *m_keterangan = nullptr;
    QLabel *m_debitError = nullptr;
    QLabel *m_kreditError = nullptr;
    QLabel *m_nominalError = nullptr;
    QPushButton *m_save = nullptr;
};
