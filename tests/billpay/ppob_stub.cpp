/*
 * Runs an HTTP server and a raw TCP port in a worker thread, so a test can block or spin its own
 * event loop while requests are answered. The test thread queues replies and reads recorded
 * requests through the outer class, and the worker takes replies and adds requests. Both sides
 * meet in the Worker's fields under one mutex.
 */
#include "ppob_stub.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

class PpobStub::Worker : public QThread {
public:
    // Guards the fields below, which the test thread and the worker both use.
    mutable QMutex mutex;
    QWaitCondition ready;
    bool started = false;
    quint16 port = 0;
    quint16 rawPort = 0;
    RawMode rawMode = RawMode::NeverAnswer;
    QHash<QString, QList<Reply>> replies;
    QList<Request> recorded;
    int rawCount = 0;

    Reply take(const QString &key)
    {
        QMutexLocker lock(&mutex);
        QList<Reply> &queue = replies[key];
        if (queue.isEmpty())
            return { 404, "application/json", R"({"status":false,"message":"tidak ada skrip"})", 0, false };
        // Taking a reply removes it only while another follows: with A and B queued, three
        // requests get A, B and B. The 404 above therefore means a key that was not scripted or
        // has been cleared.
        return queue.size() > 1 ? queue.takeFirst() : queue.first();
    }

protected:
    void run() override
    {
        QHttpServer server;
        auto handler = [this](const QString &script, const QHttpServerRequest &req, QHttpServerResponder &&responder) {
            Request r;
            switch (req.method()) {
            case QHttpServerRequest::Method::Get:
                r.method = QStringLiteral("GET");
                break;
            case QHttpServerRequest::Method::Post:
                r.method = QStringLiteral("POST");
                break;
            default:
                r.method = QStringLiteral("OTHER");
            }
            r.path = req.url().path();
            r.query = req.query();
            r.headers = req.headers();
            r.body = req.body();
            {
                QMutexLocker lock(&mutex);
                // Recorded before the reply is chosen, so a dropped or delayed request already
                // shows in requests().
                recorded.append(r);
            }
            const Reply reply = take(script + QLatin1Char('?') + r.action());
            // The sleep runs without the mutex, so the test can go on reading and scripting. It
            // does hold up the worker's event loop, and other connections wait meanwhile.
            if (reply.delayMs > 0)
                QThread::msleep(reply.delayMs);
            if (reply.drop) {
                responder.socket()->abort();
                return;
            }
            responder.write(reply.body, reply.contentType, static_cast<QHttpServerResponder::StatusCode>(reply.status));
        };
        // The argument is the script's file name: a request for auth.php with action=login looks
        // up the key "auth.php?login".
        server.route(QStringLiteral("/ZorvoOffline_API/<arg>"), handler);
        QTcpServer raw;
        QObject::connect(&raw, &QTcpServer::newConnection, &raw, [this, &raw] {
            while (QTcpSocket *s = raw.nextPendingConnection()) {
                RawMode mode;
                {
                    // The mode is read once per connection, so a later setRawMode affects new
                    // connections only.
                    QMutexLocker lock(&mutex);
                    ++rawCount;
                    mode = rawMode;
                }
                if (mode == RawMode::CloseAtOnce) {
                    s->abort();
                    s->deleteLater();
                } else if (mode == RawMode::Garbage) {
                    QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                        s->readAll();
                        s->write(QByteArray("\x01\x02 ini bukan HTTP \xff\r\n\r\n", 22));
                        s->flush();
                        s->disconnectFromHost();
                    });
                }
                // NeverAnswer: the socket stays open and silent.
            }
        });
        const quint16 p = server.listen(QHostAddress::LocalHost, 0);
        raw.listen(QHostAddress::LocalHost, 0);
        {
            // Published after both listen calls, so the constructor wakes up to final port
            // numbers.
            QMutexLocker lock(&mutex);
            port = p;
            rawPort = raw.serverPort();
            started = true;
            ready.wakeAll();
        }
        exec();
    }
};

QByteArray PpobStub::Request::header(const QByteArray &name) const
{
    // HTTP header names ignore case. An absent header and an empty one both give an empty value
    // here; hasHeader tells them apart.
    for (const auto &[k, v] : headers) {
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

bool PpobStub::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

PpobStub::PpobStub()
    : m_worker(new Worker)
{
    // The loop covers a worker that was ready before the wait began as well as a wake-up without
    // cause.
    m_worker->start();
    QMutexLocker lock(&m_worker->mutex);
    while (!m_worker->started)
        m_worker->ready.wait(&m_worker->mutex);
}

PpobStub::~PpobStub()
{
    // The servers live on the stack of run(), so the thread must have finished before the Worker
    // is deleted.
    m_worker->quit();
    m_worker->wait();
    delete m_worker;
}

QUrl PpobStub::origin() const
{
    QMutexLocker lock(&m_worker->mutex);
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_worker->port));
}

QUrl PpobStub::rawOrigin() const
{
    QMutexLocker lock(&m_worker->mutex);
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_worker->rawPort));
}

void PpobStub::setRawMode(RawMode mode)
{
    QMutexLocker lock(&m_worker->mutex);
    m_worker->rawMode = mode;
}

void PpobStub::script(const QString &key, const Reply &reply)
{
    QMutexLocker lock(&m_worker->mutex);
    m_worker->replies[key].append(reply);
}

void PpobStub::scriptJson(const QString &key, const QByteArray &json, int delayMs)
{
    script(key, { 200, "application/json", json, delayMs, false });
}

void PpobStub::scriptDrop(const QString &key, int delayMs)
{
    script(key, { 200, "application/json", {}, delayMs, true });
}

void PpobStub::clearScript(const QString &key)
{
    QMutexLocker lock(&m_worker->mutex);
    m_worker->replies.remove(key);
}

QList<PpobStub::Request> PpobStub::requests() const
{
    QMutexLocker lock(&m_worker->mutex);
    // Returns a copy, which the caller can walk through without the lock while the worker adds
    // more.
    return m_worker->recorded;
}

QList<PpobStub::Request> PpobStub::requestsFor(const QString &action) const
{
    QList<Request> out;
    // Matches the action alone: "riwayat" returns the requests to transaksi.php and to
    // deposit.php, so callers who need one of them must look at the path.
    for (const Request &r : requests()) {
        if (r.action() == action)
            out.append(r);
    }
    return out;
}

int PpobStub::rawConnections() const
{
    QMutexLocker lock(&m_worker->mutex);
    return m_worker->rawCount;
}
