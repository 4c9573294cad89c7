#pragma once

#include "print/print_feedback.h"

#include <QObject>
#include <QPointer>

class QWidget;

// The screens' side of PrintFeedback: the busy overlay and toasts go to the
// active window; a job the manager could not deliver ends in an error toast.
class PrintToasts : public QObject, public PrintFeedback {
    Q_OBJECT

public:
    static PrintToasts &install();

    void showBusy(const QString &text) override;
    void hideBusy() override;
    void toast(const QString &text, Kind kind) override;

    // The toast of a dropped job: reason + " (" + printer + ")".
    static QString failureText(const QString &printerName, const QString &reason);

private:
    explicit PrintToasts(QObject *parent);
    static QWidget *window();

    QPointer<QWidget> m_busyOn;
};
