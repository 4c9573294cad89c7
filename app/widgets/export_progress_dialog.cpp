#include "export_progress_dialog.h"

#include "export/export_job.h"
#include "formats/rupiah.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ExportProgressDialog::ExportProgressDialog(const QString &title, ExportJob *job, QWidget *parent)
    : QDialog(parent)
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
        m_cancel->setEnabled(false);
        m_text->setText(QStringLiteral("Membatalkan..."));
    });
    // Escape stops the export as "Batal" does; the dialog goes when it ended.
    connect(this, &QDialog::rejected, job, &ExportJob::cancel);
    connect(job, &ExportJob::finished, this, &QDialog::accept);
}

void ExportProgressDialog::show(qint64 done, qint64 total)
{
    if (total <= 0 || !m_cancel->isEnabled())
        return;
    m_bar->setRange(0, 1000);
    m_bar->setValue(int(1000 * double(done) / double(total)));
    m_text->setText(Rupiah::group(done) + QStringLiteral(" dari ") + Rupiah::group(total) + QStringLiteral(" baris"));
}
