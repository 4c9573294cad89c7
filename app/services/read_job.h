#pragma once

#include "database/own_connection.h"

#include <QObject>
#include <QString>
#include <functional>

class QThread;

// Work that can take long (a report over a year, the history of every sale,
// a LAN client storing the master's data), run on a thread of its own over
// its own connection to the shop's database, so the window keeps painting. The work runs with the shop's
// repositories reading through that connection (OwnConnection) and returns
// what puts its result on screen; that runs on the receiver's thread, never
// once the receiver is gone. The work gets copies of what it needs, never the
// receiver's widgets. The job deletes itself when done; the application waits
// for a read still running when it quits.
class ReadJob : public QObject {
    Q_OBJECT

public:
    using Apply = std::function<void()>;
    using Work = std::function<Apply()>;
    using Failed = std::function<void(const QString &why)>;

    // Over a connection like the handle of the engine in use. A failure to
    // open it or a throw of the work comes back to `failed` with its text, on
    // the receiver's thread.
    static void start(QObject *receiver, Work work, Failed failed);
    static void start(QObject *receiver, OwnConnection::Connect connect, Work work, Failed failed);

    ~ReadJob() override;

    // Whether a read of this process is still running.
    static bool anyRunning();

private:
    ReadJob();

    QThread *m_thread = nullptr;
};
