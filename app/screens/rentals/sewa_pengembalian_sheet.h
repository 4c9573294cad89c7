#pragma once

#include "database/write_key.h"
#include "rentals/sewa_return.h"
#include "sewa_sheets.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The check-out of one rental contract: what comes back, how late, the
// suggested fine, an extra charge and the amount to collect; "Konfirmasi"
// closes the contract in one write. Everything shown is fixed at opening.
class SewaPengembalianSheet : public QDialog {
    Q_OBJECT

public:
    SewaPengembalianSheet(const Row &contract, const SewaSheetContext &context, QWidget *parent = nullptr);

    const SewaReturn::Plan &plan() const { return m_plan; }
    void confirm();

signals:
    // The return is stored. `rowCopy` is the contract as the return left it:
    // its actual return time, its total with what the return charged and
    // what was paid.
    void returned(const QString &catatan, const Rows &lines, const QString &jenisKas, const Row &rowCopy,
        double sisaKurangBayar, double denda, double biayaTambahan, const QString &labelBiayaTambahan);

private:
    void build(const SewaSheetContext &context);
    void refresh();
    double fee() const;
    double extra() const;

    Row m_contract;
    SewaReturn::Plan m_plan;
    QString m_jenisKas;
    bool m_processing = false;
    HeldWriteKey m_saveKey; // kept across presses: a second one after a lost answer stores nothing twice

    QLineEdit *m_fee = nullptr;
    QLineEdit *m_extraLabel = nullptr;
    QLineEdit *m_extra = nullptr;
    QLineEdit *m_note = nullptr;
    QLabel *m_sumDenda = nullptr;
    QWidget *m_extraRow = nullptr;
    QLabel *m_extraRowLabel = nullptr;
    QLabel *m_extraRowAmount = nullptr;
    QLabel *m_total = nullptr;
    QWidget *m_kasBox = nullptr;
    QComboBox *m_kas = nullptr;
    QPushButton *m_confirm = nullptr;
};

// After a stored return: print the proof or send it by WhatsApp.
class SewaReturnSuccessDialog : public QDialog {
    Q_OBJECT

public:
    SewaReturnSuccessDialog(const QString &catatan, const Rows &lines, const QString &jenisKas, const Row &rowCopy,
        double sisaKurangBayar, double denda, double biayaTambahan, const QString &labelBiayaTambahan, QWidget *parent);
};
