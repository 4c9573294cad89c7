#pragma once

#include <QWidget>

class QPushButton;
class QToolButton;

// "Akuntansi & Buku Besar": posts the stored transactions into the journal
// (quietly on opening, with a message on request) and leads to the books.
// The posting runs off the UI thread; the page stays usable meanwhile.
class AkuntansiHubPage : public QWidget {
    Q_OBJECT

public:
    explicit AkuntansiHubPage(QWidget *parent = nullptr);
    ~AkuntansiHubPage() override;

    void sinkronkanTransaksi(bool isInitial = false);
    bool isBusy() const { return m_busy; }

private:
    void setBusy(bool busy);
    void finish(bool isInitial, bool ok, int total, const QString &failure);
    void open(const QString &screen);

    bool m_busy = false;
    QToolButton *m_syncAction = nullptr;
    QPushButton *m_syncButton = nullptr;
};
