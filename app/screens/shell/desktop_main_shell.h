#pragma once

#include "widgets/app_navigator.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QToolButton;
class QVBoxLayout;

// The desktop layout after sign-in: a narrow rail of eleven destinations on
// the left and the selected destination's screen filling the rest. Every
// destination can be chosen; one whose screen the user may not open is marked,
// and the screen catalogue refuses it as on every other path.
class DesktopMainShell : public QWidget {
    Q_OBJECT

public:
    struct Destination {
        QString label;
        QString icon;
        QString screen;
    };

    explicit DesktopMainShell(const AppConfig &config, QWidget *parent = nullptr);

    static const QList<Destination> &destinations();

    int selectedIndex() const { return m_selectedIndex; }
    QString engineName() const { return m_engineName; }
    // Selecting the destination already shown changes nothing; any index
    // outside 0..10 shows "Halaman tidak ditemukan".
    void select(int index);
    // The widget in the content area (a frame, a workspace, the checkout scope)
    // and the destination's own screen inside it.
    QWidget *content() const { return m_content; }
    QWidget *contentScreen() const { return m_screen; }

    // Re-reads the signed-in user for the badge.
    void refreshUserBadge();

private:
    QWidget *buildRail();
    QToolButton *buildDestinationButton(int index);
    void readEngine();
    void updateRail();
    void showSelected();

    AppConfig m_config;
    int m_selectedIndex = 0;
    QString m_engineName = QStringLiteral("sqlite");

    QList<QToolButton *> m_buttons;
    QToolButton *m_engineBadge = nullptr;
    QLabel *m_userBadge = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_screen;
};
