#pragma once

#include "katalog_poster.h"

#include <QDialog>
#include <QList>
#include <QVariantMap>
#include <functional>

class QLabel;
class QPushButton;

// "Preview Brosur Katalog Harga": the poster of the products chosen when it
// opened, "Simpan PNG", "Cetak PDF" and the share button. One busy flag
// disables all three while an image is rendered, saved or shared.
class KatalogPreviewSheet : public QDialog {
    Q_OBJECT

public:
    KatalogPreviewSheet(const PosterSpec &spec, const QList<QVariantMap> &products, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    // The poster pages as PNG bytes; empty when rendering failed.
    QList<QByteArray> capturePoster() const;
    // Asks where the poster goes, then writes its pages off the window's
    // thread (progress, "Batal"); the success dialog names every file.
    void savePng();
    void shareToWa();

signals:
    void printRequested();

private:
    void setBusy(bool busy);
    // The pages written off the window's thread to pathOf(1), pathOf(2), …;
    // `then` hears how many once all are written.
    void writePages(const QString &title, std::function<QString(int page)> pathOf,
        std::function<void(qsizetype count)> then, const QString &failureText);
    static void showSaved(QWidget *context, const QString &name, const QString &path, qsizetype count);

    PosterSpec m_spec;
    QList<QVariantMap> m_products;
    bool m_busy = false;
    QPushButton *m_save = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_share = nullptr;
};
