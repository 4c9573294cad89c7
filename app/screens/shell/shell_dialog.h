#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;

// The small dialogs of the shell and the all-menu page: an optional icon and
// a bold title, a message, and buttons that close the dialog and then run
// their action. A dialog that is not dismissible closes only by its buttons.
class ShellDialog : public QDialog {
    Q_OBJECT

public:
    ShellDialog(const QString &title, const QString &message, QWidget *parent = nullptr);

    // The Material icon `name` in `color` before the title.
    void setIcon(const QString &name, const QColor &color);
    QString iconName() const { return m_iconName; }
    QColor iconColor() const { return m_iconColor; }
    void setDismissible(bool dismissible) { m_dismissible = dismissible; }
    // `objectName` names the button for tests; `danger` draws it red.
    void addButton(
        const QString &text, const QString &objectName, std::function<void()> action = {}, bool danger = false);

    QString titleText() const;
    QString messageText() const;

    // Window-modal, deleted when closed.
    void showOpen();

public slots:
    void reject() override;

private:
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_message;
    QHBoxLayout *m_buttons;
    QString m_iconName;
    QColor m_iconColor;
    bool m_dismissible = true;
    bool m_closingByButton = false;
};
