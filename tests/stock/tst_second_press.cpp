/*
 * Fills in three stock forms and presses save twice on each, then checks that the database holds
 * what one save stores. A data row names the screen, its save button, the count query to watch and
 * the stock expected afterwards; one test body seeds two products, opens the screen and runs them
 * all. ShellSession::settle() separates the steps that change the screen but is left out between
 * the two presses, because the first result must not have been shown yet.
 */
#include "../shell/menu_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/database_provider.h"
#include "formats/rupiah.h"
#include "screens/stock/pembelian_page.h"
#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"
#include "widgets/snack_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

Database &secondPressDb()
{
    return DatabaseProvider::instance().database();
}

// visualRect() is in viewport coordinates, so the click goes to the viewport and not to the list.
// The query must already have left its match in row 0.
void clickFirstRow(QListView *list)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    ShellSession::settle();
}

// A picker is two widgets sharing a name stem: konversiAsal gives konversiAsalCari to type in and
// konversiAsalList to choose from.
void pickProduct(QWidget *page, const QString &picker, const QString &query)
{
    zt::ui::type(zt::ui::need<QLineEdit>(page, picker + QStringLiteral("Cari")), query);
    ShellSession::settle();
    clickFirstRow(zt::ui::need<QListView>(page, picker + QStringLiteral("List")));
}

double stockOf(qint64 id)
{
    return secondPressDb().scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { id }).toDouble();
}

int countOf(const QString &sql)
{
    return secondPressDb().scalar(sql).toInt();
}

} // namespace

// A second press on a form's save, before the first one has been shown,
// stores nothing more: the stock forms that add or take stock.
class TstSecondPress : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Qt Test runs cleanup() after a failed row too, so a dialog left open by an early return
        // does not reach the next row.
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void secondPressStoresOnce_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("rows"); // what one save stores
        QTest::addColumn<double>("stock"); // of the product, after one save
        // 5 in stock and 10 bought make 15; a second stored purchase would make 25. Qt Test checks
        // each value's type against its column, so the stock has to be a double.
        QTest::newRow("purchase") << "PembelianPage"
                                  << "pembelianSimpan"
                                  << "SELECT COUNT(*) FROM pembelian" << 15.0;
        // One slop holding 5 packs is added to the 5 packs there: 5 + 1 x 5 = 10.
        QTest::newRow("stock conversion") << "KonversiPage"
                                          << "konversiSimpan"
                                          << "SELECT COUNT(*) FROM inventory" << 10.0;
        QTest::newRow("stock opname") << "PenyesuaianStokPage"
                                      << "penyesuaianSimpan"
                                      << "SELECT COUNT(*) FROM inventory" << 8.0;
    }
    void secondPressStoresOnce()
    {
        QFETCH(QString, screen);
        QFETCH(QString, save);
        QFETCH(QString, rows);
        QFETCH(double, stock);
        MenuSession s(QStringLiteral("admin"));
        const qint64 id = secondPressDb().insert(QStringLiteral("produk"),
            { { QStringLiteral("nama"), QStringLiteral("Rokok Bungkus") }, { QStringLiteral("use_stock"), 1 },
                { QStringLiteral("current_stock"), 5.0 }, { QStringLiteral("harga_modal"), 1000.0 },
                { QStringLiteral("harga_jual"), 2000.0 } });
        const qint64 slop = secondPressDb().insert(QStringLiteral("produk"),
            { { QStringLiteral("nama"), QStringLiteral("Rokok Slop") }, { QStringLiteral("use_stock"), 1 },
                { QStringLiteral("current_stock"), 3.0 }, { QStringLiteral("harga_modal"), 10000.0 } });
        s.app.push(ScreenCatalog::create(screen));
        ShellSession::settle();
        QWidget *page = s.app.currentScreen();
        // Choosing a product here opens a dialog for the quantity, and the line reaches the form
        // through that dialog's own button.
        if (screen == QLatin1String("PembelianPage")) {
            zt::ui::type(page, "pembelianCari", QStringLiteral("bungkus"));
            ShellSession::settle();
            clickFirstRow(zt::ui::need<QListView>(page, "pembelianProduk"));
            auto *dialog = zt::ui::topLevel<QDialog>(QStringLiteral("pembelianInputDialog"));
            QVERIFY(dialog);
            zt::ui::type(zt::ui::need<QLineEdit>(dialog, "pembelianQty"), QStringLiteral("10"));
            zt::ui::click(dialog, "pembelianTambah");
            ShellSession::settle();
        } else if (screen == QLatin1String("KonversiPage")) {
            pickProduct(page, QStringLiteral("konversiAsal"), QStringLiteral("slop"));
            pickProduct(page, QStringLiteral("konversiTujuan"), QStringLiteral("bungkus"));
            zt::ui::type(page, "konversiQty", QStringLiteral("1"));
            zt::ui::type(page, "konversiIsi", QStringLiteral("5"));
        } else {
            pickProduct(page, QStringLiteral("penyesuaianProduk"), QStringLiteral("bungkus"));
            zt::ui::type(page, "penyesuaianFisik", QStringLiteral("8"));
        }
        auto *button = zt::ui::need<QPushButton>(page, save);
        // Read after the form is filled, so the difference is what the presses stored.
        const int before = countOf(rows);
        // Two presses before anything of the first has been shown.
        zt::ui::click(button);
        // The first press may already have taken the form away, and a user cannot press a hidden
        // button.
        if (button->isVisible())
            zt::ui::click(button);
        ShellSession::settle();
        // A conversion writes two rows, one OUT and one IN; stored twice it would write four.
        QCOMPARE(countOf(rows), before + (screen == QLatin1String("KonversiPage") ? 2 : 1));
        QCOMPARE(stockOf(id), stock);
        if (screen == QLatin1String("KonversiPage"))
            QCOMPARE(stockOf(slop), 2.0);
        if (screen == QLatin1String("PembelianPage")) {
            // The purchase leaves the form with what it stored said.
            QVERIFY(s.app.currentScreen() != page);
            SnackBar *snack = SnackBar::current(&s.app);
            QVERIFY(snack);
            QVERIFY2(snack->text().endsWith(QStringLiteral("berhasil disimpan")), qPrintable(snack->text()));
        } else {
            // The form is empty again, its save off until something is
            // typed, and it shows the stock just stored.
            const QString field = screen == QLatin1String("KonversiPage") ? QStringLiteral("konversiQty")
                                                                          : QStringLiteral("penyesuaianFisik");
            QVERIFY(zt::ui::need<QLineEdit>(page, field)->text().isEmpty());
            QVERIFY(!button->isEnabled());
            AwesomeToast *toast = AwesomeHelper::currentToast(AwesomeHelper::toastHost(page));
            QVERIFY(toast);
            QVERIFY2(toast->message().contains(QStringLiteral("berhasil disimpan")), qPrintable(toast->message()));
            const QString chosen = screen == QLatin1String("KonversiPage")
                ? QStringLiteral("konversiTujuanTerpilih")
                : QStringLiteral("penyesuaianProdukTerpilih");
            // Built from the expected stock, so the label must read 10 or 8 and not the 5 it
            // showed when the product was chosen.
            QCOMPARE(zt::ui::need<QLabel>(page, chosen)->text(),
                QStringLiteral("Dipilih: Rokok Bungkus (stok ") + Rupiah::quantity(stock) + u')');
        }
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
ZORVO_TEST(TstSecondPress)
#include "tst_second_press.moc"
