#pragma once

#include "lan_protocol.h"
#include "local_server_service.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QHttpServerRequest;

// What the LAN master's routes share: the connection they answer once, the
// form of their answers and what refuses a push as it stands.
namespace lan::master {

// A connection as its route sees it.
class Answering : public QObject {
public:
    explicit Answering(QObject *parent)
        : QObject(parent)
    {
    }
    // Whether the peer is still there to take the answer.
    virtual bool peerConnected() const = 0;
    // The whole request is in and the master works on it: no time limit of
    // the peer runs out meanwhile.
    virtual void startWork() = 0;
    // Sends the one answer (now or after its delay) and closes.
    virtual void answer(const LocalServerService::Reply &r) = 0;
};

inline const QString kLoadFailed = QStringLiteral("Gagal memuat master data.");
inline const QString kPushFailed = QStringLiteral("Gagal memproses sinkronisasi transaksi.");
inline const QString kWrongDeviceKey = QStringLiteral(
    "Perangkat ini bukan perangkat %1 yang terdaftar di Master (kunci perangkat tidak cocok), sehingga tidak ada "
    "transaksi yang disimpan. Pakai kode perangkat lain, atau minta Master menghapus pasangan perangkat lama.");
inline const QByteArray kJson = QByteArrayLiteral("application/json");
inline const QString kTooLarge = QStringLiteral("Data sinkronisasi terlalu besar.");

inline LocalServerService::Reply json(int status, const QByteArray &body)
{
    return { status, kJson, body, 0 };
}

inline LocalServerService::Reply error(int status, const QString &message)
{
    return json(status, lan::statusBody(QStringLiteral("error"), message));
}

// A header of the request by its name, in any case.
QByteArray header(const QHttpServerRequest &request, const QString &name);

// Thrown for a request that is larger than the master takes.
struct TooLarge { };
// Thrown for a push the master refuses as it stands (400 with the text).
struct BadPush {
    QString message;
};

} // namespace lan::master
