#pragma once

#include <QWidget>

class QPushButton;

// Stands in for a screen that is not built yet: shows the screen's class name
// and the route that opened it, with a way back when there is one.
class PlaceholderPage : public QWidget {
    Q_OBJECT

public:
    PlaceholderPage(const QString &screenName, const QString &routeName, QWidget *parent = nullptr);

    QString screenName() const { return m_screenName; }
    QString routeName() const { return m_routeName; }
    void setBackVisible(bool visible);

signals:
    void backRequested();

private:
    QString m_screenName;
    QString m_routeName;
    QPushButton *m_back;
};
