#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <type_traits>
#include <utility>

// The one place where a screen action's error is caught: no exception may
// leave a slot, a timer or a callback of the event loop. The error is logged
// with qWarning and shown as an error toast ("Gagal!") over the screen's
// window, the message led by the caller's prefix (for example
// "Gagal memuat data: "). The screen stays usable.
class ScreenGuard {
public:
    ScreenGuard() = delete;

    // Runs `action`; true when it finished without an exception. `origin`
    // leads the console line; without it, the screen's class name does.
    template<typename F>
    static bool run(QWidget *screen, F &&action, const QString &prefix = {}, const char *origin = nullptr)
    {
        try {
            std::forward<F>(action)();
            return true;
        } catch (...) {
            report(screen, std::current_exception(), prefix, origin);
            return false;
        }
    }

    // `action` as a callable for connect, a timer or a callback: each call
    // runs inside the guard. The signal's arguments reach `action` when it
    // takes them. Once its screen is deleted the action no longer runs: what
    // it would work on is gone with the screen.
    template<typename F>
    static auto slot(QWidget *screen, F action, const QString &prefix = {}, const char *origin = nullptr)
    {
        return [screen = QPointer<QWidget>(screen), hadScreen = screen != nullptr, action = std::move(action), prefix,
                   origin](auto &&...args) mutable -> void {
            if (hadScreen && !screen)
                return;
            run(
                screen.data(),
                [&] {
                    if constexpr (std::is_invocable_v<F &, decltype(args)...>)
                        action(std::forward<decltype(args)>(args)...);
                    else
                        action();
                },
                prefix, origin);
        };
    }

    // Logs a caught error and shows it on the screen's toast host.
    static void report(
        QWidget *screen, const std::exception_ptr &error, const QString &prefix = {}, const char *origin = nullptr);
};
