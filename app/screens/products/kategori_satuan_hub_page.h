/*
 * Declares a page whose two counts and loading flag are its whole data state, from which both card
 * subtitles are rewritten after each load.
 */
#pragma once

#include <QWidget>

class QLabel;

// "Kategori & Satuan Produk": one card per master list with its count.
class KategoriSatuanHubPage : public QWidget {
    Q_OBJECT

public:
    explicit KategoriSatuanHubPage(QWidget *parent = nullptr);

    void loadCounts();

private:
    QWidget *buildHubCard(const QString &objectName, const QString &icon, const QColor &accent, const QString &title,
        const QString &screen, QLabel **subtitle);
    void showCounts();

    int m_kategoriCount = 0;
    int m_satuanCount = 0;
    bool m_loading = true;
    // Both labels are set through buildHubCard's out parameter.
    QLabel *m_kategoriText = nullptr;
    QLabel *m_satuanText = nullptr;
};
