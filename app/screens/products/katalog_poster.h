#pragma once

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariantMap>

class QPainter;

// What the brochure poster shows besides its products.
struct PosterSpec {
    QString title; // as typed
    QString storeName;
    QString address;
    QString phone;
    QString logoPath;
    QString mode = QStringLiteral("pelanggan");
    bool retail = true;
    bool wholesale = true;
    bool photos = true;
    bool stock = false;
    int theme = 0;
    QDate today = QDate::currentDate();
};

// The price poster, 420 logical pixels wide, drawn with a painter so that it
// renders the same on screen and into the PNG.
class KatalogPoster {
public:
    KatalogPoster() = delete;

    static constexpr int width = 420;
    static constexpr qreal pixelRatio = 2.8;
    // A poster of many products is cut into pages of at most this height.
    static constexpr int maxPageHeight = 3000;

    static int height(const PosterSpec &spec, const QList<QVariantMap> &products);
    static void paint(QPainter &p, const PosterSpec &spec, const QList<QVariantMap> &products);
    // The products of each page, in order; one page when they fit.
    static QList<QList<QVariantMap>> pages(const PosterSpec &spec, const QList<QVariantMap> &products);
    // The page at `ratio` device pixels per logical pixel; null when it
    // cannot be made.
    static QImage render(const PosterSpec &spec, const QList<QVariantMap> &products, qreal ratio = pixelRatio);
    static QByteArray png(const PosterSpec &spec, const QList<QVariantMap> &products);
    // The title the poster shows: trimmed and upper-cased, or the default.
    static QString posterTitle(const QString &typed);
};
