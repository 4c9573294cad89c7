#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;
class QTextBrowser;

// A read-only document page: a dark blue title bar with the back button and
// the document's text below it. The text browser is made when the page is
// first shown; until then the page shows that it is loading.
class DocumentPage : public QWidget {
    Q_OBJECT

public:
    bool isLoading() const { return m_loading; }
    QString title() const;

signals:
    // The back button of the title bar; the page stack pops the page.
    void backRequested();

protected:
    DocumentPage(const QString &title, QWidget *parent);

    // The document as rich text, asked for once, when the page is first shown.
    virtual QString documentHtml() const = 0;

    void showEvent(QShowEvent *event) override;

private:
    void buildTitleBar(const QString &title);
    void loadDocument();

    bool m_loading = true;
    QLabel *m_title = nullptr;
    QStackedWidget *m_body = nullptr;
    QTextBrowser *m_browser = nullptr;
};
