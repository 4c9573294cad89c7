/*
 * Supplies the product form with row readers, uniformly styled widgets and an information dialog.
 * The combo box helpers work as a set: picker() makes a searchable box, fill() loads it with names
 * and keeps the ids as item data, and selectedId() reads the chosen id back. Widgets are created
 * under the parent passed in, which then owns them.
 */
#include "produk_form_parts.h"

#include "database/row_values.h"
#include "services/app_registry.h"
#include "widgets/auth_ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace produk_form_parts {

AppRegistry &registry()
{
    // The pointer is dereferenced directly, so a current registry has to exist before the form
    // asks for a repository.
    return *AppRegistry::current();
}

qint64 idOf(const Row &row)
{
    // A row without an id gives 0, which the form also uses for "no supplier" and "new product".
    return rowval::intOr(row.value(QStringLiteral("id")), 0);
}

QString namaOf(const Row &row)
{
    return row.value(QStringLiteral("nama")).toString();
}

QString photoFolder()
{
    // Builds the path and does not create the folder. simpanProduk compares a replaced photo's
    // folder with it before deleting the file.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("produk_images"));
}

QFrame *card(const QString &objectName, QWidget *parent)
{
    auto *c = new QFrame(parent);
    c->setObjectName(objectName);
    // The rule names the object because a QLabel is a QFrame too; a bare QFrame selector would
    // draw a border round the labels inside the card.
    c->setStyleSheet(
        QStringLiteral("QFrame#%1{background:white;border:1px solid #e0e0e0;border-radius:12px;}").arg(objectName));
    return c;
}

QLabel *cardTitle(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.1);
    l->setFont(f);
    return l;
}

QLineEdit *input(const QString &objectName, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setMinimumHeight(38);
    return e;
}

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color:#555555;"));
    l->setWordWrap(true);
    return l;
}

QCheckBox *toggle(
    const QString &objectName, const QString &text, const QString &subtitle, QVBoxLayout *into, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(objectName);
    box->setCursor(Qt::PointingHandCursor);
    QFont f = box->font();
    f.setBold(true);
    box->setFont(f);
    into->addWidget(box);
    auto *sub = new QLabel(subtitle, parent);
    sub->setObjectName(objectName + QStringLiteral("Subtitle"));
    sub->setStyleSheet(QStringLiteral("color:#757575;margin-left:26px;"));
    sub->setWordWrap(true);
    into->addWidget(sub);
    return box;
}

QComboBox *picker(const QString &objectName, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    // Has to come before the completer and line edit calls below: a box that is not editable
    // returns null for both.
    box->setEditable(true);
    // Without this, pressing Enter would add the typed text as a new entry that has no id.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumHeight(38);
    box->setMaxVisibleItems(12);
    box->completer()->setCompletionMode(QCompleter::PopupCompletion);
    box->completer()->setFilterMode(Qt::MatchContains);
    box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // A typed text that names no entry falls back to the selected entry.
    QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, box, [box] {
        // Compares the whole text without regard to case, so "pcs" selects "PCS" but "pc" does
        // not.
        const int found = box->findText(box->currentText(), Qt::MatchFixedString);
        if (found >= 0)
            box->setCurrentIndex(found);
        else
            box->setEditText(box->itemText(box->currentIndex()));
    });
    return box;
}

void fill(QComboBox *box, const Rows &rows, qint64 selected, const QString &emptyName)
{
    box->clear();
    for (const Row &r : rows) {
        const QString n = namaOf(r);
        box->addItem(n.isEmpty() ? emptyName : n, idOf(r));
    }
    // An id that is not in the list selects the first row. An empty box has no row to select, so
    // selectedId then returns its fallback.
    const int at = box->findData(selected);
    box->setCurrentIndex(at >= 0 ? at : 0);
}

qint64 selectedId(const QComboBox *box, qint64 fallback)
{
    const QVariant v = box->currentData();
    return v.isValid() ? v.toLongLong() : fallback;
}

void infoDialog(
    QWidget *parent, const QString &objectName, const QString &title, const QString &text, const QString &button)
{
    auto *d = new QDialog(parent);
    d->setObjectName(objectName);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(title);
    d->setMinimumWidth(380);
    auto *col = new QVBoxLayout(d);
    col->setContentsMargins(20, 20, 20, 16);
    col->addWidget(auth_ui::heading(title, d, 1.2));
    auto *body = new QLabel(text, d);
    body->setWordWrap(true);
    col->addWidget(body);
    auto *close = new QPushButton(button, d);
    close->setObjectName(objectName + QStringLiteral("Tutup"));
    col->addWidget(close, 0, Qt::AlignRight);
    QObject::connect(close, &QPushButton::clicked, d, &QDialog::accept);
    // open() returns at once, so the dialog lives on the heap and deletes itself when closed.
    d->open();
}

} // namespace produk_form_parts
