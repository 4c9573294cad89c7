/*
 * Opens a small dialog that narrows a caller's supplier table by name and reports the chosen id
 * through a callback. The model shows row numbers into that table, which filter recomputes on each
 * text change. Click, activation and Enter in the field all go through the same pick, which closes
 * the dialog first and then calls back.
 */
#include "pemasok_search_dialog.h"

#include "stock/row_list_model.h"
#include "widgets/auth_ui.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"
#include "widgets/screen_guard.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QVBoxLayout>

void showPemasokSearchDialog(QWidget *parent, const RowTable *suppliers, std::function<void(qint64)> picked)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("pemasokSearchDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Cari Pemasok"));
    dialog->resize(420, 400);
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(auth_ui::heading(QStringLiteral("Cari Pemasok"), dialog, 1.2));
    auto *search = new QLineEdit(dialog);
    search->setObjectName(QStringLiteral("pemasokSearchField"));
    search->setPlaceholderText(QStringLiteral("Ketik nama pemasok..."));
    search->addAction(Icons::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75), 20), QLineEdit::LeadingPosition);
    column->addWidget(search);
    auto *model = new RowListModel(QStringLiteral("nama"), dialog);
    auto *list = new QListView(dialog);
    list->setObjectName(QStringLiteral("pemasokSearchList"));
    list->setModel(model);
    column->addWidget(list, 1);
    // Both sides are lowercased, so "DI" finds "Budi" and "Andi". contains() is true for an empty
    // text, which is why the call below with an empty string lists every supplier.
    auto filter = [suppliers, model](const QString &text) {
        const QString needle = text.toLower();
        QList<int> rows;
        for (int r = 0; r < suppliers->rowCount(); ++r) {
            if (suppliers->value(r, QStringLiteral("nama")).toString().toLower().contains(needle))
                rows << r;
        }
        model->setRows(suppliers, rows);
    };
    filter(QString());
    QObject::connect(search, &QLineEdit::textChanged, dialog, filter);
    QPointer<QDialog> guard(dialog);
    // A click, or Enter on a chosen row, picks once: the dialog is gone after.
    const std::function<void(const QModelIndex &)> pick
        = ScreenGuard::slot(parent, [guard, model, picked](const QModelIndex &index) {
              // One click can arrive as both clicked and activated where the platform activates on
              // a single click. The first closes the dialog, so the second finds it hidden and
              // stops.
              if (!guard || !guard->isVisible() || !index.isValid())
                  return;
              // The id is read before closing, and the callback runs after it, so it can open its
              // own dialog.
              const qint64 id = model->value(index.row(), QStringLiteral("id")).toLongLong();
              guard->accept();
              picked(id);
          });
    QObject::connect(list, &QListView::clicked, dialog, pick);
    QObject::connect(list, &QListView::activated, dialog, pick);
    // Enter in the field takes the one supplier left, else steps into the list.
    DialogKeys::onEnter(search, [model, list, pick] {
        if (model->rowCount() == 1) {
            pick(model->index(0, 0));
        } else if (model->rowCount() > 1) {
            list->setFocus();
            list->setCurrentIndex(model->index(0, 0));
        }
    });
    dialog->open();
    search->setFocus();
}
