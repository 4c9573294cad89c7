// The till ready as a cashier sees it, on a catalogue of 100,000 products:
// from the program's window shown with automatic sign-in (a restart), and
// from pressing "Masuk" on the sign-in page, to the first product card
// painted in the till's grid. Target: under 1 s.
#include "catalog_generator.h"

#include "database/db_helper.h"
#include "database/secret_store.h"
#include "formats/iso_date.h"
#include "my_app.h"
#include "repositories/sqlite/sqlite_auth_repository.h"
#include "services/auth_service.h"
#include "services/permission_service.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kProducts = 100000;

// Notes the first paint of the grid's cards once it holds products.
class FirstCard : public QObject {
public:
    bool painted = false;
    QListView *grid = nullptr;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && grid && watched == grid->viewport() && grid->model()
            && grid->model()->rowCount() > 0)
            painted = true;
        return false;
    }
};

// Runs the event loop until the till's grid painted its first card; the
// seconds since `clock` started.
double untilFirstCard(MyApp &app, const QElapsedTimer &clock)
{
    FirstCard watch;
    while (!watch.painted) {
        if (!watch.grid) {
            watch.grid = app.findChild<QListView *>(QStringLiteral("produkGrid"));
            if (watch.grid)
                watch.grid->viewport()->installEventFilter(&watch);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (clock.elapsed() > 20000) {
            std::string shown;
            for (QWidget *w : app.findChildren<QWidget *>())
                if (w->isVisible() && w->width() > 600)
                    shown += std::string(w->metaObject()->className()) + " ";
            throw std::runtime_error("the till never showed its products; on screen: " + shown);
        }
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

void addUser(const QString &username, const QString &role, const QString &pin)
{
    SqliteAuthRepository users;
    users.insertUser({ { QStringLiteral("username"), username }, { QStringLiteral("full_name"), username },
        { QStringLiteral("role"), role }, { QStringLiteral("pin"), pin }, { QStringLiteral("is_active"), 1 },
        { QStringLiteral("created_at"), IsoDate::now() } });
}

void signedOut()
{
    AuthService::resetForTests();
    PermissionService::clearCache();
}

// The shop's one user, signed in again automatically.
void BM_RestartToFirstCard(benchmark::State &state)
{
    AuthService::setAutoLoginEnabled(true);
    for (auto _ : state) {
        signedOut();
        QElapsedTimer clock;
        clock.start();
        MyApp app { AppConfig {} };
        app.resize(1366, 768);
        app.show();
        state.SetIterationTime(untilFirstCard(app, clock));
    }
}
BENCHMARK(BM_RestartToFirstCard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// With a second user the program asks who signs in.
void BM_SignInToFirstCard(benchmark::State &state)
{
    static const bool cashier
        = (addUser(QStringLiteral("kasir"), QStringLiteral("zorvo"), QStringLiteral("2222")), true);
    Q_UNUSED(cashier);
    AuthService::setAutoLoginEnabled(false);
    for (auto _ : state) {
        signedOut();
        MyApp app { AppConfig {} };
        app.resize(1366, 768);
        app.show();
        QPushButton *login = nullptr;
        while (!login || !login->isVisible()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            login = app.findChild<QPushButton *>(QStringLiteral("loginButton"));
        }
        app.findChild<QLineEdit *>(QStringLiteral("usernameField"))->setText(QStringLiteral("kasir"));
        app.findChild<QLineEdit *>(QStringLiteral("pinField"))->setText(QStringLiteral("2222"));
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        login->click();
        state.SetIterationTime(untilFirstCard(app, clock));
    }
}
BENCHMARK(BM_SignInToFirstCard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zorvo"));
    QCoreApplication::setApplicationName(QStringLiteral("ZorvoOfflinePro"));
    // ZORVO_BENCH_LOG=1: the program's messages with the milliseconds since
    // the start, to see where the time goes.
    static QElapsedTimer since;
    since.start();
    if (qEnvironmentVariableIsEmpty("ZORVO_BENCH_LOG"))
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    else
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            std::fprintf(stderr, "%8lld %s\n", since.elapsed(), qPrintable(text.left(100)));
        });
    benchmark::Initialize(&argc, argv);
    SecretStore::install(std::make_unique<MemorySecretStore>());
    bench::generateCatalog(DBHelper::database(), kProducts, 1000);
    addUser(QStringLiteral("pemilik"), QStringLiteral("admin"), QStringLiteral("1111"));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DBHelper::close();
    return 0;
}
