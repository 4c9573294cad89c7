/*
 * Runs a small HTTP server on a worker thread, so that a test can drive a real client on its own
 * thread. The constructor returns once the port is known; the test then scripts replies, points
 * the client at origin() and afterwards inspects what was recorded. Each request is recorded first
 * and then answered from its path's queue. Both threads share the queues and the record under one
 * mutex. formParts() works apart from the server and splits a recorded upload into its parts.
 */
#include "sync_stub.h"

#include <QHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

// The mutex guards the fields below it, which the test thread and run() both use. The server
// itself is a local of run(), so it lives and dies on this thread.
class SyncStub::Worker : public QThread {
public:
    mutable QMutex mutex;
    QWaitCondition ready;
    bool started = false;
    quint16 port = 0;
    QHash<QString, QList<Reply>> replies;
    QList<Request> recorded;

    Reply take(const QString &path)
    {
        QMutexLocker lock(&mutex);
        QList<Reply> &queue = replies[path];
        if (queue.isEmpty())
            return { 404, "application/json", R"({"status":"error","message":"tidak ada skrip"})", {}, 0 };
        // With A and B queued, A is served once and B from then on. If C is scripted later, the
        // queue is B, C: B goes out once more before C takes over.
        return queue.size() > 1 ? queue.takeFirst() : queue.first();
    }

protected:
    void run() override
    {
        QHttpServer server;
        server.route(QStringLiteral("/api/sync/<arg>"), [this](const QString &path, const QHttpServerRequest &req) {
            Request r;
            r.method = req.method() == QHttpServerRequest::Method::Get ? QStringLiteral("GET")
                : req.method() == QHttpServerRequest::Method::Post     ? QStringLiteral("POST")
                                                                       : QStringLiteral("OTHER");
            r.path = path;
            r.query = req.query();
            r.headers = req.headers();
            r.body = req.body();
            {
                // The lock must end before take(), which locks the same non-recursive mutex.
                // Recording ahead of the delay lets a test see a request while its reply is still
                // pending.
                QMutexLocker lock(&mutex);
                recorded.append(r);
            }
            const Reply reply = take(path);
            // Sleeping here holds up the server's whole thread, so other requests wait as well;
            // the mutex is free meanwhile.
            if (reply.delayMs > 0)
                QThread::msleep(reply.delayMs);
            QHttpServerResponse response(
                reply.contentType, reply.body, static_cast<QHttpServerResponse::StatusCode>(reply.status));
            for (const auto &[name, value] : reply.headers)
                response.addHeader(name, value);
            return response;
        });
        // Port 0 lets the system pick a free port, which is published under the lock before the
        // constructor is woken.
        const quint16 p = server.listen(QHostAddress::LocalHost, 0);
        {
            QMutexLocker lock(&mutex);
            port = p;
            started = true;
            ready.wakeAll();
        }
        exec();
    }
};

// The first match wins if a name repeats. A missing header and an empty one both give an empty
// array; hasHeader() tells them apart.
QByteArray SyncStub::Request::header(const QByteArray &name) const
{
    for (const auto &[k, v] : headers) {
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

bool SyncStub::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

SyncStub::SyncStub()
    : m_worker(new Worker)
{
    m_worker->start();
    QMutexLocker lock(&m_worker->mutex);
    // Testing the flag in a loop covers both a spurious wake-up and a worker that was ready before
    // this wait began.
    while (!m_worker->started)
        m_worker->ready.wait(&m_worker->mutex);
}

// The thread must have finished before it is deleted, as destroying a running QThread is fatal.
SyncStub::~SyncStub()
{
    m_worker->quit();
    m_worker->wait();
    delete m_worker;
}

QUrl SyncStub::origin() const
{
    QMutexLocker lock(&m_worker->mutex);
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_worker->port));
}

void SyncStub::script(const QString &path, const Reply &reply)
{
    QMutexLocker lock(&m_worker->mutex);
    m_worker->replies[path].append(reply);
}

void SyncStub::scriptJson(const QString &path, const QByteArray &json, int status)
{
    script(path, { status, "application/json", json, {}, 0 });
}

// Drops the repeating last reply as well, so the path answers 404 until scripted again.
void SyncStub::clearScript(const QString &path)
{
    QMutexLocker lock(&m_worker->mutex);
    m_worker->replies.remove(path);
}

QList<SyncStub::Request> SyncStub::requests() const
{
    // Returns a snapshot taken under the lock; later requests do not show up in it.
    QMutexLocker lock(&m_worker->mutex);
    return m_worker->recorded;
}

QList<SyncStub::Request> SyncStub::requestsFor(const QString &path) const
{
    QList<Request> out;
    for (const Request &r : requests()) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

QList<FormPart> formParts(const SyncStub::Request &request)
{
    const QByteArray type = request.header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return {};
    QByteArray boundary = type.mid(at + 9);
    // Drops the optional quotes, which are not part of the delimiter in the body.
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    QList<FormPart> parts;
    qsizetype pos = request.body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after a delimiter mark the end of the whole body.
        if (request.body.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF
        const qsizetype headersEnd = request.body.indexOf("\r\n\r\n", pos);
        // The line break before a delimiter belongs to the delimiter, so it is searched for
        // together with it and stays out of the part's body.
        const qsizetype next = request.body.indexOf(QByteArray(QByteArray("\r\n") + delimiter), headersEnd);
        if (headersEnd < 0 || next < 0)
            break;
        FormPart part;
        for (const QByteArray &line : request.body.mid(pos, headersEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-disposition:"))
                part.disposition = l.mid(20).trimmed();
            else if (l.toLower().startsWith("content-type:"))
                part.contentType = l.mid(13).trimmed();
        }
        // With headersEnd 60 and next 100, the body starts at 64, past the blank line, and is 36
        // bytes long.
        part.body = request.body.mid(headersEnd + 4, next - headersEnd - 4);
        parts.append(part);
        // Skips the line break to land on the delimiter itself, where the loop expects pos to be.
        pos = next + 2;
    }
    return parts;
}
