#pragma once

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>

// What one report row shows as a card: a leading badge, the title, the lines
// under it, the figure or badge at the right and, for an expandable card, the
// lines shown when it is open. Built from the row's cells when the card is
// painted, so a long report holds only its table.
struct ReportCard {
    struct Line {
        QString text;
        QColor color = {}; // invalid: the card's text colour
        bool bold = false;
        bool italic = false;
        qreal scale = 1.0; // of the card's font
        // A line with `right` set is drawn at the right, beside `text`.
        QString right = {};
        QColor rightColor = {};
        bool rightBold = false;
        bool divider = false; // a rule across the card in place of text
    };
    enum class Lead { None, Number, Icon };

    Lead lead = Lead::None;
    QString leadText; // the number, or the icon name
    QColor leadColor; // glyph or digit colour
    QColor leadFill; // badge fill; invalid: no fill
    bool leadRound = true; // circle, else a rounded square

    QString title;
    QList<Line> lines;

    QString trailing; // the figure at the right
    QColor trailingColor;
    bool trailingBadge = false; // drawn as a tinted chip
    QString actionIcon; // a small button left of the trailing figure
    QString actionTip;

    bool expandable = false;
    QList<Line> details; // shown when open
    QString detailButton; // a full-width button under the details
};

Q_DECLARE_METATYPE(ReportCard)
