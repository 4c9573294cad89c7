#pragma once

#include <QColor>
#include <QFrame>
#include <QTimer>

class QLabel;

// One transient card floating above the bottom of its host window: the kind's
// icon, title and the message. Lets clicks through, follows the host's size,
// and removes itself after readingTimeMs() of its texts.
class AwesomeToast : public QFrame {
    Q_OBJECT

public:
    enum class Kind { Success, Failure, Help, Warning };

    static constexpr int durationMs = 3000;
    // How long a text stays up: `durationMs` for a short one, longer for a
    // long one (an error with its reason) so that it can be read to the end.
    static int readingTimeMs(const QString &text);

    AwesomeToast(QWidget *host, const QString &title, const QString &message, Kind kind);

    Kind kind() const { return m_kind; }
    QString title() const;
    QString message() const;
    int shownForMs() const { return m_timer.interval(); }

    static QColor cardColor(Kind kind);

    // Takes the toast down at once; it is deleted from the event loop.
    void retire();
    bool isRetired() const { return m_retired; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    static QPixmap icon(Kind kind, int size);

    Kind m_kind;
    QColor m_color;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QTimer m_timer;
    bool m_retired = false;
};
