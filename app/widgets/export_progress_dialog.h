#pragma once

#include <QDialog>

class ExportJob;
class QLabel;
class QProgressBar;
class QPushButton;

// The progress of one export being built off the window's thread: what is
// being made, how far it got and "Batal", which stops it and keeps nothing.
class ExportProgressDialog : public QDialog {
    Q_OBJECT

public:
    ExportProgressDialog(const QString &title, ExportJob *job, QWidget *parent = nullptr);

private:
    void show(qint64 done, qint64 total);

    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
};
