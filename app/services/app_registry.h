#pragma once

#include <QObject>
#include <QString>

// The holder of the shared objects of one database engine. Built by MyApp for
// the active engine and discarded as a whole when the engine changes; for now
// it carries only its identity.
class AppRegistry : public QObject
{
    Q_OBJECT

public:
    explicit AppRegistry(const QString &engine, QObject *parent = nullptr);

    QString engine() const { return m_engine; }
    // "provider_" followed by the engine value it was built for.
    QString key() const { return keyFor(m_engine); }
    static QString keyFor(const QString &engine);

private:
    QString m_engine;
};
