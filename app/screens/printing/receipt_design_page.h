#pragma once

#include <QAbstractButton>
#include <QWidget>

class QLabel;
class QGridLayout;
class QPropertyAnimation;
class QWidget;

// One design of the picker: its miniature, icon, name and description; the
// design in use is framed in the primary colour and marked "Sedang dipakai".
class DesignCard : public QAbstractButton {
    Q_OBJECT
    // 0 = a card not in use, 1 = the card in use; between the two while a
    // change is animated.
    Q_PROPERTY(qreal emphasis READ emphasis WRITE setEmphasis)

public:
    DesignCard(int design, QWidget *parent);

    int design() const { return m_design; }
    bool inUse() const { return m_inUse; }
    void setInUse(bool inUse);
    qreal emphasis() const { return m_emphasis; }
    void setEmphasis(qreal emphasis);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_design;
    bool m_inUse = false;
    qreal m_emphasis = 0;
    QPropertyAnimation *m_animation = nullptr;
};

// Chooses the receipt design used for shared images and PDFs: one tap on a
// card stores `receipt_template`.
class ReceiptDesignPage : public QWidget {
    Q_OBJECT

public:
    explicit ReceiptDesignPage(QWidget *parent = nullptr);

    int selected() const { return m_selected; }
    bool isSaving() const { return m_saving; }

private:
    void load();
    void save(int design);
    void showSelection();

    int m_selected = 0;
    bool m_saving = false;
    QList<DesignCard *> m_cards;
    QLabel *m_bannerIcon = nullptr;
    QLabel *m_bannerName = nullptr;
    QLabel *m_bannerText = nullptr;
    QWidget *m_bannerBody = nullptr;
    QPropertyAnimation *m_bannerAnimation = nullptr;
};
