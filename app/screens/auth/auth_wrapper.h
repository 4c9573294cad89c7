#pragma once

#include "widgets/app_navigator.h"

#include <QWidget>

class QLabel;
class QStackedLayout;

// The first screen for a database with user accounts: seeds the permission
// catalogue, opens the chosen engine, and leads to the first set-up, the
// sign-in page or the main navigation. An engine that does not open shows
// its error with the way to the database settings; back from there, the
// whole pass runs again.
class AuthWrapper : public QWidget {
    Q_OBJECT

public:
    enum class View { Loading, Error, Setup, SignIn, Main };

    explicit AuthWrapper(const AppConfig &config, QWidget *parent = nullptr);

    View view() const { return m_view; }
    bool isLoading() const { return m_loading; }
    QString databaseError() const { return m_dbError; }
    // The screen shown for the current view (null while loading or on error).
    QWidget *body() const { return m_body; }

signals:
    // Once per finished pass, with the view it led to.
    void passFinished(AuthWrapper::View view);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void checkAuth();
    void runPass();
    bool checkIfFirstTimeSetup();
    void openDatabaseSettings();
    void applyView();
    QWidget *buildLoading();
    QWidget *buildError();

    AppConfig m_config;
    bool m_started = false;
    bool m_loading = true;
    bool m_setup = false;
    bool m_signIn = false;
    QString m_dbError;
    View m_view = View::Loading;

    QStackedLayout *m_stack;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_errorPage = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_body = nullptr;
};
