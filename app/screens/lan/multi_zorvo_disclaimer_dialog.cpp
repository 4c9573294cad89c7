/*
 * Shows the terms for using several devices together and reports whether the user agreed. sections
 * supplies the texts, the constructor lays them out in a scroll area between a title and two
 * buttons, and ask opens the dialog and passes the result to a callback. The answer is not stored
 * here, so remembering it is up to the caller.
 */
#include "multi_zorvo_disclaimer_dialog.h"

#include "widgets/auth_ui.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One block of the terms. The icon name is held as a plain pointer, so it must be a string literal
// or something else that outlives the list.
struct Section {
    const char *icon;
    QString title;
    QString text;
};

// The order matters: the constructor numbers the object names by position and sets the last entry
// in bold red. The numbers in the titles are part of the text, so moving or inserting an entry
// means renumbering them by hand.
QList<Section> sections()
{
    return {
        { "info", QStringLiteral("1. Pemahaman Dasar (Offline-First)"),
            QStringLiteral("Fitur ini memungkinkan beberapa perangkat bertindak sebagai Zorvo (Client) yang "
                           "menyetorkan datanya ke satu perangkat pusat (Master) melalui jaringan WiFi/Hotspot "
                           "lokal.\nData tidak disinkronisasi secara real-time, melainkan secara batch (sekaligus) "
                           "di saat Anda menekan tombol Tarik/Setor.") },
        { "directions_run", QStringLiteral("2. Skema Penggunaan Harian"),
            QStringLiteral("• Pagi: Client melakukan 'Tarik Data' untuk menyamakan daftar produk dan harga dengan "
                           "Master.\n• Siang: Client berjualan secara mandiri (stok lokal terpotong).\n• Malam: "
                           "Client melakukan 'Setor Transaksi' ke Master. Master akan menggabungkan pendapatan dan "
                           "memotong stok utama.") },
        { "security", QStringLiteral("3. Celah Keamanan (Wajib Setup Multi-User)"),
            QStringLiteral("Karena setiap perangkat Zorvo (Client) pada dasarnya adalah aplikasi mandiri, pengguna "
                           "di HP Client berpotensi merubah harga atau memanipulasi stok. \n\nSOLUSI: Pemilik "
                           "(Owner) harus membuatkan akun lokal khusus 'Zorvo' di HP Client dan membatasi hak "
                           "aksesnya (Permission), sehingga zorvo tidak dapat membuka menu Produk/Laporan.") },
        { "sync_disabled", QStringLiteral("4. Hal yang TIDAK Tersinkronisasi"),
            QStringLiteral("• Identitas Toko & Pengaturan Printer\n• Akun Pengguna (Role & PIN)\n• Promo Beli & "
                           "Tebus\n• Sistem Poin (Reward)\n• Pengeluaran (Biaya), Retur Penjualan, Setor & "
                           "Tarik Tabungan Pelanggan, serta bayar dengan tabungan atau kembalian ke tabungan: "
                           "tidak dapat dicatat di Client, catat di perangkat Master\n\n"
                           "Semua hal di atas harus diatur secara manual di masing-masing perangkat Client. Cicilan "
                           "dan pembayaran hutang yang diterima di Client ikut terkirim ke Master saat Setor "
                           "Transaksi.") },
        { "gavel", QStringLiteral("5. Penolakan Tanggung Jawab (Disclaimer)"),
            QStringLiteral("Dengan menggunakan fitur ini, Anda memahami bahwa risiko bentrokan data, hilangnya "
                           "transaksi akibat salah prosedur, atau kecurangan zorvo adalah sepenuhnya tanggung "
                           "jawab pengguna. Developer tidak menjamin keakuratan atau validitas data yang "
                           "disinkronisasi melalui jaringan lokal.") },
    };
}

} // namespace

MultiZorvoDisclaimerDialog::MultiZorvoDisclaimerDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("multiZorvoDisclaimerDialog"));
    setWindowTitle(QStringLiteral("Syarat & Ketentuan Multi Zorvo"));
    // This covers a caller that uses show; open, which ask uses, makes the dialog window-modal
    // while it is shown.
    setModal(true);
    resize(640, 700);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);

    auto *titleRow = new QHBoxLayout;
    auto *warn = new QLabel(this);
    warn->setPixmap(Icons::pixmap(QStringLiteral("warning"), QColor(0xFB, 0x8C, 0x00), 28));
    titleRow->addWidget(warn);
    auto *title = new QLabel(QStringLiteral("Syarat & Ketentuan Multi Zorvo"), this);
    title->setObjectName(QStringLiteral("disclaimerTitle"));
    title->setWordWrap(true);
    QFont tf = title->font();
    tf.setBold(true);
    // Scaling the inherited font keeps the title in proportion to the rest: 10 pt becomes 12.5 pt.
    tf.setPointSizeF(tf.pointSizeF() * 1.25);
    title->setFont(tf);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("disclaimerScroll"));
    // Lets the content follow the scroll area's width, so the wrapped labels break at the visible
    // edge instead of calling for sideways scrolling.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 8, 8, 8);
    list->setSpacing(6);
    const QList<Section> all = sections();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Section &s = all.at(i);
        auto *head = new QHBoxLayout;
        auto *icon = new QLabel(content);
        icon->setPixmap(Icons::pixmap(QString::fromLatin1(s.icon), LiveTheme::primary(), 18));
        head->addWidget(icon);
        auto *heading = new QLabel(s.title, content);
        // Object names count from 1, so entry 0 becomes disclaimerSection1 and disclaimerText1.
        heading->setObjectName(QStringLiteral("disclaimerSection%1").arg(i + 1));
        heading->setWordWrap(true);
        // The colour is written into the stylesheet as text, so a theme change while the dialog is
        // open does not reach this heading.
        heading->setStyleSheet(QStringLiteral("font-weight:bold;color:%1;").arg(LiveTheme::primary().name()));
        head->addWidget(heading, 1);
        list->addLayout(head);
        auto *text = new QLabel(s.text, content);
        text->setObjectName(QStringLiteral("disclaimerText%1").arg(i + 1));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignJustify);
        const bool last = i == all.size() - 1;
        text->setStyleSheet(
            last ? QStringLiteral("color:#b71c1c;font-weight:bold;") : QStringLiteral("color:#424242;"));
        list->addWidget(text);
        if (!last)
            list->addSpacing(10);
    }
    // Takes up spare height, so short content stays at the top instead of spreading out.
    list->addStretch(1);
    // QScrollArea needs the content's layout to be in place before this call, or the content may
    // not show. The scroll area owns the widget.
    scroll->setWidget(content);
    // The scroll area alone has a stretch factor here, so extra height goes to the text while the
    // title and the buttons keep their size.
    column->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("disclaimerCancel"));
    cancel->setFlat(true);
    cancel->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(cancel);
    // The doubled ampersand is shown as a single one; on its own it would mark a keyboard
    // shortcut.
    auto *agree = new QPushButton(QStringLiteral("SAYA MENGERTI && SETUJU"), this);
    agree->setObjectName(QStringLiteral("disclaimerAgree"));
    agree->setCursor(Qt::PointingHandCursor);
    agree->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:6px;"
                                        "padding:8px 16px;font-weight:bold;}")
                             .arg(LiveTheme::primary().name()));
    buttons->addWidget(agree);
    column->addLayout(buttons);
    // Esc and the window's close button also end in reject, so they count as a refusal just like
    // this button.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(agree, &QPushButton::clicked, this, &QDialog::accept);
    auth_ui::setUpButtons(this);
    // Enter agrees, as the button that stands out says; "Batal" is clicked.
    DialogKeys::setPrimary(this, agree);
}

// Returns at once; the answer arrives later through onAnswer, true for agreeing and false for a
// refusal. onAnswer is called without a check, so it must not be empty, and whatever it refers to
// must still exist when the dialog closes. A null context gives a dialog without a parent.
MultiZorvoDisclaimerDialog *MultiZorvoDisclaimerDialog::ask(QWidget *context, std::function<void(bool)> onAnswer)
{
    auto *dialog = new MultiZorvoDisclaimerDialog(context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The callback is moved into the lambda and the dialog is the connection's context, so it is
    // released together with the dialog.
    connect(dialog, &QDialog::finished, dialog,
        [onAnswer = std::move(onAnswer)](int result) { onAnswer(result == QDialog::Accepted); });
    dialog->open();
    return dialog;
}
