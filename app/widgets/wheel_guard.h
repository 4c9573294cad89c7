#pragma once

#include <QObject>

// Drop-downs and number boxes take the mouse wheel only while they have the
// keyboard focus; otherwise the wheel scrolls the page under them, so
// scrolling a long form never changes a value it passes over. One instance,
// installed on the application, serves every screen.
class WheelGuard : public QObject {
    Q_OBJECT

public:
    // Installs the guard once on the running application.
    static void install();

    // True for the widgets the guard holds back (combo boxes, spin boxes and
    // the date and time editors, which are spin boxes too).
    static bool guards(const QObject *object);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
