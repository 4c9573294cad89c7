/*
 * Supplies the texts, columns and flags that set workers and salesmen apart, and sends their reads
 * and writes to the matching repository. The two kinds are static objects built on first use, so
 * references to them stay valid while the program runs. A form's input passes through
 * staff::formRow(), which validates the percentage and gives the map for insert() or update();
 * loaded tables pass through staff::matchingRows() for the search. The rights are not checked by
 * the writing methods, so a caller asks mayManage() first and shows refusal() when it is denied.
 */
#include "staff_kind.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "formats/typed_number.h"
#include "repositories/base/base_pekerja_repository.h"
#include "repositories/base/base_salesman_repository.h"
#include "services/app_registry.h"
#include "services/permission_service.h"

#include <QLocale>

#include <cmath>

namespace {

AppRegistry &registry()
{
    // The registry is looked up on each call rather than kept, so a call made before one exists
    // ends in a DbError instead of a null dereference.
    AppRegistry *r = AppRegistry::current();
    if (!r)
        throw DbError(QStringLiteral("Database belum siap"));
    return *r;
}

// Column names shared by the search columns, the contact lines and the written rows; a spelling
// that differs from the table's would break them together.
const QString kNama = QStringLiteral("nama");
const QString kAlamat = QStringLiteral("alamat");
const QString kNoHp = QStringLiteral("no_hp");
const QString kPersen = QStringLiteral("persentase_komisi");
const QString kActive = QStringLiteral("is_active");

} // namespace

const StaffKind &StaffKind::pekerja()
{
    // The values are matched to the members by position, in the header's order. Most are strings,
    // so two swapped lines still compile and only show up as wrong text on the page; a new member
    // needs its value at the same place in both kinds.
    static const StaffKind kind {
        Id::Pekerja,
        QStringLiteral("pekerja"),
        QStringLiteral("PekerjaListPage"),
        QStringLiteral("Daftar Pekerja"),
        QStringLiteral("Kelola data karyawan & komisi (per produk)"),
        QStringLiteral("badge"),
        QStringLiteral("Daftar Pekerja"),
        QStringLiteral("Kelola data pekerja & pembagian persentase komisi zorvo"),
        QStringLiteral("Cari pekerja..."),
        { kNama, kAlamat },
        QStringLiteral(" Pekerja Terdaftar"),
        QStringLiteral("Belum ada data pekerja"),
        QStringLiteral("Pekerja tidak ditemukan"),
        QStringLiteral("Tambah Pekerja"),
        { { kAlamat, QStringLiteral("location_on") } },
        QStringLiteral("Komisi: "),
        QStringLiteral("Komisi Global Toko"),
        QStringLiteral("Hapus Pekerja?"),
        QStringLiteral("Yakin ingin menghapus data pekerja \""),
        QStringLiteral("pekerja ini"),
        QStringLiteral("Pekerja berhasil dihapus"),
        QStringLiteral("Tambah Pekerja"),
        QStringLiteral("Edit Pekerja"),
        QStringLiteral("Informasi Pekerja"),
        false,
        QStringLiteral("Nama Pekerja *"),
        QStringLiteral("Contoh: Budi Santoso"),
        QString(),
        QString(),
        QStringLiteral("Contoh: Jawa Barat"),
        QStringLiteral("Persentase Komisi (%)"),
        QStringLiteral("Isi 0 jika ingin menggunakan Komisi Global Toko. Jika diisi persentase khusus (misal: 5%), "
                       "pekerja ini akan menerima komisi sesuai angka tersebut."),
        QStringLiteral("Nama pekerja wajib diisi"),
        QStringLiteral("SIMPAN PEKERJA"),
        QStringLiteral("Pekerja baru berhasil ditambahkan"),
        QStringLiteral("Data pekerja berhasil diperbarui"),
        false,
    };
    return kind;
}

const StaffKind &StaffKind::salesman()
{
    // Beyond the texts, this kind differs by its phone column, which is searched, shown as a
    // contact line and written by the form, and by created_at being set on insert.
    static const StaffKind kind {
        Id::Salesman,
        QStringLiteral("salesman"),
        QStringLiteral("SalesmanListPage"),
        QStringLiteral("Daftar Salesman"),
        QStringLiteral("Kelola data salesman (per nota/faktur)"),
        QStringLiteral("support_agent"),
        QStringLiteral("Daftar Salesman"),
        QStringLiteral("Kelola data salesman & pembagian komisi per faktur / nota penjualan"),
        QStringLiteral("Cari salesman atau nomor HP..."),
        { kNama, kNoHp, kAlamat },
        QStringLiteral(" Salesman Terdaftar"),
        QStringLiteral("Belum ada data salesman"),
        QStringLiteral("Salesman tidak ditemukan"),
        QStringLiteral("Tambah Salesman"),
        { { kNoHp, QStringLiteral("phone") }, { kAlamat, QStringLiteral("location_on") } },
        QStringLiteral("Komisi Faktur: "),
        QStringLiteral("Komisi: 0%"),
        QStringLiteral("Hapus Salesman?"),
        QStringLiteral("Yakin ingin menghapus data salesman \""),
        QStringLiteral("salesman ini"),
        QStringLiteral("Salesman berhasil dihapus"),
        QStringLiteral("Tambah Salesman"),
        QStringLiteral("Edit Salesman"),
        QStringLiteral("Informasi Salesman"),
        true,
        QStringLiteral("Nama Salesman *"),
        QStringLiteral("Contoh: Andi Wijaya"),
        QStringLiteral("Nomor HP"),
        QStringLiteral("Contoh: 081234567890"),
        QStringLiteral("Contoh: Jl. Merdeka No. 10, Bandung"),
        QStringLiteral("Persentase Komisi Faktur (%)"),
        QStringLiteral(
            "Komisi salesman dihitung berdasarkan total nilai faktur / nota penjualan saat transaksi zorvo."),
        QStringLiteral("Nama salesman wajib diisi"),
        QStringLiteral("SIMPAN SALESMAN"),
        QStringLiteral("Salesman baru berhasil ditambahkan"),
        QStringLiteral("Data salesman berhasil diperbarui"),
        true,
    };
    return kind;
}

RowTable StaffKind::loadActive() const
{
    // Whatever is not Pekerja is handled as a salesman, here and in insert(), update() and
    // refusal(), so a third Id would need a branch in each of them.
    if (id == Id::Pekerja)
        return registry().get<BasePekerjaRepository>().getAllPekerjaTable(false);
    return registry().get<BaseSalesmanRepository>().getAllSalesmanTable(false);
}

void StaffKind::insert(const QVariantMap &row) const
{
    if (id == Id::Pekerja)
        registry().get<BasePekerjaRepository>().insertPekerja(row);
    else
        registry().get<BaseSalesmanRepository>().insertSalesman(row);
}

void StaffKind::update(qint64 rowId, const QVariantMap &row) const
{
    if (id == Id::Pekerja)
        registry().get<BasePekerjaRepository>().updatePekerja(rowId, row);
    else
        registry().get<BaseSalesmanRepository>().updateSalesman(rowId, row);
}

void StaffKind::deactivate(qint64 rowId) const
{
    // The map names just this one column, and update() picks the repository for the kind.
    update(rowId, { { kActive, 0 } });
}

bool StaffKind::mayManage() const
{
    // The kind's key is also the permission module asked for, so renaming it changes the right
    // that is checked, not just object names.
    return PermissionService::hasPermission(key, QStringLiteral("manage"));
}

QString StaffKind::refusal(const QString &verb) const
{
    // For a worker and the verb "menambah" this reads "Akses ditolak! Anda tidak memiliki izin
    // menambah Pekerja."
    return QStringLiteral("Akses ditolak! Anda tidak memiliki izin ") + verb + u' '
        + (id == Id::Pekerja ? QStringLiteral("Pekerja") : QStringLiteral("Salesman")) + u'.';
}

QString StaffKind::deleteMessage(const QVariant &nama) const
{
    // deleteStart ends with the opening quote and the text below closes it, so the fallback
    // appears quoted as well. Only null takes the fallback; an empty name stays empty between the
    // quotes.
    const QString name = nama.isNull() ? nameFallback : nama.toString();
    return deleteStart + name + QStringLiteral("\"? Data ini tidak akan muncul lagi pada transaksi baru.");
}

QString StaffKind::badgeText(const QVariant &percent) const
{
    const double value = staff::storedPercent(percent);
    // A worker's 5 gives "Komisi: 5.0%", while null, 0, a negative number or unreadable text gives
    // badgeZero.
    return value > 0 ? badgePrefix + staff::percentText(value) + u'%' : badgeZero;
}

namespace staff {

QString checkPercent(const QString &text)
{
    // The same rule that formRow() applies, so the field's message and the refusal on saving
    // cannot disagree.
    return TypedNumber::percent(text).error;
}

double storedPercent(const QVariant &value)
{
    if (value.isNull())
        return 0;
    if (rowval::isNumber(value))
        return value.toDouble();
    bool ok = false;
    const double parsed = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0;
}

QString percentText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // A form with an exponent is left alone, since ".0" after it would not be a number; the finite
    // check keeps "inf" from becoming "inf.0".
    if (!text.contains(u'.') && !text.contains(u'e') && std::isfinite(value))
        text += QStringLiteral(".0");
    return text;
}

QString percentField(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("0");
    // Integers and stored text keep their own form, so an integer 5 fills the field as "5" and a
    // fractional 12.5 as "12.5".
    if (rowval::isNumber(value) && !rowval::isInteger(value))
        return percentText(value.toDouble());
    return value.toString();
}

QVariantMap formRow(const StaffKind &kind, const QString &name, const QString &address, const QString &phone,
    const QString &percent, bool inserting)
{
    // Read before the row is built, because read.value may be dereferenced below only when the
    // reading is ok.
    const TypedNumber::Reading read = TypedNumber::percent(percent);
    if (!read.ok())
        throw DbError(read.error);
    // QVariantMap sorts its keys; the insert and update write columns by name.
    QVariantMap row;
    row.insert(kNama, name.trimmed());
    row.insert(kAlamat, address.trimmed());
    // For a kind without a phone the argument is ignored and the column is left out of the row.
    if (kind.hasPhone)
        row.insert(kNoHp, phone.trimmed());
    row.insert(kPersen, *read.value);
    // Written on updates too, so saving the form for a deactivated row makes it active again.
    row.insert(kActive, 1);
    // An update does not carry created_at, so editing leaves the stored time out of the write.
    if (inserting && kind.writesCreatedAt)
        row.insert(QStringLiteral("created_at"), IsoDate::now());
    return row;
}

QList<qsizetype> matchingRows(const RowTable &rows, const StaffKind &kind, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    QList<int> columns;
    // Resolved once for the table instead of once per row; a column the table lacks is skipped by
    // the c >= 0 test below.
    for (const QString &c : kind.searchColumns)
        columns << rows.columnIndex(c);
    QList<qsizetype> shown;
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        bool match = needle.isEmpty();
        for (int c : std::as_const(columns)) {
            if (match)
                break;
            // The whole query must occur within one column: "andi 0812" does not match a row with
            // "Andi" as name and "0812" in the phone.
            if (c >= 0 && rows.cell(r, c).toString().toLower().contains(needle))
                match = true;
        }
        if (match)
            shown << r;
    }
    return shown;
}

} // namespace staff
