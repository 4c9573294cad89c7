#pragma once

#include "database/row_table.h"
#include "database/write_key.h"

#include <QWidget>
#include <optional>

class BiayaTableModel;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;
namespace auth_ui {
class FormField;
}

// "Biaya Operasional": records the day's operating expenses and lists them.
// The page keeps the date on which it was opened.
class BiayaPage : public QWidget {
    Q_OBJECT

public:
    explicit BiayaPage(QWidget *parent = nullptr);

    QString tanggal() const { return m_tanggal; }
    const RowTable &rows() const;
    void reload();
    // Where row `row`'s delete button is drawn, in the list's viewport.
    QRect deleteButtonRect(int row) const;

    // The amount field's text after an edit from `before` to `text`, grouped
    // as every live rupiah field is; empty for a lone 0; nothing when the
    // text is left as typed.
    static std::optional<QString> formatNominal(const QString &before, const QString &text);

private:
    void autoFormatNominal();
    void addQuickAmount(qint64 value);
    void save();
    void askDelete(qint64 id);
    void showRows();

    QString m_tanggal;
    BiayaTableModel *m_model = nullptr;
    QListView *m_list = nullptr;
    QComboBox *m_jenisKas = nullptr;
    auth_ui::FormField *m_kategori = nullptr;
    auth_ui::FormField *m_deskripsi = nullptr;
    auth_ui::FormField *m_nominal = nullptr;
    QString m_nominalShown; // the amount field's text after its last edit
    QPushButton *m_save = nullptr;
    HeldWriteKey m_saveKey; // the expense being saved, kept across presses
    QLabel *m_empty = nullptr;
};
