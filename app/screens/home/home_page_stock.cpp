/*
 * Keeps the list of products running low and offers it as a dialog, a printout and a PDF.
 * checkLowStock fills m_lowStock from the product repository, and the three outputs read that
 * stored list instead of querying again, so they agree with each other until the next check. The
 * warning mode, the global limit and the on/off switch are members that this code reads but does
 * not set.
 */
#include "home_page.h"

#include "export/pdf_helper.h"
#include "formats/rupiah.h"
#include "formats/shown_date.h"
#include "home/home_clock.h"
#include "home/home_links.h"
#include "home/low_stock_model.h"
#include "home_parts.h"
#include "home_widgets.h"
#include "platform/platform_plugins.h"
#include "platform/plugin_interfaces.h"
#include "print/printer_helper.h"
#include "repositories/base/base_kas_sesi_repository.h"
#include "repositories/base/base_laporan_repository.h"
#include "repositories/base/base_produk_repository.h"
#include "review_dialog.h"
#include "screens/cash/cash_screens.h"
#include "screens/shell/screen_catalog.h"
#include "services/analytics_service.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "services/maker_services.h"
#include "settings/app_settings.h"
#include "widgets/app_navigator.h"
#include "widgets/awesome_helper.h"
#include "widgets/elided_label.h"
#include "widgets/export_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// A repository that throws leaves m_lowStock with its previous content, because the assignment is
// not reached, and the error goes to the debug log. refresh runs in both cases, so the page is
// updated even after a failure.
void HomePage::checkLowStock()
{
    try {
        m_lowStock = AppRegistry::current()->get<BaseProdukRepository>().getLowStockProducts(
            m_stokAlertMode, m_stokAlertGlobalQty);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error _checkLowStock: ") + errorText(e);
    }
    refresh();
}

// With the warning switched off, the click tells the user where to turn it on instead of opening
// the list.
void HomePage::onLowStockButton()
{
    if (!m_stokAlertOn) {
        AwesomeHelper::info(this, QStringLiteral("Aktifkan fitur peringatan batas stok di Pengaturan Aplikasi"));
        return;
    }
    showLowStockModal();
}

void HomePage::showLowStockModal()
{
    QDialog *d = homeui::dialog(this, QStringLiteral("homeLowStockSheet"), QStringLiteral("Stok Menipis"));
    // The dialog takes two thirds of the window's width and three quarters of its height, but at
    // least 480 by 360. A 900 by 800 window gives 600 by 600; a 600 by 400 one would give 400 by
    // 300 and is raised to the minimum. Without a window the size is 640 by 520.
    const int h = window() ? int(window()->height() * 0.75) : 520;
    d->resize(qMax(480, window() ? window()->width() * 2 / 3 : 640), qMax(360, h));
    auto *v = new QVBoxLayout(d);
    auto *head = new QHBoxLayout;
    head->addWidget(
        homeui::iconLabel(QStringLiteral("warning"), homeui::kHomeRed, 24, QStringLiteral("homeLowStockIcon")));
    auto *titles = new QVBoxLayout;
    titles->addWidget(homeui::label(QStringLiteral("Stok Menipis"), QStringLiteral("homeLowStockTitle"),
        QStringLiteral("font-weight: bold; font-size: 16px;")));
    titles->addWidget(
        homeui::label(QString::number(m_lowStock.size()) + QStringLiteral(" produk di bawah batas minimum"),
            QStringLiteral("homeLowStockCount"), QStringLiteral("color: #757575;")));
    head->addLayout(titles, 1);
    auto *print = new QToolButton;
    print->setObjectName(QStringLiteral("homeLowStockPrint"));
    print->setIcon(Icons::icon(QStringLiteral("print"), homeui::kBlue));
    print->setToolTip(QStringLiteral("Cetak"));
    print->setAutoRaise(true);
    auto *pdf = new QToolButton;
    pdf->setObjectName(QStringLiteral("homeLowStockPdf"));
    pdf->setIcon(Icons::icon(QStringLiteral("picture_as_pdf"), homeui::kHomeRed));
    pdf->setToolTip(QStringLiteral("PDF"));
    pdf->setAutoRaise(true);
    head->addWidget(print);
    head->addWidget(pdf);
    v->addLayout(head);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    v->addWidget(divider);
    if (m_lowStock.isEmpty()) {
        auto *empty = homeui::label(QStringLiteral("Semua stok produk aman."), QStringLiteral("homeLowStockEmpty"),
            QStringLiteral("color: #757575;"));
        empty->setAlignment(Qt::AlignCenter);
        v->addWidget(empty, 1);
    } else {
        auto *view = new QTableView;
        view->setObjectName(QStringLiteral("homeLowStockList"));
        // The view is the model's parent, so the model is freed with it when the dialog is
        // deleted.
        auto *model = new LowStockModel(m_lowStock, m_stokAlertGlobalQty, view);
        model->setRowIcon(Icons::icon(QStringLiteral("inventory_2"), homeui::kHomeRed, 24));
        view->setModel(model);
        view->horizontalHeader()->hide();
        view->verticalHeader()->hide();
        // Resize modes for single columns need existing sections, so they come after setModel.
        // Column 0 takes the spare width, column 1 what its content needs.
        view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        view->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        view->verticalHeader()->setDefaultSectionSize(52);
        view->setShowGrid(false);
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setStyleSheet(
            QStringLiteral("QTableView { border: none; } QTableView::item { border-bottom: 1px solid #eeeeee; }"));
        view->setIconSize({ 24, 24 });
        v->addWidget(view, 1);
        auto *smartPo = new QPushButton(QStringLiteral("Buat Daftar Kulakan (Smart PO)"));
        smartPo->setObjectName(QStringLiteral("homeLowStockSmartPo"));
        // Closing first keeps the modal dialog from blocking the screen that opens next.
        connect(smartPo, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, d] {
            d->accept();
            openScreen(QStringLiteral("RekomendasiKulakanPage"));
        }));
        v->addWidget(smartPo);
    }
    // Both actions leave the dialog open. They are connected for an empty list too, where the two
    // methods return without output.
    connect(print, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { printLowStock(); }));
    connect(pdf, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { exportLowStockPdf(); }));
    // open returns at once. homeui::dialog has set the dialog to delete itself on closing, so no
    // pointer to it is kept.
    d->open();
}

// Names the user on the printout and in the PDF summary, with a fixed text when nobody is signed
// in.
QString HomePage::printedBy() const
{
    const std::optional<User> &user = AuthService::currentUser();
    return user ? user->fullName : QStringLiteral("Zorvo");
}

void HomePage::printLowStock()
{
    if (m_lowStock.isEmpty())
        return;
    PrinterHelper::cetakStokMenipis(m_lowStock, printedBy(), m_stokAlertGlobalQty);
}

void HomePage::exportLowStockPdf()
{
    if (m_lowStock.isEmpty())
        return;
    // The capture list computes the rows, the date text and the summary right here. The builder
    // then works on its own copies and does not touch the page, so a later check that replaces
    // m_lowStock does not alter this export.
    ExportHelper::PdfBuild build
        = [rows = HomeRules::lowStockPdfRows(m_lowStock, m_stokAlertGlobalQty),
              period = ShownDate::locale().toString(HomeClock::now(), QStringLiteral("dd MMM yyyy HH:mm")),
              summary = HomeRules::lowStockPdfSummary(int(m_lowStock.size()), printedBy())](
              QIODevice &out, ExportProgress *progress) {
              PDFHelper::writePDF(out, rows,
                  { QStringLiteral("Nama Produk"), QStringLiteral("Stok"), QStringLiteral("Batas") },
                  QStringLiteral("LAPORAN STOK MENIPIS"), period, summary, progress);
          };
    ExportHelper::printPdf(this, std::move(build), QStringLiteral("Stok_Menipis.pdf"),
        [](const QString &) { return QStringLiteral("Gagal export PDF"); });
}
