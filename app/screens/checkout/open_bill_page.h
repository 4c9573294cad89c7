#pragma once

#include "database/database.h"

#include <QDialog>

class BaseTransaksiRepository;
class PenjualanController;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

// "Daftar Open Bill": the parked bills of the shop, searched by customer
// name or invoice number; a tap loads one back into the cart, the delete
// icon cancels it (stock back) after a confirmation.
class OpenBillPage : public QDialog {
    Q_OBJECT

public:
    OpenBillPage(PenjualanController &controller, BaseTransaksiRepository &repo, QWidget *parent = nullptr);

    void loadOpenBills();
    const Rows &filteredBills() const { return m_filtered; }
    void resume(qint64 id);
    // Asks, then cancels the bill.
    void deleteBill(qint64 id);

private:
    void filterBills(const QString &text);
    void fill();

    PenjualanController &m_c;
    BaseTransaksiRepository &m_repo;
    Rows m_all, m_filtered;
    QLineEdit *m_search = nullptr;
    QLabel *m_heading = nullptr;
    QStackedWidget *m_stack = nullptr;
    QListWidget *m_list = nullptr;
};
