#pragma once

#include "database/database.h"

#include <QWidget>

class QDialog;
class QLabel;
class QVBoxLayout;
class QWidget;

// "Hutang - <customer>": one customer's open invoices, oldest first, with
// an instalment on one invoice, a pay-off over all of them and the billing
// card.
class DetailHutangPage : public QWidget {
    Q_OBJECT

public:
    DetailHutangPage(const QString &namaPelanggan, const QString &noHp, QWidget *parent = nullptr);

    const Rows &listHutang() const { return m_listHutang; }
    qint64 totalSisaHutang() const;
    void loadDetailHutang();

    // The dialogs; each returns the dialog it opened.
    QDialog *bayarCicilan(const Row &invoice);
    QDialog *pelunasanSekaligus();
    // The billing card's preview sheet (none for an empty list).
    QDialog *onTapKartuTagihanWa();

private:
    QString shownName() const;
    void rebuild();
    QWidget *invoiceCard(const Row &invoice);
    QDialog *amountDialog(const QString &objectName, const QString &title, const QString &confirmText, qint64 limit,
        const QString &overLimit, std::function<void(qint64 amount, const QString &kas, const QString &writeKey)> pay,
        std::function<qint64()> limitNow);

    QString m_nama;
    QString m_noHp;
    Rows m_listHutang;
    QLabel *m_title = nullptr;
    QWidget *m_actions = nullptr;
    QWidget *m_header = nullptr;
    QLabel *m_headerCount = nullptr;
    QLabel *m_headerTotal = nullptr;
    QVBoxLayout *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_bottom = nullptr;
};
