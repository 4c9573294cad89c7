/*
 * Supplies the title and the fixed Indonesian HTML text of the terms page; DocumentPage, the base
 * class, gets the title through its constructor and the text through the documentHtml override.
 */
#include "terms_page.h"

// C++ does not dispatch to the override below while the base constructor runs, so the text can
// only be fetched after that. The title has a bare "&", unlike the HTML.
TermsPage::TermsPage(QWidget *parent)
    : DocumentPage(QStringLiteral("Syarat & Ketentuan"), parent)
{
    setObjectName(QStringLiteral("termsPage"));
}

QString TermsPage::documentHtml() const
{
    // The compiler joins these pieces into one string, so a piece that breaks off inside a
    // sentence must end with a space. Ampersands are written as "&amp;" because this is HTML.
    return QStringLiteral(
        "<h2>Syarat &amp; Ketentuan Zorvo Offline Pro</h2>"
        "<p>Dengan memasang dan memakai Zorvo Offline Pro, Anda menyetujui syarat dan ketentuan berikut.</p>"
        "<h3>1. Penggunaan aplikasi</h3>"
        "<p>Aplikasi dipakai untuk mencatat penjualan, pembelian, stok dan pembukuan usaha Anda. Anda "
        "bertanggung jawab atas kebenaran data yang dimasukkan dan atas pemakaian aplikasi oleh pengguna "
        "yang Anda daftarkan.</p>"
        "<h3>2. Akun, PIN dan hak akses</h3>"
        "<p>Administrator mengatur pengguna dan hak aksesnya. Jaga kerahasiaan PIN dan PIN master; setiap "
        "transaksi yang dibuat dengan PIN seorang pengguna dianggap dibuat oleh pengguna tersebut.</p>"
        "<h3>3. Data dan cadangan</h3>"
        "<p>Data usaha disimpan di perangkat Anda atau di server database pilihan Anda. Buat cadangan "
        "database secara berkala; kami tidak dapat memulihkan data yang hilang karena kerusakan perangkat "
        "atau berkas tanpa cadangan.</p>"
        "<h3>4. Layanan daring</h3>"
        "<p>Beberapa fitur, seperti pembayaran tagihan dan pulsa atau sinkronisasi cabang, memerlukan koneksi "
        "internet dan dapat dikenai ketentuan serta biaya dari penyedia layanan terkait.</p>"
        "<h3>5. Batasan tanggung jawab</h3>"
        "<p>Aplikasi disediakan sebagaimana adanya. Periksa kembali laporan dan perhitungan pajak sebelum "
        "dipakai untuk keperluan resmi.</p>"
        "<h3>6. Perubahan ketentuan</h3>"
        "<p>Ketentuan ini dapat diperbarui bersama versi aplikasi. Versi terbaru selalu tersedia di halaman "
        "ini.</p>");
}
