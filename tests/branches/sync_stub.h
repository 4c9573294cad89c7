#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

// A loopback stand-in of the maker's branch sync service: QHttpServer on
// 127.0.0.1 (port 0) in a thread of its own, answering each path under
// /api/sync/ with scripted replies and recording every request.
class SyncStub {
public:
    struct Reply {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        int delayMs = 0;
    };
    struct Request {
        QString method;
        QString path; // the file name after /api/sync/
        QUrlQuery query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
    };

    SyncStub();
    ~SyncStub();

    QUrl origin() const; // http://127.0.0.1:<port>

    // Replies queue per path; the last one repeats. Unscripted paths answer 404.
    void script(const QString &path, const Reply &reply);
    void scriptJson(const QString &path, const QByteArray &json, int status = 200);
    void clearScript(const QString &path);

    QList<Request> requests() const;
    QList<Request> requestsFor(const QString &path) const;

private:
    class Worker;
    Worker *m_worker;
};

// One part of a multipart/form-data body.
struct FormPart {
    QByteArray disposition;
    QByteArray contentType;
    QByteArray body;
};
// The parts of a recorded multipart request, by its Content-Type boundary.
QList<FormPart> formParts(const SyncStub::Request &request);
