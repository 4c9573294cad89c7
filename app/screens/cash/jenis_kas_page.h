#pragma once

#include "database/database.h"

#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QVBoxLayout;

// "Pengaturan Jenis Kas": the administrator's list of cash types. Adds and
// renames them, switches them on and off and makes one the default. Switched
// off types stay listed (greyed) so they can be switched on again.
class JenisKasPage : public QWidget {
    Q_OBJECT

public:
    explicit JenisKasPage(QWidget *parent = nullptr);

    const Rows &rows() const { return m_rows; }
    void reload();
    // The list's fade-in, restarted by every load.
    const QPropertyAnimation *fade() const { return m_fade; }

private:
    void rebuildTiles();
    QWidget *tile(const QVariantMap &row);
    // The add form for an empty row, the edit form otherwise.
    void openForm(const QVariantMap &row);
    bool nameTaken(const QString &name, qint64 exceptId) const;

    Rows m_rows;
    QVBoxLayout *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QPropertyAnimation *m_fade = nullptr;
};
