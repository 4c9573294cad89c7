#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QPushButton;
class QVBoxLayout;
namespace auth_ui {
class FormField;
}

// Opens the signed-in user's cash shift: one opening float per active cash
// type. Accepted once the shift is stored; "Batal" rejects it.
class BukaKasDialog : public QDialog {
    Q_OBJECT

public:
    explicit BukaKasDialog(QWidget *parent = nullptr);

private:
    void load();
    void submit();

    QStringList m_jenisKas;
    QList<auth_ui::FormField *> m_fields;
    QVBoxLayout *m_fieldColumn = nullptr;
    QPushButton *m_open = nullptr;
};
