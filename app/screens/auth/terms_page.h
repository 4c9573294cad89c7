#pragma once

#include "screens/auth/document_page.h"

// "Syarat & Ketentuan": the terms and conditions, read-only.
class TermsPage : public DocumentPage {
    Q_OBJECT

public:
    explicit TermsPage(QWidget *parent = nullptr);

protected:
    QString documentHtml() const override;
};
