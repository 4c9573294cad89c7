#pragma once

#include "models/kas_sesi.h"

#include <QVariantMap>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
namespace auth_ui {
class FormField;
}

// "Tutup Kas & Rekapitulasi": closes an open cash shift. Per cash type it
// shows the float, the system's movement, the expected balance, the
// counted amount and the difference, then stores them with a note.
class TutupKasPage : public QWidget {
    Q_OBJECT

public:
    explicit TutupKasPage(KasSesi session, QWidget *parent = nullptr);

    // Per cash type: float plus the system's movement.
    double expected(int index) const;
    double counted(int index) const;

signals:
    // After the shift was stored as closed, just before the page leaves.
    void sessionClosed();

private:
    void buildPage();
    QWidget *entryCard(int index);
    void refreshDifference(int index);
    // The system figures read again after the store refused stale ones.
    void reloadExpected();
    void close();

    KasSesi m_session;
    QList<KasSesiPembayaran> m_entries;
    QVariantMap m_mutasi;
    QList<auth_ui::FormField *> m_counted;
    QList<QLabel *> m_diffLabels;
    QList<QWidget *> m_diffBoxes;
    QPlainTextEdit *m_note = nullptr;
    QPushButton *m_save = nullptr;
    bool m_saving = false;
};
