#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <stdexcept>

// A failure of the preference store while the usage reports start.
class AnalyticsError : public std::runtime_error {
public:
    explicit AnalyticsError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

class QNetworkAccessManager;

// Opt-in usage reports: keeps the consent, the installation identifier and the
// pending events, and posts each event at once as one report to the maker's
// service. Nothing is sent without consent; a failed report is dropped.
class AnalyticsService {
public:
    static AnalyticsService &instance();

    // Runs once per process; later calls return at once. Throws AnalyticsError
    // when the preference store cannot be read or written.
    void init();
    // Re-reads the store's name, address and phone from the store profile.
    void refreshStoreProfile();
    // Records an event while consent is on; otherwise forgets it.
    void trackEvent(const QString &name);
    // Stores the user's answer; consenting records "opt_in_analytics". Throws
    // AnalyticsError when the preference store cannot be written.
    void setConsent(bool consent);

    bool initialized() const { return m_initialized; }
    bool consent() const { return m_consent; }
    bool hasPrompted() const { return m_hasPrompted; }
    QString uuid() const { return m_uuid; }
    QString appVersion() const { return m_appVersion; }
    QString osVersion() const { return m_osVersion; }
    QString deviceBrand() const { return m_deviceBrand; }
    QString tokoNama() const { return m_tokoNama; }
    QString tokoAlamat() const { return m_tokoAlamat; }
    QString tokoHp() const { return m_tokoHp; }
    QList<QVariantMap> actions() const { return m_actions; }

    // A fresh installation identifier: version-4 form, variant digit "a".
    static QString generateUuid();
    // The system text of the report: "Windows " and the major version there.
    static QString systemVersionText();

    // The report as sent: its keys in the service's order. Takes the pending
    // records given, not the service's own.
    QByteArray reportBody(const QList<QVariantMap> &actions) const;
    // The service's address: preference `analytics_base_url`, else the
    // build's (MakerServices); empty when neither is set, and then nothing is
    // sent. Only https, or http to this machine, is used.
    static QString baseUrl();
    static bool addressAllowed(const QUrl &url);
    static constexpr int kDeadlineMs = 15000;
    static inline const QString kBaseUrlKey = QStringLiteral("analytics_base_url");
    static bool isSetUp() { return !baseUrl().isEmpty(); }

    // Tests only: reports go to `sink` in place of the network (empty: the
    // network again). resetForTests() empties it.
    static void setReportSinkForTests(std::function<void(const QByteArray &body)> sink);

    // Tests only: back to the state before init.
    void resetForTests();

private:
    AnalyticsService() = default;
    void readDeviceInfo();
    void sendPending();

    bool m_initialized = false;
    bool m_consent = false;
    bool m_hasPrompted = false;
    QString m_uuid;
    QString m_appVersion = QStringLiteral("unknown");
    QString m_osVersion = QStringLiteral("unknown");
    QString m_deviceBrand = QStringLiteral("unknown");
    QString m_tokoNama;
    QString m_tokoAlamat;
    QString m_tokoHp;
    QList<QVariantMap> m_actions;
    QList<QVariantMap> m_screens; // nothing adds screen records; sent empty
    QNetworkAccessManager *m_network = nullptr;
};
