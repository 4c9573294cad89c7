#pragma once

#include "database/write_key.h"
#include "print/printer_helper.h"
#include "rentals/sewa_extension.h"
#include "sewa_sheets.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// The extension of one rental contract: more periods of its unit, an extra
// charge, payment in cash, from savings or left open; "Simpan" stores the
// extension sale and moves the due time in one write.
class SewaPerpanjangSheet : public QDialog {
    Q_OBJECT

public:
    // `saldoTabungan`: the customer's savings looked up before opening.
    SewaPerpanjangSheet(
        const Row &contract, const SewaSheetContext &context, double saldoTabungan, QWidget *parent = nullptr);

    const SewaExtension::Plan &plan() const { return m_plan; }
    int periods() const { return m_periods; }
    void save();
    // The thermal proof of a stored extension, from what the sheet shows.
    PrinterHelper::PerpanjanganSlip proofSlip(const SewaExtension::Saved &result) const;

signals:
    void saved(const SewaExtension::Saved &result);

private:
    void build(const SewaSheetContext &context);
    void refresh();
    void syncBayarDefaults();
    SewaExtension::Amounts amounts() const;

    SewaExtension::Plan m_plan;
    QString m_jenisKas;
    int m_periods = 1;
    bool m_pakaiTabungan = false;
    bool m_processing = false;
    HeldWriteKey m_saveKey; // kept across presses: a second one after a lost answer stores nothing twice

    QLabel *m_due = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_minus = nullptr;
    QLineEdit *m_extraLabel = nullptr;
    QLineEdit *m_extra = nullptr;
    QCheckBox *m_tabungan = nullptr;
    QLineEdit *m_cash = nullptr;
    QComboBox *m_kas = nullptr;
    QLineEdit *m_note = nullptr;
    QLabel *m_feeLabel = nullptr;
    QLabel *m_feeAmount = nullptr;
    QWidget *m_extraRow = nullptr;
    QLabel *m_extraRowLabel = nullptr;
    QLabel *m_extraRowAmount = nullptr;
    QLabel *m_total = nullptr;
    QWidget *m_restRow = nullptr;
    QLabel *m_rest = nullptr;
    QCheckBox *m_print = nullptr;
    QPushButton *m_save = nullptr;
};

Q_DECLARE_METATYPE(SewaExtension::Saved)
