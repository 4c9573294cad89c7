#pragma once

#include <QString>
#include <QWidget>

class QPushButton;

// Stands in for a screen the signed-in user may not open: a lock, "Akses
// ditolak" and the reason. Nothing of the screen is built or loaded. The
// reason also shows as an error toast the first time the page is shown; a
// page pushed on the navigator offers the way back.
class AccessDeniedPage : public QWidget {
    Q_OBJECT

public:
    AccessDeniedPage(const QString &screenName, const QString &refusal, QWidget *parent = nullptr);

    QString screenName() const { return m_screenName; }
    QString refusal() const { return m_refusal; }

signals:
    void backRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_screenName;
    QString m_refusal;
    QPushButton *m_back;
    bool m_toldOnce = false;
};
