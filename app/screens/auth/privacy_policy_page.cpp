/*
 * Supplies the title and the HTML text of the privacy policy; the DocumentPage base class receives
 * the title through its constructor and the text through the virtual documentHtml().
 */
#include "privacy_policy_page.h"

// The title can go to the base constructor, but the text cannot come from there: while a base
// constructor runs, a virtual call does not yet reach this class's documentHtml().
PrivacyPolicyPage::PrivacyPolicyPage(QWidget *parent)
    : DocumentPage(QStringLiteral("Kebijakan Privasi"), parent)
{
    setObjectName(QStringLiteral("privacyPolicyPage"));
}

// The adjacent literals are joined into one string at compile time, so a piece that breaks inside
// a sentence has to end with a space. The text tells users where their data, PINs and server
// password are kept and what leaves the device, so a change in that behaviour needs a matching
// edit here.
QString PrivacyPolicyPage::documentHtml() const
{
    return QStringLiteral(
        "<h2>Kebijakan Privasi Zorvo Offline Pro</h2>"
        "<p>Zorvo Offline Pro adalah aplikasi kasir dan pembukuan toko yang bekerja tanpa koneksi internet. "
        "Halaman ini menjelaskan data apa yang disimpan aplikasi, di mana data itu disimpan, dan kapan data "
        "dikirim ke luar perangkat.</p>"
        "<h3>1. Data yang disimpan</h3>"
        "<p>Aplikasi menyimpan data usaha Anda: produk, stok, transaksi penjualan dan pembelian, pelanggan, "
        "pemasok, karyawan, pengguna aplikasi, serta catatan pembukuan. Data ini disimpan di perangkat Anda "
        "dalam satu berkas database, atau di server database MySQL/MariaDB yang Anda pilih sendiri.</p>"
        "<h3>2. PIN dan kata sandi</h3>"
        "<p>PIN pengguna tidak disimpan sebagai teks asli, melainkan dalam bentuk sidik (hash) yang tidak dapat "
        "dibaca kembali. Kata sandi server database disimpan di penyimpanan rahasia sistem operasi.</p>"
        "<h3>3. Data yang dikirim ke luar perangkat</h3>"
        "<p>Fitur yang memerlukan internet, seperti pembayaran tagihan dan pulsa, sinkronisasi cabang, "
        "laporan pemakaian aplikasi, atau pengiriman pesan WhatsApp, hanya mengirim data yang diperlukan "
        "fitur tersebut.</p>"
        "<h3>4. Pemulihan akses</h3>"
        "<p>Jika Anda meminta bantuan tim dukungan untuk memulihkan akses, Anda sendiri yang mengirimkan kunci "
        "pemulihan, ID perangkat dan kode permintaan. Kode tersebut hanya dipakai untuk menerbitkan token "
        "pemulihan bagi perangkat Anda.</p>"
        "<h3>5. Tanggung jawab Anda</h3>"
        "<p>Jaga kerahasiaan PIN dan PIN master, batasi akses ke perangkat kasir, dan buat cadangan database "
        "secara berkala.</p>"
        "<h3>6. Perubahan kebijakan</h3>"
        "<p>Kebijakan ini dapat diperbarui bersama versi aplikasi. Versi terbaru selalu tersedia di halaman "
        "ini.</p>");
}
