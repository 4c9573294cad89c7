#include "test_case.h"
#include "test_registry.h"
#include "widgets/auth_ui.h"

#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QToolButton>

// An app-bar button under the mouse lights up in a shade of its bar, so its
// white icon stays visible (the theme's button colour is near white).
class TstAppBarHover : public zt::TestCase {
    Q_OBJECT

private:
    // The button drawn by the style as hovered, over its bar's colour.
    static QImage hovered(QToolButton *button, const QColor &bar)
    {
        QStyleOptionToolButton option;
        option.initFrom(button);
        option.state |= QStyle::State_MouseOver | QStyle::State_AutoRaise | QStyle::State_Raised;
        option.subControls = QStyle::SC_ToolButton;
        option.activeSubControls = QStyle::SC_ToolButton;
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        option.toolButtonStyle = Qt::ToolButtonIconOnly;
        QImage image(button->size(), QImage::Format_ARGB32);
        image.fill(bar);
        QPainter painter(&image);
        button->style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, button);
        return image;
    }

private slots:
    void hoverKeepsTheWhiteIconVisible_data()
    {
        QTest::addColumn<QColor>("bar");
        QTest::newRow("blue") << QColor(0x21, 0x96, 0xf3);
        QTest::newRow("orange") << QColor(0xff, 0x98, 0x00);
        QTest::newRow("dark") << QColor(0x30, 0x30, 0x30);
    }

    void hoverKeepsTheWhiteIconVisible()
    {
        QFETCH(QColor, bar);
        QWidget page;
        QFrame *top = auth_ui::topBar(QStringLiteral("Judul"), bar, Qt::white, &page);
        QToolButton *button
            = auth_ui::barAction(QStringLiteral("arrow_back"), QStringLiteral("Kembali"), Qt::white, top);
        button->resize(40, 40);
        const QImage image = hovered(button, bar);
        // The lit panel beside the icon stays far darker than the white icon.
        const QColor panel = image.pixelColor(6, image.height() / 2);
        QVERIFY2(panel.lightness() < 215,
            qPrintable(QStringLiteral("hover panel %1 over bar %2").arg(panel.name(), bar.name())));
        int white = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                white += image.pixelColor(x, y).lightness() > 240 ? 1 : 0;
        }
        QVERIFY2(white > 20, "the icon is gone");
    }
};

ZORVO_TEST(TstAppBarHover)
#include "tst_app_bar_hover.moc"
