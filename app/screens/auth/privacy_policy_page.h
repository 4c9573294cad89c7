#pragma once

#include "screens/auth/document_page.h"

// "Kebijakan Privasi": the privacy policy, read-only.
class PrivacyPolicyPage : public DocumentPage {
    Q_OBJECT

public:
    explicit PrivacyPolicyPage(QWidget *parent = nullptr);

protected:
    QString documentHtml() const override;
};
