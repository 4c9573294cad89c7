#pragma once

#include <QDialog>

#include <functional>

class ExportJob;
class ExportProgress;
class QLabel;
class QProgressBar;
class QPushButton;

// The progress of one export being built off the window's thread: what is
// being made, how far it got and "Batal", which stops it and keeps nothing.
class ExportProgressDialog : public QDialog {
    Q_OBJECT

public:
    // What the bar's line says: rows written, or the share of the whole.
    enum class Shown { Rows, Share };
    ExportProgressDialog(const QString &title, ExportJob *job, QWidget *parent = nullptr, Shown shown = Shown::Rows);

    // Long work of a screen, started at once off the window's thread with this
    // dialog over `context`. `done` hears how it ended, on the window's
    // thread; nothing when the screen went meanwhile. Work that must not stop
    // halfway is not `cancellable`: no "Batal", and Escape does nothing.
    using Done = std::function<void(QWidget *screen, const QString &error, bool cancelled)>;
    static void run(QWidget *context, const QString &title, std::function<void(ExportProgress &)> work, Done done,
        Shown shown = Shown::Rows, bool cancellable = true);

    void setCancellable(bool cancellable);
    void reject() override;

private:
    void show(qint64 done, qint64 total);

    Shown m_shown = Shown::Rows;
    bool m_cancellable = true;

    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
};
