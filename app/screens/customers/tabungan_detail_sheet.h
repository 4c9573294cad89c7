#pragma once

#include "database/database.h"

#include <QDialog>
#include <QVariantMap>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

// One customer's savings: the stored balance, the latest 100 movements of
// every kind, and the ways to deposit and withdraw.
class TabunganDetailSheet : public QDialog {
    Q_OBJECT

public:
    using Action = std::function<void(const QVariantMap &customer, std::function<void()> done)>;

    TabunganDetailSheet(qint64 customerId, const QVariantMap &customer, QWidget *parent = nullptr);

    void setActions(Action onSetor, Action onTarik);
    void loadDetail();
    double saldo() const { return m_saldo; }
    const Rows &mutasi() const { return m_mutasi; }

    // Label, sign and colour of a movement kind.
    struct Kind {
        QString label;
        QChar sign;
        QColor color;
    };
    static Kind kindOf(const QString &jenis);

private:
    QVariantMap latestCustomer() const;
    QWidget *movementRow(const QVariantMap &m, int index);

    qint64 m_id;
    QVariantMap m_customer;
    double m_saldo = 0;
    Rows m_mutasi;
    Action m_onSetor;
    Action m_onTarik;
    QLabel *m_saldoLabel = nullptr;
    QPushButton *m_tarik = nullptr;
    QLabel *m_empty = nullptr;
    QVBoxLayout *m_rows = nullptr;
};
