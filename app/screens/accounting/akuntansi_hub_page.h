#pragma once

#include <QWidget>
#include <memory>

class AccountingService;
class QPushButton;
class QToolButton;

// "Akuntansi & Buku Besar": posts the stored transactions into the journal
// (quietly on opening, with a message on request) and leads to the books.
class AkuntansiHubPage : public QWidget {
    Q_OBJECT

public:
    explicit AkuntansiHubPage(QWidget *parent = nullptr);
    ~AkuntansiHubPage() override;

    void sinkronkanTransaksi(bool isInitial = false);
    bool isBusy() const { return m_busy; }

private:
    void setBusy(bool busy);
    void open(const QString &screen);

    std::unique_ptr<AccountingService> m_service;
    bool m_busy = false;
    QToolButton *m_syncAction = nullptr;
    QPushButton *m_syncButton = nullptr;
};
