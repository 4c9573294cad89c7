/*
 * Builds a fixed, scrollable help page out of plain Qt widgets, wholly inside the constructor:
 * nothing is loaded, and no later step redraws it. Small helpers in the unnamed namespace make one
 * kind of block apiece, and those that take a QVBoxLayout append to it, so the order of calls is
 * the order on screen. The numbered sections share one path: a heading goes into the page's
 * column, a white card is made, the card's own column is filled, and the finished card is added
 * below the heading. Longer sections keep their texts in arrays of literals that a loop turns into
 * rows. Widgets belong to their Qt parents, so the page keeps no pointers to them.
 */
#include "panduan_akuntansi_page.h"

#include "accounting_ui.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace accounting_ui;

namespace {

// Decodes the literal as UTF-8 because the guide's texts hold characters outside ASCII, such as
// "•" and "−". The bullet sign is three bytes in UTF-8; read as Latin-1 it would show as three
// wrong characters.
QString S(const char *t)
{
    return QString::fromUtf8(t);
}

// The base of nearly all text on the page. Plain text is forced because a QLabel otherwise guesses
// the format and may treat text that looks like markup as rich text. Line breaks written as \n in
// the literals still take effect, and the formulas and journal examples depend on that.
QLabel *para(const QString &text, QWidget *parent, const QString &style = {})
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    // Without a style the label gets no sheet of its own and follows its ancestors: the second
    // text of the greeting turns white through the rule on the greeting's frame.
    if (!style.isEmpty())
        l->setStyleSheet(style);
    return l;
}

// Returns a frame that already owns an empty QVBoxLayout. The callers fetch it back through
// layout() and cast it, so another kind of layout here would break those casts. The frame is in no
// column yet; the caller adds it after filling it.
QFrame *card(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QStringLiteral("panduanCard"));
    // The rule selects by object name so that border and background stay on the card. A bare
    // QFrame rule would also reach the labels inside, since QLabel derives from QFrame. Several
    // cards share the name, which makes it a hook for the style and not a unique key.
    f->setStyleSheet(
        QStringLiteral("QFrame#panduanCard{background:white;border-radius:12px;border:1px solid #e0e0e0;}"));
    auto *col = new QVBoxLayout(f);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(10);
    return f;
}

// Puts the icon and the bold title in one row, with the title taking the width that is left. The
// extra 6 pixels come on top of the column's spacing of 10, so a heading stands 16 below the block
// before it and closer to its own card.
void sectionHeader(QVBoxLayout *col, const QColor &color, const char *icon, const char *title, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    auto *ic = new QLabel(parent);
    ic->setPixmap(Icons::pixmap(QString::fromLatin1(icon), color, 22));
    row->addWidget(ic);
    row->addWidget(para(S(title), parent, QStringLiteral("font-weight:bold;font-size:15px;")), 1);
    col->addSpacing(6);
    // The row is made without a parent; adding it to the column is what gives it an owner.
    col->addLayout(row);
}

// The sign and the text share one label, so when a long bullet wraps, its second line starts under
// the sign and not under the first word.
void bullet(QVBoxLayout *col, const char *text, QWidget *parent)
{
    col->addWidget(para(S("•  ") + S(text), parent, QStringLiteral("color:#424242;")));
}

// Derives fill and border from a single colour, the border with the stronger factor. name() writes
// "#rrggbb" without alpha, so the tints reach the sheet as opaque colours. No layout is set here
// because the callers need different ones and a widget holds just one: conceptRow() installs a
// vertical layout, callout() a horizontal one.
QFrame *tinted(const QColor &color, QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QStringLiteral("panduanTint"));
    f->setStyleSheet(QStringLiteral("QFrame#panduanTint{background:%1;border-radius:10px;border:1px solid %2;}")
                         .arg(tint(color, 0.1).name(), tint(color, 0.4).name()));
    return f;
}

// Draws one side of the debit and credit explanation: a coloured tag beside its question, then the
// bullets below them in the same tinted box. The list holds pointers to literals and is read
// during the call, so nothing of it has to be kept.
void conceptRow(QVBoxLayout *col, const char *tag, const QColor &color, const char *question,
    std::initializer_list<const char *> bullets, QWidget *parent)
{
    QFrame *box = tinted(color, parent);
    auto *c = new QVBoxLayout(box);
    auto *head = new QHBoxLayout;
    auto *t = new QLabel(S(tag), box);
    t->setStyleSheet(QStringLiteral("background:%1;color:white;border-radius:6px;padding:2px 8px;font-weight:bold;")
                         .arg(color.name()));
    head->addWidget(t);
    // Stretch 1 gives the question the spare width, while the tag keeps the width of its own text.
    head->addWidget(para(S(question), box, QStringLiteral("color:%1;font-weight:bold;").arg(color.name())), 1);
    c->addLayout(head);
    for (const char *b : bullets)
        bullet(c, b, box);
    col->addWidget(box);
}

// Draws a note with the icon at the left and title above text at the right. Icon and text use
// darker shades of the box's colour to stand out from the pale fill: darker(150) cuts the
// brightness to two thirds, and darker(170) goes to about 59 percent.
void callout(
    QVBoxLayout *col, const QColor &color, const char *icon, const char *title, const char *text, QWidget *parent)
{
    QFrame *box = tinted(color, parent);
    auto *r = new QHBoxLayout(box);
    auto *ic = new QLabel(box);
    ic->setPixmap(Icons::pixmap(QString::fromLatin1(icon), color.darker(150), 22));
    // Aligned to the top so that the icon stays level with the title when the text wraps over
    // several lines; otherwise it would be centred on the whole height.
    r->addWidget(ic, 0, Qt::AlignTop);
    auto *c = new QVBoxLayout;
    const QString dark = color.darker(170).name();
    c->addWidget(para(S(title), box, QStringLiteral("font-weight:bold;color:%1;").arg(dark)));
    c->addWidget(para(S(text), box, QStringLiteral("color:%1;").arg(dark)));
    r->addLayout(c, 1);
    col->addWidget(box);
}

} // namespace

PanduanAkuntansiPage::PanduanAkuntansiPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("panduanAkuntansiPage"));
    QVBoxLayout *column
        = pageColumn(this, QStringLiteral("Panduan & Belajar Akuntansi Toko"), QStringLiteral("panduanBack"));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("panduanScroll"));
    // Lets the body follow the width of the view, which is what makes the wrapping labels fold
    // again when the window is resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("panduanBody"));
    body->setStyleSheet(QStringLiteral("QWidget#panduanBody{background:#f5f5f5;}"));
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(16, 16, 16, 24);
    col->setSpacing(10);

    auto *hello = new QFrame(body);
    hello->setObjectName(QStringLiteral("panduanGreeting"));
    // The theme's colour is read once, while the page is built, and written into the sheet below
    // as fixed values.
    const QColor p = LiveTheme::primary();
    // Two rules on one frame: the gradient, from the top left corner in the theme's colour to the
    // bottom right in a lighter one, applies to the frame by name; the second rule reaches the
    // labels inside and makes their text white.
    hello->setStyleSheet(
        QStringLiteral("QFrame#panduanGreeting{border-radius:14px;background:qlineargradient(x1:0,y1:0,"
                       "x2:1,y2:1,stop:0 %1,stop:1 %2);} QFrame#panduanGreeting QLabel{color:white;}")
            .arg(p.name(), p.lighter(140).name()));
    auto *hr = new QHBoxLayout(hello);
    hr->setContentsMargins(16, 16, 16, 16);
    auto *cap = new QLabel(hello);
    cap->setFixedSize(52, 52);
    cap->setAlignment(Qt::AlignCenter);
    // The radius of 26 is half of the fixed 52, which makes the square label a circle. The two
    // numbers have to change together.
    cap->setStyleSheet(QStringLiteral("background:rgba(255,255,255,60);border-radius:26px;"));
    cap->setPixmap(Icons::pixmap(QStringLiteral("school"), Qt::white, 30));
    hr->addWidget(cap);
    auto *hc = new QVBoxLayout;
    hc->addWidget(para(S("Halo Pemilik Toko!"), hello, QStringLiteral("font-weight:bold;font-size:17px;")));
    hc->addWidget(
        para(S("Anda tidak perlu gelar sarjana akuntansi untuk memakai modul ini. Panduan ini dibuat agar Anda "
               "bisa membaca kesehatan toko dengan mudah, akurat, dan percaya diri."),
            hello));
    hr->addLayout(hc, 1);
    col->addWidget(hello);

    callout(col, kAmber, "warning", "DISCLAIMER: FITUR VERSI BETA",
        "Fitur akuntansi ini masih versi Beta (tahap awal pengembangan) dan disediakan untuk membantu analisis "
        "pembukuan internal toko. Tetap periksa transaksi Anda secara rutin. Fitur ini akan terus disempurnakan pada "
        "pembaruan berikutnya.",
        body);

    sectionHeader(col, kAmber, "lightbulb", "1. Rahasia Dasar: Apa itu Debit & Kredit?", body);
    QFrame *c1 = card(body);
    // layout() returns the base type, hence the cast. It is unchecked and holds because card()
    // installs a QVBoxLayout; the later sections repeat it on the same ground.
    auto *l1 = static_cast<QVBoxLayout *>(c1->layout());
    l1->addWidget(para(S("Banyak orang mengira debit berarti uang masuk dan kredit uang keluar, seperti SMS banking. "
                         "Dalam pembukuan usaha, cara termudah memahaminya adalah prinsip sumber dan tujuan, seperti "
                         "sebuah timbangan."),
        c1));
    // Green for debit and red for credit, the colours the ledger and the trial balance use for
    // their amounts.
    conceptRow(l1, "DEBIT (DR)", kGreen, "Ke mana uang / nilai tersebut lari atau bertambah?",
        { "Kas atau saldo rekening bank bertambah.", "Barang di rak bertambah.", "Biaya operasional bertambah." }, c1);
    conceptRow(l1, "KREDIT (CR)", kRed, "Dari mana asal usul nilai tersebut?",
        { "Dari pendapatan penjualan di kasir.", "Dari hutang kepada pemasok.", "Dari modal yang disetor pemilik." },
        c1);
    callout(l1, kBlue, "balance", "Kunci Keseimbangan (Double-Entry)",
        "Setiap Rp 1 yang masuk ke satu akun berasal dari Rp 1 yang keluar dari akun lain. Karena itu di aplikasi ini "
        "total debit selalu sama persis dengan total kredit (seimbang).",
        c1);
    // The card takes its place on the page here, not where it was created, so this has to come
    // after the section's heading and before the next one.
    col->addWidget(c1);

    sectionHeader(col, kTeal, "auto_awesome", "2. Anda Zorvo Biasa? Sistem Bekerja Otomatis!", body);
    QFrame *c2 = card(body);
    auto *l2 = static_cast<QVBoxLayout *>(c2->layout());
    l2->addWidget(para(S("Anda tidak perlu mencatat debit dan kredit untuk setiap pelanggan. Aplikasi ini dilengkapi "
                         "\"Robot Jurnal Otomatis\"."),
        c2));
    bullet(l2,
        "Setiap tombol \"Bayar\" di kasir menjurnal pendapatan penjualan, kas, dan berkurangnya nilai modal "
        "barang di stok.",
        c2);
    bullet(l2, "Mencatat pembelian stok menjurnal bertambahnya persediaan toko dan berkurangnya kas.", c2);
    bullet(l2,
        "Mencatat biaya (misalnya bayar listrik atau air) memasukkannya ke beban operasional dan mengurangi "
        "saldo kas.",
        c2);
    bullet(l2,
        "Retur penjualan mengurangi pendapatan dan kas, dan nilai modal barangnya kembali ke persediaan. Retur "
        "pembelian mengembalikan uang ke kas dan mengurangi persediaan.",
        c2);
    bullet(l2,
        "Pelunasan bon pelanggan, setoran konsinyasi, tabungan pelanggan, serta denda dan biaya tambahan "
        "pengembalian sewa juga terjurnal otomatis.",
        c2);
    callout(l2, kGreen, "sync", "Tombol \"Sinkronkan\" di Kanan Atas",
        "Tekan ikon panah melingkar di pojok kanan atas: sistem memeriksa semua transaksi kasir dan menerbitkan "
        "voucher "
        "jurnal yang seimbang dalam sekejap.",
        c2);
    col->addWidget(c2);

    sectionHeader(col, QColor(0x39, 0x49, 0xab), "dashboard", "3. Memahami 6 Menu Utama Akuntansi", body);
    QFrame *c3 = card(body);
    auto *l3 = static_cast<QVBoxLayout *>(c3->layout());
    // Filled by position, so the order of the fields counts: name, analogy, description, icon,
    // colour. The first four have the same type, and two swapped texts would compile without a
    // word. The pointers refer to literals, which live as long as the program.
    struct Menu {
        const char *name, *analogy, *description, *icon;
        QColor color;
    };
    // The six entries match the number written in the section's heading, which is plain text: a
    // new entry needs a new heading as well. Neighbouring literals are joined by the compiler, so
    // a comma left out between two fields would merge them into one.
    const Menu menus[] = {
        { "Buku Besar (General Ledger)", "Ibarat: Buku Tabungan Per Akun",
            "Riwayat mutasi satu akun secara mendalam, misalnya berapa uang masuk dan keluar dari laci \"Kas Toko\", "
            "atau berapa \"Piutang Pelanggan\" yang belum dibayar.",
            "menu_book", QColor(0x39, 0x49, 0xab) },
        { "Jurnal Umum (General Journal)", "Ibarat: Buku Harian Seluruh Transaksi",
            "Semua catatan keuangan urut waktu, menit demi menit. Tombol \"Input Jurnal Manual\" mencatat kejadian di "
            "luar kasir, seperti pemilik menambah modal pribadi atau mengambil uang untuk keperluan pribadi (prive).",
            "receipt_long", kTeal },
        { "Neraca Saldo (Trial Balance)", "Ibarat: Lembar Uji Keseimbangan",
            "Semua akun dengan saldo akhirnya. Neraca saldo harus seimbang (debit = kredit); bila seimbang, setiap "
            "transaksi yang sudah dijurnal tercatat dengan debit dan kredit yang sama besar.",
            "balance", QColor(0x51, 0x2d, 0xa8) },
        { "Laporan Laba Rugi", "Ibarat: Rapor Prestasi Usaha Periode Ini",
            "Rumus sederhana:\n(Total Penjualan − Retur Penjualan) − (Harga Modal/HPP) = Laba Kotor.\n(Laba Kotor) − "
            "(Beban Operasional: "
            "Gaji, Listrik, Sewa) = Laba Bersih.\nHasil positif berarti toko untung, negatif berarti sedang rugi.",
            "trending_up", kBlue },
        { "Neraca Keuangan", "Ibarat: Foto Rontgen Kesehatan Kekayaan Toko",
            "Posisi kekayaan usaha per hari ini: Total Aset (Kas + Bank + Stok Barang + Piutang) = Total Kewajiban "
            "(Hutang) + Modal Anda. Langsung terlihat nilai bersih kekayaan toko.",
            "account_balance", kGreen },
        { "Bagan Akun (COA)", "Ibarat: Lemari dengan Kotak-Kotak Bernama",
            "Kode dan nama akun standar usaha kecil, antara lain 1-1001 Kas, 1-1004 Persediaan, 2-1001 Hutang dan "
            "4-1001 Penjualan. Anda dapat menambah akun baru bila perlu.",
            "account_tree", QColor(0xef, 0x6c, 0x00) },
    };
    // The divider goes before an entry and is skipped for the first one, so six entries get five
    // lines and none is left hanging at the end.
    bool first = true;
    for (const Menu &m : menus) {
        if (!first) {
            auto *d = new QFrame(c3);
            d->setFrameShape(QFrame::HLine);
            d->setStyleSheet(QStringLiteral("color:#eeeeee;"));
            l3->addWidget(d);
        }
        first = false;
        auto *r = new QHBoxLayout;
        auto *ic = new QLabel(c3);
        // A fixed tile, larger than its 22 pixel icon, gives the texts of the rows the same left
        // edge whatever the shape of the icon.
        ic->setFixedSize(40, 40);
        ic->setAlignment(Qt::AlignCenter);
        ic->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;").arg(tint(m.color, 0.15).name()));
        ic->setPixmap(Icons::pixmap(QString::fromLatin1(m.icon), m.color, 22));
        r->addWidget(ic, 0, Qt::AlignTop);
        auto *c = new QVBoxLayout;
        c->addWidget(para(S(m.name), c3, QStringLiteral("font-weight:bold;")));
        c->addWidget(para(S(m.analogy), c3, QStringLiteral("color:%1;").arg(m.color.name())));
        c->addWidget(para(S(m.description), c3, QStringLiteral("color:#757575;")));
        r->addLayout(c, 1);
        l3->addLayout(r);
    }
    col->addWidget(c3);

    sectionHeader(col, QColor(0x7b, 0x1f, 0xa2), "storefront", "4. Simulasi Lapangan: Contoh Kasus Nyata", body);
    QFrame *c4 = card(body);
    auto *l4 = static_cast<QVBoxLayout *>(c4->layout());
    // One example from the shop: the situation in words and the journal entries it leads to. As
    // with the menu entries, the texts are matched to the fields by position.
    struct Case {
        const char *badge, *title, *situation, *journal;
    };
    // The amounts are written out by hand and have to agree with one another. In the first case 2
    // x 50.000 = 100.000 is the sale, 2 x 40.000 = 80.000 the cost, and 100.000 - 80.000 = 20.000
    // the gross profit; in the fourth 350.000 + 1.500.000 = 1.850.000 leaves the till. Changing
    // one number means working out the others again.
    const Case cases[] = {
        { "KASUS 1", "Penjualan Tunai di Meja Zorvo",
            "Pelanggan membeli 2 botol minyak goreng @ Rp 50.000, total Rp 100.000 tunai. Harga modal Rp 40.000 per "
            "botol, total Rp 80.000.",
            "Saat \"Selesai\" di kasir diklik, sistem menjurnal:\n• Kas Toko Rp 100.000 (Debit)\n• Pendapatan "
            "Penjualan "
            "Rp 100.000 (Kredit)\n• Beban Pokok Penjualan (HPP) Rp 80.000 (Debit)\n• Persediaan Barang Rp 80.000 "
            "(Kredit)\nDampak: laba kotor Rp 20.000 tampil di laporan laba rugi." },
        { "KASUS 2", "Pelanggan Membeli Secara Bon (Hutang / Piutang)",
            "Tetangga toko belanja Rp 150.000 dan minta dicatat sebagai bon. Seminggu kemudian ia membayar Rp 150.000 "
            "tunai.",
            "Sistem mencatat dua langkah:\n1. Saat penjualan bon, kas tidak bertambah; akun \"Piutang Usaha\" "
            "bertambah "
            "Rp 150.000.\n2. Saat pelunasan di menu \"Hutang\", \"Kas Toko\" bertambah Rp 150.000 dan \"Piutang "
            "Usaha\" "
            "berkurang Rp 150.000 (lunas).\nDampak: pendapatan tercatat sekali saja, tanpa omzet ganda." },
        { "KASUS 3", "Kulakan Barang dari Distributor Secara Tempo",
            "Toko menerima rokok dan makanan ringan dari sales senilai Rp 2.000.000, dibayar dalam 14 hari.",
            "Dicatat di menu \"Pembelian\" dengan jenis \"Tempo\":\n• Persediaan Barang Rp 2.000.000 (Debit)\n• Hutang "
            "Usaha Rp 2.000.000 (Kredit)\nSaat dilunasi 14 hari kemudian:\n• Hutang Usaha Rp 2.000.000 (Debit)\n• Kas "
            "Toko Rp 2.000.000 (Kredit)\nPelunasan ke pemasok dicatat lewat \"Input Jurnal Manual\"." },
        { "KASUS 4", "Bayar Tagihan Listrik & Gaji Karyawan",
            "Toko membayar listrik Rp 350.000 dan gaji kasir Rp 1.500.000 dari laci kas.",
            "Dicatat di menu \"Biaya Operasional\":\n• Akun \"Beban Listrik\" dan \"Beban Gaji\" bertambah\n• Saldo "
            "\"Kas "
            "Toko\" berkurang Rp 1.850.000\nDampak: beban ini otomatis mengurangi laba kotor di laporan laba rugi." },
        { "KASUS 5", "Pemilik Setor Modal Tambahan atau Ambil Uang Pribadi (Prive)",
            "Pemilik menyetor Rp 5.000.000 uang pribadi ke rekening bank toko, atau mengambil Rp 200.000 dari kas "
            "untuk "
            "kebutuhan rumah.",
            "Gunakan tombol \"Input Jurnal Manual\" di menu \"Jurnal Umum\":\n• Tambah modal: Debit \"Bank / "
            "Non-Tunai\", "
            "Kredit \"Modal Pemilik\" (Rp 5.000.000)\n• Ambil prive: Debit \"Prive Pemilik\", Kredit \"Kas Toko\" "
            "(Rp 200.000)\nDampak: pembukuan tetap rapi dan laba rugi dagang tidak terganggu." },
    };
    for (const Case &c : cases) {
        auto *box = new QFrame(c4);
        box->setObjectName(QStringLiteral("panduanCase"));
        // The same grey as the page's background, which sets the case off from the white card
        // around it.
        box->setStyleSheet(QStringLiteral("QFrame#panduanCase{background:#f5f5f5;border-radius:10px;}"));
        auto *bc = new QVBoxLayout(box);
        auto *head = new QHBoxLayout;
        auto *badge = new QLabel(S(c.badge), box);
        // The violet repeats the colour given to this section's heading, there as a QColor and
        // here as text, so a change has to be made in both places.
        badge->setStyleSheet(QStringLiteral("background:#7b1fa2;color:white;border-radius:6px;padding:2px 8px;"
                                            "font-weight:bold;"));
        head->addWidget(badge);
        // Unlike the texts from para(), this title does not wrap, so its full length counts
        // towards the minimum width of the card.
        auto *t = new QLabel(S(c.title), box);
        t->setStyleSheet(QStringLiteral("font-weight:bold;"));
        head->addWidget(t, 1);
        bc->addLayout(head);
        bc->addWidget(para(S("Situasi: ") + S(c.situation), box, QStringLiteral("font-style:italic;color:#424242;")));
        auto *j = para(S(c.journal), box, QStringLiteral("background:white;border-radius:8px;padding:8px;"));
        bc->addWidget(j);
        l4->addWidget(box);
    }
    col->addWidget(c4);

    sectionHeader(col, kAmber, "star", "5. Tiga Tips Emas Manajemen Keuangan", body);
    QFrame *c5 = card(body);
    auto *l5 = static_cast<QVBoxLayout *>(c5->layout());
    // Three texts to a tip, read by index below: 0 is the number in the circle, 1 the title, 2 the
    // advice. The number is a text of its own and does not follow from the position, so reordering
    // the tips means renumbering them.
    const char *tips[][3] = {
        { "1", "Pisahkan Uang Pribadi dan Uang Toko",
            "Jangan pernah mengambil uang laci kasir untuk belanja pribadi tanpa dicatat. Bila perlu uang, selalu "
            "catat "
            "sebagai \"Prive Pemilik\" lewat jurnal manual." },
        { "2", "Rutin Cek Laba Rugi Setiap Akhir Bulan",
            "Buka menu laba rugi setiap tanggal 1 dan perhatikan apakah omzet naik dan beban operasional tetap "
            "terkendali, agar toko tidak terlihat ramai padahal tabungannya kosong." },
        { "3", "Pastikan Status Selalu Seimbang di Neraca Saldo",
            "Tekan \"Sinkronkan\" lalu buka neraca saldo; bila tertulis \"Neraca Saldo Seimbang (Balanced)\", "
            "setiap transaksi toko sudah terjurnal dengan debit dan kredit yang sama besar." },
    };
    for (const auto &tip : tips) {
        auto *r = new QHBoxLayout;
        auto *n = new QLabel(S(tip[0]), c5);
        // A circle again: the radius of 13 in the sheet is half of 26.
        n->setFixedSize(26, 26);
        n->setAlignment(Qt::AlignCenter);
        n->setStyleSheet(QStringLiteral("background:#ff8f00;color:white;border-radius:13px;font-weight:bold;"));
        r->addWidget(n, 0, Qt::AlignTop);
        auto *c = new QVBoxLayout;
        c->addWidget(para(S(tip[1]), c5, QStringLiteral("font-weight:bold;")));
        c->addWidget(para(S(tip[2]), c5, QStringLiteral("color:#757575;")));
        r->addLayout(c, 1);
        l5->addLayout(r);
    }
    col->addWidget(c5);
    // Takes up the spare height in a tall window, so the cards keep their natural height at the
    // top.
    col->addStretch(1);
    // Hands the body to the scroll area, which owns it from here on. Qt wants the body's layout in
    // place before this call, or its content may not show.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
}
