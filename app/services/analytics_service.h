#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <stdexcept>

// A failure of the preference store while the usage reports start.
class AnalyticsError : public std::runtime_error {
public:
    explicit AnalyticsError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// Opt-in usage reports: keeps the consent, the installation identifier and the
// pending events. Sending the reports is not part of this class yet; events
// only wait in `actions`.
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

    // Tests only: back to the state before init.
    void resetForTests();

private:
    AnalyticsService() = default;
    void readDeviceInfo();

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
};
