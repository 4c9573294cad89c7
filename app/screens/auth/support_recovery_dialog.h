#pragma once

#include "services/support_recovery_service.h"

#include <QDialog>

class QLabel;
class QLineEdit;

// The offline recovery dialog of the forgotten-PIN page: shows the device's
// recovery values to send to support, takes the token they send back and
// asks the page to check it.
class SupportRecoveryDialog : public QDialog {
    Q_OBJECT

public:
    SupportRecoveryDialog(const SupportRecoveryInfo &info, const QString &token, QWidget *parent = nullptr);

    const SupportRecoveryInfo &info() const { return m_info; }
    QString token() const;
    void setErrorText(const QString &text);
    QString errorText() const;

signals:
    void verifyRequested(const QString &token);
    void tokenEdited(const QString &token);

private:
    QWidget *buildInfoRow(const QString &label, const QString &value, const QString &name);

    SupportRecoveryInfo m_info;
    QLineEdit *m_token;
    QLabel *m_error;
};
