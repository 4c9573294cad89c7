#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace billpay {

// How long the four bounded operations wait for an answer. Tests shorten them.
struct Timeouts {
    int katalogMs = 15000;
    int cekIdMs = 15000;
    int orderMs = 20000;
    int detailMs = 8000;
    int historyMs = 8000;

    static Timeouts production() { return {}; }
};

// What became of a request, beside its result map: the order step must tell
// "the service refused" from "nobody knows whether the order arrived".
enum class Delivery {
    NotSent, // no token, bad address: nothing left this machine
    NoAnswer, // sent, but no answer of the service came: the connection
              // failed, the time-out passed, or the reply was not its JSON
    Answered, // the service's own JSON object arrived
};

// The client of the maker's bill-payment web service. Every request completes
// exactly once, asynchronously, with the service's JSON object or an error map
// {status: false, message}; nothing is thrown and nothing is retried (a POST
// is never sent a second time, not even by the HTTP layer). The
// callback is dropped when its context object is gone.
class PpobApiService : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void(const QVariantMap &)>;
    using DeliveryCallback = std::function<void(const QVariantMap &, Delivery)>;

    explicit PpobApiService(QObject *parent = nullptr);
    ~PpobApiService() override;

    // The program's one client (its time-outs are the production ones).
    static PpobApiService &shared();

    void setTimeouts(const Timeouts &timeouts) { m_timeouts = timeouts; }
    Timeouts timeouts() const { return m_timeouts; }

    // The service's origin (MakerServices: the build's address unless the
    // preference ppob_base_url names another one). Invalid when this build has
    // none or it is unacceptable; requests then fail without sending anything.
    static bool isSetUp();
    static QUrl origin();
    // A page at the root of the service's host (tos, privacy_policy).
    static QUrl pageUrl(const QString &path);

    // The agent's token, kept only in the secret store. A plain value left in
    // the preferences is moved there on first read. getToken throws DbError
    // when the store cannot be read.
    static std::optional<QString> getToken();
    static void saveToken(const QString &token);
    static void removeToken();

    void login(const QString &username, const QString &password, QObject *context, Callback done);
    void registerAgent(const QString &name, const QString &username, const QString &email, const QString &phone,
        const QString &password, const QString &location, QObject *context, Callback done);
    void verifyOtp(
        const QString &username, const QString &password, const QString &otp, QObject *context, Callback done);
    void verifyToken(QObject *context, Callback done);
    void getProfile(QObject *context, Callback done);
    void getKatalogLangsung(QObject *context, Callback done);
    void cekIdPln(const QString &voId, const QString &idPelanggan, QObject *context, Callback done);
    void beliProduk(qint64 voId, const QString &noHp, const QString &idPelanggan, std::optional<double> nominal,
        double hargaJual, QObject *context, DeliveryCallback done);
    void getDetailTransaksi(qint64 trId, QObject *context, Callback done);
    void getRiwayatTransaksi(int page, int limit, QObject *context, Callback done);
    void getDepositMethods(QObject *context, Callback done);
    void createDeposit(qint64 amount, const QString &paymentKey, QObject *context, Callback done);
    void getDepositHistory(int page, QObject *context, Callback done);
    void cancelDeposit(qint64 deId, QObject *context, Callback done);

    // Ordered JSON members: the service reads the body in the documented order.
    using Members = QList<QPair<QString, QVariant>>;
    static QByteArray jsonBody(const Members &members);

    static QVariantMap errorMap(const QString &message);
    // A call counts as successful only when status is the JSON value true.
    static bool isSuccess(const QVariantMap &result);

private:
    struct Call {
        bool post = false;
        QString script;
        QString query; // after "?"
        Members body;
        bool needsToken = true;
        int timeoutMs = 0;
        QString noTokenMessage = QStringLiteral("Token tidak ada");
        QString failure;
        bool failureWithDetail = false;
    };
    void send(const Call &call, QObject *context, DeliveryCallback done);

    QNetworkAccessManager *m_nam;
    QNetworkAccessManager *m_writeNam; // POSTs, each on a fresh connection
    Timeouts m_timeouts;
};

} // namespace billpay
