#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The entry to the reports: one card per report the signed-in user may open,
// with a search over titles and subtitles. The permissions and the two shop
// features are read once, when the menu is made.
class LaporanMenuPage : public QWidget {
    Q_OBJECT

public:
    struct Card {
        QString title;
        QString subtitle;
        QString icon;
        QString screen;
    };

    explicit LaporanMenuPage(QWidget *parent = nullptr);

    // The cards the user may open, in menu order.
    const QList<Card> &allowedCards() const { return m_allowed; }
    // The titles of the cards the search leaves.
    QStringList shownTitles() const;
    void setSearchText(const QString &text);

private:
    void applySearch();
    QWidget *buildCard(const Card &card, QWidget *parent);

    QList<Card> m_allowed;
    QList<QWidget *> m_cards;
    QLineEdit *m_search = nullptr;
    QLabel *m_heading = nullptr;
    QWidget *m_list = nullptr;
    QWidget *m_empty = nullptr;
};
