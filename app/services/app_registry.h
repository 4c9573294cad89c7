#pragma once

#include "database/database_source.h"
#include "database/db_error.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

// The shared objects of one database engine, looked up by type: the
// repositories of every area (the MySQL class when the engine is exactly
// "mysql", else the SQLite one), the theme and the long-lived controllers
// that the areas above hand in (provide()). Built by MyApp for the active
// engine and discarded as a whole when the engine changes.
//
// Lazy entries are made at their first lookup, eager ones when the registry
// is built; the eager ones hand their repository to the static holders
// (ImportHelper, FakturHelper, AuthService, AuditLogger, PointsHelper,
// PointsRuleEngine, PromoBeliTebusHelper). When the registry goes, every
// holder still pointing into it is cleared, so nothing can reach a
// repository that is gone. Making an entry opens no connection.
class AppRegistry : public QObject {
    Q_OBJECT

public:
    enum class Creation { Lazy, Eager };

    explicit AppRegistry(const QString &engine, QObject *parent = nullptr);
    ~AppRegistry() override;

    QString engine() const { return m_engine; }
    bool isMysql() const { return m_engine == QLatin1String("mysql"); }
    // "provider_" followed by the engine value it was built for.
    QString key() const { return keyFor(m_engine); }
    static QString keyFor(const QString &engine);

    // The registry built last that still exists, or null.
    static AppRegistry *current();
    // The database handle of the engine in use: the current registry's, or
    // the stored choice's before one is built.
    static DatabaseSource activeDatabaseSource();

    // The engine chosen in the preferences ("desktop_db_engine"): the one
    // place that reads it. "sqlite" when unset or unreadable.
    static QString storedEngine();
    // Stores the engine choice ("sqlite" or "mysql") for storedEngine() and
    // the next start. Throws DbError when the preferences cannot be written.
    static void storeEngine(const QString &engine);

    // Opens this registry's engine (the local file, or the server's pool) so
    // that its repositories can work. Throws DbError with the engine's reason.
    void openEngine() const;

    // An entry for an object whose class lives above this layer (the till's
    // and the purchase screen's controllers): its area hands the factory in
    // at start-up, before any registry is built, and every registry built
    // after carries the entry, after its own, in the order given. Providing
    // a type again replaces its factory.
    template<class T>
    static void provide(
        const char *name, Creation creation, bool notifier, std::function<std::shared_ptr<T>(AppRegistry &)> factory)
    {
        Provided p { QString::fromLatin1(name), std::type_index(typeid(T)), creation, notifier,
            [factory](AppRegistry &r) { return std::static_pointer_cast<void>(factory(r)); } };
        addProvided(std::move(p));
    }

    // The entry's object, made on first use. Throws DbError for a type the
    // registry has no entry for.
    template<class T> T &get() { return *shared<T>(); }

    template<class T> std::shared_ptr<T> shared() { return std::static_pointer_cast<T>(object(typeid(T))); }

    // As get(), and calls `onChange` in the context of `subscriber` on each
    // change notification of the entry, until either goes. Notifier entries
    // only (their type has a changed() signal).
    template<class T, class F> T &watch(QObject *subscriber, F &&onChange)
    {
        T &obj = get<T>();
        QObject::connect(&obj, &T::changed, subscriber, std::forward<F>(onChange));
        return obj;
    }

    template<class T> bool isCreated() const
    {
        const Entry *e = find(typeid(T));
        return e && e->object;
    }

    // The looked-up type names in table order.
    QStringList entryNames() const;
    Creation creationOf(const QString &typeName) const;
    bool isNotifier(const QString &typeName) const;

private:
    struct Entry {
        QString name;
        std::type_index type;
        Creation creation;
        bool notifier;
        std::function<std::shared_ptr<void>()> factory;
        std::function<void(const std::shared_ptr<void> &)> effect;
        std::shared_ptr<void> object;
    };

    struct Provided {
        QString name;
        std::type_index type;
        Creation creation;
        bool notifier;
        std::function<std::shared_ptr<void>(AppRegistry &)> factory;
    };
    static void addProvided(Provided provided);
    static std::vector<Provided> &providedEntries();

    template<class T>
    void add(const char *name, Creation creation, bool notifier, std::function<std::shared_ptr<T>()> factory,
        std::function<void(const std::shared_ptr<T> &)> effect = {})
    {
        Entry e { QString::fromLatin1(name), std::type_index(typeid(T)), creation, notifier,
            [factory] { return std::static_pointer_cast<void>(factory()); }, {}, {} };
        if (effect)
            e.effect = [effect](const std::shared_ptr<void> &p) { effect(std::static_pointer_cast<T>(p)); };
        m_entries.push_back(std::move(e));
    }

    void declareEntries();
    void releaseHolders();
    const Entry *find(std::type_index type) const;
    std::shared_ptr<void> object(std::type_index type);

    QString m_engine;
    std::vector<Entry> m_entries;
};
