#pragma once

#include "database/row_table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// Workers and salesmen are kept by one list page and one form page; what
// differs between the two kinds is this data, never a second copy of code.
struct StaffKind {
    enum class Id { Pekerja, Salesman };
    struct ContactLine {
        QString column;
        QString icon;
    };

    Id id;
    QString key; // "pekerja" / "salesman", leads the object names
    QString screenClass; // list page in the screen catalogue
    QString menuTitle;
    QString menuSubtitle;
    QString menuIcon;
    QString listTitle;
    QString infoStrip;
    QString searchHint;
    QStringList searchColumns;
    QString countSuffix;
    QString emptyText;
    QString noMatchText;
    QString addText;
    QList<ContactLine> contactLines;
    QString badgePrefix; // followed by the percentage and "%"
    QString badgeZero;
    QString deleteTitle;
    QString deleteStart; // followed by the name
    QString nameFallback;
    QString deletedMessage;
    QString addTitle;
    QString editTitle;
    QString sectionTitle;
    bool hasPhone;
    QString nameLabel;
    QString nameHint;
    QString phoneLabel;
    QString phoneHint;
    QString addressHint;
    QString percentLabel;
    QString infoBox;
    QString nameRequired;
    QString saveAddText;
    QString addedMessage;
    QString updatedMessage;
    bool writesCreatedAt;

    static const StaffKind &pekerja();
    static const StaffKind &salesman();

    // The registry's repository of this kind.
    RowTable loadActive() const;
    void insert(const QVariantMap &row) const;
    void update(qint64 id, const QVariantMap &row) const;
    // Soft delete: the row stays for past sales and reports.
    void deactivate(qint64 id) const;

    // Adding, editing and deleting: a commission is the owner's money, so
    // these pass administrators and owners alone (the pair has no entry in
    // the permission catalogue, so no role can be granted it). The list stays
    // open to everyone: the till picks workers and salesmen from it.
    bool mayManage() const;
    // The refusal of an action ("menambah", "mengubah", "menghapus").
    QString refusal(const QString &verb) const;

    // The text of the delete confirmation for a row's `nama` (null: fallback).
    QString deleteMessage(const QVariant &nama) const;
    // The badge of a stored percentage and whether it is the positive one.
    QString badgeText(const QVariant &percent) const;
};

namespace staff {

// The percent field's message: what the percent rule refuses (text that does
// not read, a value outside 0–100), empty when it is read. An empty field is
// 0: the shop-wide percentage for a worker, no commission for a salesman.
QString checkPercent(const QString &text);
// A stored `persentase_komisi` (number, numeric text, null) as a number.
double storedPercent(const QVariant &value);
// The shortest form that reads back as the same number, always with a
// fractional part: 5 -> "5.0", 12.5 -> "12.5".
QString percentText(double value);
// The form's text of a stored percentage: "0" for null.
QString percentField(const QVariant &value);

// The row the form writes, its percentage read by the percent rule.
// `created_at` on insert for the kinds that keep it. Throws DbError with the
// rule's message for a percentage it refuses.
QVariantMap formRow(const StaffKind &kind, const QString &name, const QString &address, const QString &phone,
    const QString &percent, bool inserting);

// Indices of the table's rows whose search columns contain the trimmed,
// lower-cased query; every row for an empty query.
QList<qsizetype> matchingRows(const RowTable &rows, const StaffKind &kind, const QString &query);

} // namespace staff
