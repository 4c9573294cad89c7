#pragma once

#include "database/database_source.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QVariantMap>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class ImportRun;

// "Preview Data Import": the header and the first 50 data rows, then the
// import run with its progress. Emits importComplete with the result once
// the run has ended (the dialog closes first).
class ImportPreviewDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int previewRows = 50;

    ImportPreviewDialog(const QList<QStringList> &csvData, const QString &hargaTingkatMode, DatabaseSource db,
        QWidget *parent = nullptr);

    bool isImporting() const { return m_importing; }
    // Once the run has started it cannot be left (Escape included).
    void reject() override;

signals:
    void importComplete(const QVariantMap &result);

private:
    void startImport();
    void showProgress(int current, int total);
    void setImporting(bool importing);

    QList<QStringList> m_csvData;
    QString m_mode;
    DatabaseSource m_db;
    bool m_importing = false;
    int m_current = 0;
    int m_total = 0;
    ImportRun *m_run = nullptr;
    QToolButton *m_close = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_import = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_progressText = nullptr;
};
