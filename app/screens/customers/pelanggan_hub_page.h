#pragma once

#include <QWidget>

class QLabel;

// "Menu Pelanggan": the way to the customer list and the savings page, each
// card with its live figure (customers, total savings held).
class PelangganHubPage : public QWidget {
    Q_OBJECT

public:
    explicit PelangganHubPage(QWidget *parent = nullptr);

    void loadCounts();
    QString dataSubtitle() const;
    QString tabunganSubtitle() const;

private:
    void openScreen(const QString &className);

    int m_jumlah = 0;
    double m_totalSaldo = 0;
    bool m_loading = true;
    QLabel *m_dataSub = nullptr;
    QLabel *m_tabunganSub = nullptr;
};
