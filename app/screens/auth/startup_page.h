#pragma once

#include "widgets/app_navigator.h"

#include <QWidget>

class QLabel;
class QStackedLayout;

// The home screen. Once shown it waits for the local database, checks for the
// multi-user table and shows the sign-in wrapper, or for data of the single-PIN
// era the PIN sign-in or the first set-up. A database that cannot be opened
// shows its reason with a way to retry or to the database settings.
class StartupPage : public QWidget {
    Q_OBJECT

public:
    enum class State { Waiting, Ready, Failed };

    explicit StartupPage(const AppConfig &config, QWidget *parent = nullptr);

    State state() const { return m_state; }
    QString errorText() const;
    // What the home shows once decided (the wrapper or a legacy page), or null.
    QWidget *content() const { return m_content; }

signals:
    void stateChanged(StartupPage::State state);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void start();
    void decide();
    void showFailed(const QString &reason);
    void openDatabaseSettings();
    QWidget *buildWaiting();
    QWidget *buildFailed();

    AppConfig m_config;
    State m_state = State::Waiting;
    bool m_started = false;
    QStackedLayout *m_stack;
    QWidget *m_waiting = nullptr;
    QWidget *m_failed = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_content = nullptr;
};
