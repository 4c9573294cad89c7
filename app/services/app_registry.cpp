#include "app_registry.h"

AppRegistry::AppRegistry(const QString &engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
    setObjectName(key());
}

QString AppRegistry::keyFor(const QString &engine)
{
    return QStringLiteral("provider_") + engine;
}
