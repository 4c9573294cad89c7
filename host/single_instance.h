#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// One program works on a shop's file at a time: a second program beside it
// would drop none of SQLite's locks by itself, but whatever it does to the
// file (a restore, its own close) it does as if the till were not there. The
// first start holds a lock beside the shop's file; a second start finds it,
// asks the first to come forward, and closes.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // `shopFolder`: the folder of the shop's file.
    explicit SingleInstance(const QString &shopFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Whether this is the only program on the shop's folder. When it is not,
    // the first one has been asked to come forward. A folder where no lock can
    // be made (a write-protected one) is not refused here: the program then
    // says why it cannot open the shop's file.
    // `waitMs`: how long to wait for a program that is closing (a restart).
    bool claim(int waitMs = 0);

    // What the second start tells the cashier.
    static QString alreadyOpenText();

signals:
    // A second start asked this program to come forward.
    void raiseRequested();

private:
    QString m_folder;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
