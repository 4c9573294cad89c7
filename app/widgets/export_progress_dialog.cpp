/*
 * Runs a piece of work as an ExportJob and shows how far it is in a modal dialog. run starts the
 * job, ties the caller's ending to it and opens the dialog without waiting. The job's progressed
 * signal feeds show, and its finished signal closes the dialog. The cancel button only asks the
 * job to stop, so the dialog stays until finished arrives.
 */
#include "export_progress_dialog.h"

#include "export/export_job.h"
#include "formats/rupiah.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ExportProgressDialog::ExportProgressDialog(const QString &title, ExportJob *job, QWidget *parent, Shown shown)
    : QDialog(parent)
    , m_shown(shown)
{
    setObjectName(QStringLiteral("exportProgressDialog"));
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(380);
    auto *head = new QLabel(title, this);
    head->setObjectName(QStringLiteral("exportProgressTitle"));
    QFont f = head->font();
    f.setBold(true);
    head->setFont(f);
    m_text = new QLabel(QStringLiteral("Menyiapkan..."), this);
    m_text->setObjectName(QStringLiteral("exportProgressText"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("exportProgressBar"));
    // A range of 0 to 0 makes Qt draw a busy bar, until show learns a total.
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    m_cancel = new QPushButton(QStringLiteral("Batal"), this);
    m_cancel->setObjectName(QStringLiteral("exportCancel"));
    m_cancel->setAutoDefault(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);
    layout->addWidget(head);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    connect(job, &ExportJob::progressed, this, &ExportProgressDialog::show);
    connect(m_cancel, &QPushButton::clicked, this, [this, job] {
        job->cancel();
        // The disabled button is also the sign by which show knows to leave "Membatalkan..."
        // standing.
        m_cancel->setEnabled(false);
        m_text->setText(QStringLiteral("Membatalkan..."));
    });
    // Escape stops the export as "Batal" does; the dialog goes when it ended.
    connect(this, &QDialog::rejected, job, &ExportJob::cancel);
    connect(job, &ExportJob::finished, this, &QDialog::accept);
}

void ExportProgressDialog::setCancellable(bool cancellable)
{
    m_cancellable = cancellable;
    m_cancel->setVisible(cancellable);
}

void ExportProgressDialog::reject()
{
    // Escape and the window's close button both end up here; ignoring them keeps a dialog that
    // cannot be cancelled open until the job finishes.
    if (m_cancellable)
        QDialog::reject();
}

void ExportProgressDialog::run(QWidget *context, const QString &title, std::function<void(ExportProgress &)> work,
    Done done, Shown shown, bool cancellable)
{
    // The screen that asked may have gone meanwhile (a place chosen after it
    // closed): the work still runs to its end, and nothing is shown.
    ExportJob *job = ExportJob::start(std::move(work), context);
    if (!context)
        return;
    QPointer<QWidget> screen(context);
    auto *dialog = new ExportProgressDialog(title, job, context->window(), shown);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setCancellable(cancellable);
    // Connected after the constructor tied finished to accept, so the dialog is closed before
    // `done` opens anything of its own. With the context as receiver, the connection ends when the
    // screen is deleted.
    QObject::connect(
        job, &ExportJob::finished, context, [screen, done = std::move(done)](const QString &error, bool cancelled) {
            if (screen)
                done(screen, error, cancelled);
        });
    dialog->open();
}

void ExportProgressDialog::show(qint64 done, qint64 total)
{
    // A total of zero or less leaves the busy bar and keeps the division below from dividing by
    // zero.
    if (total <= 0 || !m_cancel->isEnabled())
        return;
    m_bar->setRange(0, 1000);
    // Counted in thousandths for a smooth bar: 250 of 800 gives 312, shown as 31%. The double
    // keeps 1000 times a large count from overflowing.
    const int share = int(1000 * double(done) / double(total));
    m_bar->setValue(share);
    if (m_shown == Shown::Share)
        m_text->setText(QString::number(share / 10) + QStringLiteral("%"));
    else
        m_text->setText(
            Rupiah::group(done) + QStringLiteral(" dari ") + Rupiah::group(total) + QStringLiteral(" baris"));
}
