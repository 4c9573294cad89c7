#pragma once

#include "database/database.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

// The list of one of the two small master lists every product points to:
// categories or units. Both behave alike; the kind picks the texts and the
// repository. Entry 1 is the protected default.
class MasterListPage : public QWidget {
    Q_OBJECT

public:
    enum class Kind { Kategori, Satuan };

    explicit MasterListPage(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    const Rows &rows() const { return m_rows; }

    void load();
    void search(const QString &text);
    // The add form (no row) or the edit form.
    void showFormDialog(const std::optional<Row> &row = std::nullopt);
    void showDeleteDialog(const Row &row);

private:
    bool isKategori() const { return m_kind == Kind::Kategori; }
    void showRows();
    QWidget *rowCard(const Row &row);
    bool save(QWidget *dialog, const std::optional<Row> &row, const QString &nama, const QString &deskripsi);

    Kind m_kind;
    Rows m_rows;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_stack = nullptr;
    QVBoxLayout *m_list = nullptr;
    QWidget *m_listHolder = nullptr;
};

class KategoriPage : public MasterListPage {
    Q_OBJECT

public:
    explicit KategoriPage(QWidget *parent = nullptr)
        : MasterListPage(Kind::Kategori, parent)
    {
    }
};

class SatuanPage : public MasterListPage {
    Q_OBJECT

public:
    explicit SatuanPage(QWidget *parent = nullptr)
        : MasterListPage(Kind::Satuan, parent)
    {
    }
};
