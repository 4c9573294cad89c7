#pragma once

#include <QList>
#include <QVariantMap>
#include <QWidget>

// The menu of the six reports of one branch. It opens no copy itself: each
// report page does, with the same branch row.
class LaporanCabangMenuPage : public QWidget {
    Q_OBJECT

public:
    struct Entry {
        QString group;
        QString title;
        QString subtitle;
        QString icon;
        QString screen;
    };
    static const QList<Entry> &entries();

    explicit LaporanCabangMenuPage(const QVariantMap &cabang, QWidget *parent = nullptr);

    const QVariantMap &cabang() const { return m_cabang; }
    // A new report page of that class for this branch; null for another class.
    QWidget *createReport(const QString &screen) const;

private:
    QWidget *buildCard(const Entry &entry, QWidget *parent);

    QVariantMap m_cabang;
};
