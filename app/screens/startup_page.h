#pragma once

#include "my_app.h"

#include <QWidget>

class QStackedLayout;
class QLabel;

// The home screen: once shown, waits for the local database, then shows what
// comes next, or the reason the database could not be opened.
class StartupPage : public QWidget
{
    Q_OBJECT

public:
    enum class State { Waiting, Ready, Failed };

    explicit StartupPage(const AppConfig &config, QWidget *parent = nullptr);

    State state() const { return m_state; }
    QString errorText() const;

signals:
    void stateChanged(StartupPage::State state);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openDatabase();
    QWidget *buildWaiting();
    QWidget *buildFailed();

    AppConfig m_config;
    State m_state = State::Waiting;
    bool m_started = false;
    QStackedLayout *m_stack;
    QLabel *m_error = nullptr;
};
