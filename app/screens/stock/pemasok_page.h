#pragma once

#include <QVariantMap>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QListView;
class QPropertyAnimation;
class RowListModel;
class RowTable;

// "Pemasok": the shop's suppliers, searched in the database by name or
// phone (every supplier can be reached), added, edited and deleted by users
// allowed to manage suppliers.
class PemasokPage : public QWidget {
    Q_OBJECT

public:
    explicit PemasokPage(QWidget *parent = nullptr);
    ~PemasokPage() override;

    void loadPemasok();
    int shownCount() const;
    // Where row `row`'s edit and delete buttons are drawn, in the list's viewport.
    QRect editButtonRect(int row) const;
    QRect deleteButtonRect(int row) const;

    void showFormTambahPemasok();
    void showFormEditPemasok(const QVariantMap &pemasok);

private:
    void hapusPemasok(const QVariantMap &pemasok);
    void openForm(const QVariantMap &pemasok);
    bool allowed(const QString &refusal);

    std::unique_ptr<RowTable> m_rows;
    RowListModel *m_model = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QLineEdit *m_search = nullptr;
    QPropertyAnimation *m_fade = nullptr;
};
