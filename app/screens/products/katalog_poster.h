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

    // The icons a poster draws, made from the icon font on the window's
    // thread, so that pages can be painted on other threads (a pixmap lives
    // on the window's thread only).
    struct Glyphs {
        QImage store;
        QImage phone;
        QImage product;
        QImage price;
    };
    static Glyphs glyphs(const PosterSpec &spec);

    static constexpr int width = 420;
    static constexpr qreal pixelRatio = 2.8;
    // A poster of many products is cut into pages of at most this height.
    static constexpr int maxPageHeight = 3000;

    static int height(const PosterSpec &spec, const QList<QVariantMap> &products);
    static void paint(QPainter &p, const PosterSpec &spec, const QList<QVariantMap> &products);
    static void paint(QPainter &p, const PosterSpec &spec, const QList<QVariantMap> &products, const Glyphs &glyphs);
    // The products of each page, in order; one page when they fit.
    static QList<QList<QVariantMap>> pages(const PosterSpec &spec, const QList<QVariantMap> &products);
    // The page at `ratio` device pixels per logical pixel; null when it
    // cannot be made.
    static QImage render(const PosterSpec &spec, const QList<QVariantMap> &products, qreal ratio = pixelRatio);
    static QImage render(
        const PosterSpec &spec, const QList<QVariantMap> &products, const Glyphs &glyphs, qreal ratio = pixelRatio);
    static QByteArray png(const PosterSpec &spec, const QList<QVariantMap> &products);
    // Any thread: the page as PNG bytes, empty when it cannot be made.
    static QByteArray png(const PosterSpec &spec, const QList<QVariantMap> &products, const Glyphs &glyphs);
    // The title the poster shows: trimmed and upper-cased, or the default.
    static QString posterTitle(const QString &typed);
};
