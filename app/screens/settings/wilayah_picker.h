#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedLayout;
class QStringListModel;

// The searchable region picker: a list filtered by the search text, and a
// row that uses the typed text as it is. `chosen` comes with the picked or
// typed text; closing without a choice sends nothing.
class WilayahPicker : public QDialog {
    Q_OBJECT

public:
    // Produces the item list later and hands it to its callback.
    using Loader = std::function<void(QObject *context, std::function<void(const QStringList &)> done)>;

    WilayahPicker(const QString &title, const QString &hint, const QStringList &items, const QString &current,
        Loader loader = {}, QWidget *parent = nullptr);

    // Opens the picker over `context`; `onChosen` runs only for a choice.
    static WilayahPicker *pick(QWidget *context, const QString &title, const QString &hint, const QStringList &items,
        const QString &current, std::function<void(const QString &)> onChosen, Loader loader = {});

    bool isLoading() const { return m_loading; }
    QStringList filteredItems() const { return m_filtered; }

signals:
    void chosen(const QString &text);

private:
    void refilter();
    void choose(const QString &text);

    QStringList m_items;
    QStringList m_filtered;
    QString m_current;
    bool m_loading = false;
    QLineEdit *m_search = nullptr;
    QPushButton *m_useTyped = nullptr;
    QStackedLayout *m_area = nullptr;
    QLabel *m_message = nullptr;
    QListView *m_list = nullptr;
    QStringListModel *m_model = nullptr;
};
