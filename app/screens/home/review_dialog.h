#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

// Asks how satisfied the user is: four or five stars lead to the store
// review, one to three to a WhatsApp chat with support.
class ReviewDialog : public QDialog {
    Q_OBJECT

public:
    ReviewDialog(
        const QString &title, const QString &message, std::function<void()> onReview, QWidget *parent = nullptr);

    int rating() const { return m_rating; }
    void setRating(int rating);

    // Writes review_last_prompt_time, then shows the prompt over `from`.
    // Returns at once; the link the choice opens follows the closing.
    static ReviewDialog *showReviewDialog(QWidget *from);

private:
    void act();

    int m_rating = 5;
    std::function<void()> m_onReview;
    QList<QToolButton *> m_stars;
    QLabel *m_label = nullptr;
    QPushButton *m_action = nullptr;
};
