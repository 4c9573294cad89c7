#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <QWaitCondition>

// A loopback stand-in of the bill-payment service: QHttpServer on 127.0.0.1
// (port 0) in a thread of its own, answering each "script?action" with a
// scripted reply and recording every request, plus a raw TCP port whose
// connections are never answered, closed at once, or fed garbage.
class PpobStub {
public:
    struct Reply {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        int delayMs = 0;
        // The request is taken (recorded, as if carried out), then the
        // connection closes before any answer.
        bool drop = false;
    };
    struct Request {
        QString method;
        QString path;
        QUrlQuery query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
        QString action() const { return query.queryItemValue(QStringLiteral("action")); }
    };
    enum class RawMode { NeverAnswer, CloseAtOnce, Garbage };

    PpobStub();
    ~PpobStub();

    QUrl origin() const; // http://127.0.0.1:<port>
    QUrl rawOrigin() const;
    void setRawMode(RawMode mode);

    // key: "auth.php?login" (script, "?", action); replies queue per key, the
    // last one repeats.
    void script(const QString &key, const Reply &reply);
    void scriptJson(const QString &key, const QByteArray &json, int delayMs = 0);
    void scriptDrop(const QString &key, int delayMs = 0);
    void clearScript(const QString &key);

    QList<Request> requests() const;
    QList<Request> requestsFor(const QString &action) const;
    int rawConnections() const;

private:
    class Worker;
    Worker *m_worker;
};
