/*
 * Builds a table of repositories, notifiers and provided objects for one database engine and
 * creates each object at most once. The constructor makes the registry current, fills the table
 * through declareEntries() and creates the eager entries; the lazy ones wait for the first
 * object() call. Creating an entry may also run its effect, which hands the new object to a static
 * holder elsewhere. The destructor therefore clears those holders before it lets the objects go.
 * current() follows the registry constructed last.
 */
#include "app_registry.h"

#include "database/database_source.h"
#include "database/db_helper.h"
#include "database/mysql_helper.h"
#include "helpers/faktur_helper.h"
#include "helpers/import_helper.h"
#include "helpers/points_helper.h"
#include "helpers/points_rule_engine.h"
#include "helpers/promo_beli_tebus_helper.h"
#include "helpers/theme_provider.h"
#include "repositories/mysql/mysql_akuntansi_repository.h"
#include "repositories/mysql/mysql_audit_repository.h"
#include "repositories/mysql/mysql_auth_repository.h"
#include "repositories/mysql/mysql_biaya_repository.h"
#include "repositories/mysql/mysql_cabang_repository.h"
#include "repositories/mysql/mysql_kas_sesi_repository.h"
#include "repositories/mysql/mysql_kategori_repository.h"
#include "repositories/mysql/mysql_konsinyasi_repository.h"
#include "repositories/mysql/mysql_konsumen_repository.h"
#include "repositories/mysql/mysql_laporan_repository.h"
#include "repositories/mysql/mysql_pekerja_repository.h"
#include "repositories/mysql/mysql_pemasok_repository.h"
#include "repositories/mysql/mysql_pembelian_repository.h"
#include "repositories/mysql/mysql_pengaturan_toko_repository.h"
#include "repositories/mysql/mysql_poin_repository.h"
#include "repositories/mysql/mysql_produk_repository.h"
#include "repositories/mysql/mysql_promo_beli_tebus_repository.h"
#include "repositories/mysql/mysql_retur_repository.h"
#include "repositories/mysql/mysql_salesman_repository.h"
#include "repositories/mysql/mysql_satuan_repository.h"
#include "repositories/mysql/mysql_transaksi_repository.h"
#include "repositories/sqlite/sqlite_akuntansi_repository.h"
#include "repositories/sqlite/sqlite_audit_repository.h"
#include "repositories/sqlite/sqlite_auth_repository.h"
#include "repositories/sqlite/sqlite_biaya_repository.h"
#include "repositories/sqlite/sqlite_cabang_repository.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_kategori_repository.h"
#include "repositories/sqlite/sqlite_konsinyasi_repository.h"
#include "repositories/sqlite/sqlite_konsumen_repository.h"
#include "repositories/sqlite/sqlite_laporan_repository.h"
#include "repositories/sqlite/sqlite_pekerja_repository.h"
#include "repositories/sqlite/sqlite_pemasok_repository.h"
#include "repositories/sqlite/sqlite_pembelian_repository.h"
#include "repositories/sqlite/sqlite_pengaturan_toko_repository.h"
#include "repositories/sqlite/sqlite_poin_repository.h"
#include "repositories/sqlite/sqlite_produk_repository.h"
#include "repositories/sqlite/sqlite_promo_beli_tebus_repository.h"
#include "repositories/sqlite/sqlite_retur_repository.h"
#include "repositories/sqlite/sqlite_salesman_repository.h"
#include "repositories/sqlite/sqlite_satuan_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include "services/audit_logger.h"
#include "services/auth_service.h"
#include "settings/device_settings_service.h"

#include <QDebug>
#include <QPointer>
#include <QSettings>

namespace {

// QPointer turns null by itself when the registry it watches is destroyed, so current() never
// returns a dangling pointer.
QPointer<AppRegistry> &currentRegistry()
{
    static QPointer<AppRegistry> registry;
    return registry;
}

// Change notifiers are parentless QObjects owned by their entry, disposed
// with the registry.
template<class T, class... Args> std::shared_ptr<T> makeNotifier(Args &&...args)
{
    return std::make_shared<T>(std::forward<Args>(args)...);
}

// A holder still pointing at `ours` is cleared; one already handed another
// repository keeps it.
template<class Holder, class Repo> void clearIfOurs(Repo *ours)
{
    // Comparing addresses matters when a new registry is built before the old one is destroyed:
    // the holder then already has the new repository, and the old registry must not clear it.
    if (Holder::hasRepo() && &Holder::repo() == ours)
        Holder::setRepo(nullptr);
}

} // namespace

AppRegistry::AppRegistry(const QString &engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
    setObjectName(key());
    // Set before any entry is created, so that a factory or effect asking for current() or
    // activeDatabaseSource() already gets this registry and its engine.
    currentRegistry() = this;
    DeviceSettingsService::handToStore();
    declareEntries();
    // The eager entries, in table order, so that the static holders hold
    // their repositories before any screen exists.
    for (const Entry &e : m_entries) {
        // object() creates the entry and runs its effect; the returned pointer can be dropped
        // because the entry keeps its own reference.
        if (e.creation == Creation::Eager)
            object(e.type);
    }
}

AppRegistry::~AppRegistry()
{
    // This has to come before the objects are reset: it finds the repositories through the entries
    // and compares their addresses with what the holders point at.
    releaseHolders();
    // Dependants (the controllers) first: the reverse of table order.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        it->object.reset();
    // A registry built later has already put itself here and must stay current.
    if (currentRegistry() == this)
        currentRegistry() = nullptr;
}

// The engine name makes the key differ between engines: "sqlite" gives "provider_sqlite". The
// constructor sets key() as the object name.
QString AppRegistry::keyFor(const QString &engine)
{
    return QStringLiteral("provider_") + engine;
}

AppRegistry *AppRegistry::current()
{
    return currentRegistry().data();
}

DatabaseSource AppRegistry::activeDatabaseSource()
{
    const AppRegistry *registry = current();
    // While a registry exists its engine decides, even if storeEngine() has since saved another
    // one; the stored preference counts only when there is no registry.
    const bool mysql = registry ? registry->isMysql() : storedEngine() == QLatin1String("mysql");
    return mysql ? mysqlDatabaseSource() : localDatabaseSource();
}

QString AppRegistry::storedEngine()
{
    QSettings s;
    const QVariant stored = s.value(QStringLiteral("desktop_db_engine"));
    // An unreadable store, a missing value and an empty text all fall back to "sqlite". Other text
    // is returned unchanged, without a check that it names a known engine.
    if (s.status() != QSettings::NoError || !stored.isValid() || stored.isNull())
        return QStringLiteral("sqlite");
    const QString engine = stored.toString();
    return engine.isEmpty() ? QStringLiteral("sqlite") : engine;
}

void AppRegistry::storeEngine(const QString &engine)
{
    QSettings s;
    s.setValue(QStringLiteral("desktop_db_engine"), engine);
    // Forces the write now, so that a failure shows in the status and reaches the caller as a
    // DbError.
    s.sync();
    if (s.status() != QSettings::NoError)
        throw DbError(QStringLiteral("Preferensi tidak dapat ditulis: ") + s.fileName());
}

void AppRegistry::openEngine() const
{
    // Only the helper of this registry's engine is called, so this method does not open the local
    // database when the engine is MySQL. On the local side ensureFfiInitialized() has to come
    // before database().
    if (isMysql()) {
        MySQLHelper::pool();
    } else {
        DBHelper::ensureFfiInitialized();
        DBHelper::database();
    }
}

void AppRegistry::declareEntries()
{
    const bool mysql = isMysql();
    // Picks the class of the engine for one area.
    auto byEngine = [mysql](auto makeMysql, auto makeSqlite) {
        // `mysql` and both makers are captured by value because lazy factories run long after
        // declareEntries() has returned. Both makers must return the same type, or the conditional
        // expression would not compile.
        return [mysql, makeMysql, makeSqlite]() { return mysql ? makeMysql() : makeSqlite(); };
    };
// Pastes the area into both class names: Konsumen gives MysqlKonsumenRepository and
// SqliteKonsumenRepository. The object is converted to shared_ptr<Base> before the table stores it
// as a void pointer, and releaseHolders() depends on this when it casts back to the same base.
#define ZORVO_BY_ENGINE(Base, Area)                                                                                    \
    std::function<std::shared_ptr<Base>()>(byEngine(                                                                   \
        [] { return std::shared_ptr<Base>(std::make_shared<Mysql##Area##Repository>(mysqlDatabaseSource())); },        \
        [] { return std::shared_ptr<Base>(std::make_shared<Sqlite##Area##Repository>(localDatabaseSource())); }))

    add<ThemeProvider>("ThemeProvider", Creation::Lazy, true, [] {
        auto theme = makeNotifier<ThemeProvider>();
        // Loading inside the factory means that whoever asks first receives a theme that has
        // already been loaded.
        theme->loadTheme();
        return theme;
    });
    add<BaseKonsumenRepository>(
        "BaseKonsumenRepository", Creation::Lazy, false, ZORVO_BY_ENGINE(BaseKonsumenRepository, Konsumen));
    // The SQLite report repository reads through its report and product
    // access objects on the shared local handle.
    add<BaseLaporanRepository>(
        "BaseLaporanRepository", Creation::Lazy, false, ZORVO_BY_ENGINE(BaseLaporanRepository, Laporan));
    add<BaseKategoriRepository>(
        "BaseKategoriRepository", Creation::Lazy, false, ZORVO_BY_ENGINE(BaseKategoriRepository, Kategori));
    add<BaseSatuanRepository>(
        "BaseSatuanRepository", Creation::Lazy, false, ZORVO_BY_ENGINE(BaseSatuanRepository, Satuan));
    add<BasePemasokRepository>(
        "BasePemasokRepository", Creation::Lazy, false, ZORVO_BY_ENGINE(BasePemasokRepository, Pemasok));
    add<BasePekerjaRepository>(
        "BasePekerjaRepository", Creation::Lazy, false, ZORVO_BY_ENGINE(BasePekerjaRepository, Pekerja));
    add<BaseKonsinyasiRepository>(
        "BaseKonsinyasiRepository", Creation::Lazy, false, ZORVO_BY_ENGINE(BaseKonsinyasiRepository, Konsinyasi));
    add<BaseSalesmanRepository>(
        "BaseSalesmanRepository", Creation::Lazy, false, ZORVO_BY_ENGINE(BaseSalesmanRepository, Salesman));
    // Eager because the effect fills a static holder, which must be ready before a screen uses it.
    // The helper gets a bare pointer and the registry keeps the ownership, so releaseHolders() has
    // to clear it; a new effect of this kind needs a matching step there.
    add<BaseProdukRepository>("BaseProdukRepository", Creation::Eager, false,
        ZORVO_BY_ENGINE(BaseProdukRepository, Produk),
        [](const std::shared_ptr<BaseProdukRepository> &repo) { ImportHelper::setRepo(repo.get()); });
    add<BaseTransaksiRepository>("BaseTransaksiRepository", Creation::Eager, false,
        ZORVO_BY_ENGINE(BaseTransaksiRepository, Transaksi),
        [](const std::shared_ptr<BaseTransaksiRepository> &repo) { FakturHelper::setRepo(repo.get()); });
    add<BasePembelianRepository>(
        "BasePembelianRepository", Creation::Lazy, false, ZORVO_BY_ENGINE(BasePembelianRepository, Pembelian));
    add<BaseReturRepository>("BaseReturRepository", Creation::Lazy, false, ZORVO_BY_ENGINE(BaseReturRepository, Retur));
    // AuthService is handed the shared pointer itself, unlike the import, invoice, points and
    // promotion helpers, which get a bare pointer.
    add<BaseAuthRepository>("BaseAuthRepository", Creation::Eager, false, ZORVO_BY_ENGINE(BaseAuthRepository, Auth),
        [](const std::shared_ptr<BaseAuthRepository> &repo) { AuthService::setAuthRepo(repo); });
    add<BaseBiayaRepository>("BaseBiayaRepository", Creation::Lazy, false, ZORVO_BY_ENGINE(BaseBiayaRepository, Biaya));
    add<BaseCabangRepository>(
        "BaseCabangRepository", Creation::Lazy, false, ZORVO_BY_ENGINE(BaseCabangRepository, Cabang));
    add<BaseAkuntansiRepository>(
        "BaseAkuntansiRepository", Creation::Lazy, false, ZORVO_BY_ENGINE(BaseAkuntansiRepository, Akuntansi));
    const QString auditName = mysql ? QStringLiteral("MysqlAuditRepository") : QStringLiteral("SqliteAuditRepository");
    add<BaseAuditRepository>("BaseAuditRepository", Creation::Eager, false, ZORVO_BY_ENGINE(BaseAuditRepository, Audit),
        [auditName](const std::shared_ptr<BaseAuditRepository> &repo) {
            // The logger keeps only a weak reference: once this
            // registry is gone it writes nothing until the next
            // registry hands it its repository.
            std::weak_ptr<BaseAuditRepository> weak = repo;
            // Because of the weak reference, releaseHolders() needs no step for the logger. lock()
            // also keeps the repository alive while one row is being written.
            AuditLogger::init(
                [weak](const QVariantMap &row) {
                    if (auto live = weak.lock())
                        live->logActivity(row);
                    else
                        qDebug().noquote() << QStringLiteral("⚠️ AuditLogger: Repository not initialized!");
                },
                auditName);
        });
    add<BasePoinRepository>("BasePoinRepository", Creation::Eager, false, ZORVO_BY_ENGINE(BasePoinRepository, Poin),
        [](const std::shared_ptr<BasePoinRepository> &repo) {
            // One repository serves two holders, and releaseHolders() clears both of them.
            PointsHelper::setRepo(repo.get());
            PointsRuleEngine::setRepo(repo.get());
        });
    // The promotion rules price a sale: on a shop server every PC reads the
    // server's.
    add<BasePromoBeliTebusRepository>("BasePromoBeliTebusRepository", Creation::Eager, false,
        ZORVO_BY_ENGINE(BasePromoBeliTebusRepository, PromoBeliTebus),
        [](const std::shared_ptr<BasePromoBeliTebusRepository> &repo) { PromoBeliTebusHelper::setRepo(repo.get()); });
    // The settings that price a cart: on a shop server the server's.
    add<BasePengaturanTokoRepository>("BasePengaturanTokoRepository", Creation::Lazy, false,
        ZORVO_BY_ENGINE(BasePengaturanTokoRepository, PengaturanToko));
    // The SQLite cash-shift repository reads through its KasSesiDao on the
    // shared local handle.
    add<BaseKasSesiRepository>("BaseKasSesiRepository", Creation::Lazy, false,
        std::function<std::shared_ptr<BaseKasSesiRepository>()>(byEngine(
            [] {
                return std::shared_ptr<BaseKasSesiRepository>(
                    std::make_shared<MysqlKasSesiRepository>(mysqlDatabaseSource()));
            },
            [] {
                // Written out in full because the macro passes a database source to both classes,
                // while the SQLite class here is built from a KasSesiDao.
                return std::shared_ptr<BaseKasSesiRepository>(std::make_shared<SqliteKasSesiRepository>(KasSesiDao()));
            })));
#undef ZORVO_BY_ENGINE

    // Provided entries go in after the repositories. The destructor works backwards, so they are
    // destroyed first, while the repositories they may have fetched still exist.
    for (const Provided &p : providedEntries()) {
        // Copied so that the entry does not depend on the shared list, where addProvided() may
        // later replace the element. Such a change reaches only registries built afterwards. The
        // factory receives this registry, so that it can ask for the objects it needs.
        auto factory = p.factory;
        m_entries.push_back(
            { p.name, p.type, p.creation, p.notifier, [this, factory] { return factory(*this); }, {}, {} });
    }
}

std::vector<AppRegistry::Provided> &AppRegistry::providedEntries()
{
    // Built on first use, so addProvided() also works during static initialisation, whatever the
    // order of the source files.
    static std::vector<Provided> list;
    return list;
}

void AppRegistry::addProvided(Provided provided)
{
    std::vector<Provided> &list = providedEntries();
    for (Provided &p : list) {
        // Registering a type again replaces the earlier registration in its old place, so a type
        // appears once among the provided entries and their order stays the same.
        if (p.type == provided.type) {
            p = std::move(provided);
            return;
        }
    }
    list.push_back(std::move(provided));
}

void AppRegistry::releaseHolders()
{
    // Uses find() and not object(), since object() would create a missing repository just to clear
    // it. An entry that was never created gives null and its step is skipped.
    auto raw = [this](std::type_index type) -> void * {
        const Entry *e = find(type);
        return e ? e->object.get() : nullptr;
    };
    if (auto *p = static_cast<BaseProdukRepository *>(raw(typeid(BaseProdukRepository))))
        clearIfOurs<ImportHelper>(p);
    if (auto *p = static_cast<BaseTransaksiRepository *>(raw(typeid(BaseTransaksiRepository)))) {
        // FakturHelper::repo() throws DbError when it holds nothing, so this holder is compared
        // inside a try block and not through clearIfOurs().
        try {
            if (&FakturHelper::repo() == p)
                FakturHelper::setRepo(nullptr);
        } catch (const DbError &) {
            // Holds nothing: nothing to clear.
        }
    }
    if (auto *p = static_cast<BasePoinRepository *>(raw(typeid(BasePoinRepository)))) {
        clearIfOurs<PointsHelper>(p);
        clearIfOurs<PointsRuleEngine>(p);
    }
    if (auto *p = static_cast<BasePromoBeliTebusRepository *>(raw(typeid(BasePromoBeliTebusRepository))))
        clearIfOurs<PromoBeliTebusHelper>(p);
    if (auto *p = static_cast<BaseAuthRepository *>(raw(typeid(BaseAuthRepository)))) {
        // The same test as clearIfOurs(), written out because AuthService names its accessors
        // differently. hasAuthRepo() is asked before the reference is taken.
        if (AuthService::hasAuthRepo() && &AuthService::authRepo() == p)
            AuthService::setAuthRepo(nullptr);
    }
}

// Looks an entry up without creating its object; null means that the table has no such type.
const AppRegistry::Entry *AppRegistry::find(std::type_index type) const
{
    for (const Entry &e : m_entries) {
        if (e.type == type)
            return &e;
    }
    return nullptr;
}

std::shared_ptr<void> AppRegistry::object(std::type_index type)
{
    for (Entry &e : m_entries) {
        if (e.type != type)
            continue;
        if (!e.object) {
            // A factory may call object() for other types, and `e` stays valid because the table
            // is complete before the first call. Two factories must not ask for each other:
            // e.object is still empty while its factory runs, so they would recurse without end.
            // If the factory throws, the entry stays empty and the next call tries again.
            auto made = e.factory();
            // Stored before the effect runs, so an effect that asks the registry for this type
            // gets this object and not a second one.
            e.object = made;
            if (e.effect)
                e.effect(made);
        }
        return e.object;
    }
    // A type without an entry is an error and never a null result, so callers need no null check
    // for it.
    throw DbError(QStringLiteral("AppRegistry: tidak ada entri untuk ") + QString::fromLatin1(type.name()));
}

// Names come in table order, the repositories before the provided entries.
QStringList AppRegistry::entryNames() const
{
    QStringList names;
    for (const Entry &e : m_entries)
        names << e.name;
    return names;
}

AppRegistry::Creation AppRegistry::creationOf(const QString &typeName) const
{
    for (const Entry &e : m_entries) {
        if (e.name == typeName)
            return e.creation;
    }
    // An unknown name gives the same answer as a lazy entry; entryNames() tells the two apart.
    return Creation::Lazy;
}

bool AppRegistry::isNotifier(const QString &typeName) const
{
    for (const Entry &e : m_entries) {
        if (e.name == typeName)
            return e.notifier;
    }
    // An unknown name also gives false, just as an entry that is no notifier does.
    return false;
}
