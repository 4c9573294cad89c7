#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A platform facility the host offers the application: file dialogs, printing,
// URL opening and so on. Header-only: the host and the application library each
// compile it, and neither links the other.
class Plugin {
public:
    virtual ~Plugin() = default;
    // The name the plug-in is registered and looked up under.
    virtual QString registrarName() const = 0;
};

// The answer of an asynchronous plug-in call, handed to its completion callback
// on the UI thread.
struct PluginReply {
    enum class Status { Done, Cancelled, Failed };

    Status status = Status::Done;
    QStringList values; // chosen paths, coordinates, ...
    QString error;

    static PluginReply done(QStringList values = {}) { return { Status::Done, std::move(values), {} }; }
    static PluginReply cancelled() { return { Status::Cancelled, {}, {} }; }
    static PluginReply failed(QString error) { return { Status::Failed, {}, std::move(error) }; }

    bool ok() const { return status == Status::Done; }
    bool isCancelled() const { return status == Status::Cancelled; }
    QString value() const { return values.value(0); }
};

using PluginCallback = std::function<void(const PluginReply &)>;

// The plug-ins in the order they were registered. The host fills it at start
// and owns the plug-ins; the application only looks them up.
class PluginRegistry {
public:
    // Registering a name again replaces the earlier plug-in in its place.
    void add(std::unique_ptr<Plugin> plugin)
    {
        if (!plugin)
            return;
        const QString name = plugin->registrarName();
        for (auto &p : m_plugins) {
            if (p->registrarName() == name) {
                p = std::move(plugin);
                return;
            }
        }
        m_plugins.push_back(std::move(plugin));
    }

    Plugin *find(const QString &name) const
    {
        for (const auto &p : m_plugins) {
            if (p->registrarName() == name)
                return p.get();
        }
        return nullptr;
    }

    // Looked up by the interface's registrar name rather than by RTTI, which
    // does not reliably cross the boundary between the two binaries.
    template<typename T> T *get() const { return static_cast<T *>(find(QString::fromLatin1(T::kRegistrarName))); }

    QStringList names() const
    {
        QStringList out;
        for (const auto &p : m_plugins)
            out << p->registrarName();
        return out;
    }

    bool isEmpty() const { return m_plugins.empty(); }
    void clear() { m_plugins.clear(); }

private:
    std::vector<std::unique_ptr<Plugin>> m_plugins;
};
