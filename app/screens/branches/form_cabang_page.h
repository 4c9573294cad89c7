#pragma once

#include "database/database.h"

#include <QDialog>
#include <QWidget>
#include <optional>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
namespace auth_ui {
class FormField;
}

// The pairing code of a branch, shown once to be typed or scanned on the
// branch device: the QR of the payload, the code and a copy button.
class PairingCodeDialog : public QDialog {
    Q_OBJECT

public:
    PairingCodeDialog(const QString &branchName, const QString &code, const QString &payload, QWidget *parent);
    QString payload() const { return m_payload; }

private:
    QString m_payload;
};

// "Tambah Cabang" / "Edit Cabang": a branch's name, description and the choice
// of manual import or cloud sync. Switching cloud sync on for a branch
// without a slot creates one and shows its pairing code.
class FormCabangPage : public QWidget {
    Q_OBJECT

public:
    explicit FormCabangPage(std::optional<Row> cabang, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    void saveCabang();
    void regeneratePairing();

signals:
    // After a successful save, just before the form closes.
    void saved();

private:
    void setBusy(bool on);
    void finishSave();
    void writeRow(const QString &cloudId, const QString &code);

    std::optional<Row> m_cabang;
    bool m_busy = false;
    QStackedWidget *m_stack = nullptr;
    auth_ui::FormField *m_name = nullptr;
    QPlainTextEdit *m_keterangan = nullptr;
    QCheckBox *m_cloud = nullptr;
    QPushButton *m_regenerate = nullptr;
};
