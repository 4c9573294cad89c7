#include "schema.h"

namespace schema {
namespace {

using T = ColumnType;

// Shorthands keep the table below readable: one line a column.
Column col(const char *name, ColumnType type, const char *def = "", bool notNull = false)
{
    Column c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.defaultSql = QString::fromLatin1(def);
    c.notNull = notNull;
    return c;
}

Column unique(Column c)
{
    c.unique = true;
    return c;
}

Column ref(Column c, const char *table, bool cascade = false)
{
    c.references = QString::fromLatin1(table);
    c.cascade = cascade;
    return c;
}

Column serverOnly(Column c)
{
    c.serverOnly = true;
    return c;
}

Column nullableOnServer(Column c)
{
    c.nullOnServer = true;
    return c;
}

constexpr bool NN = true;

QList<Table> buildTables()
{
    QList<Table> list;
    auto add = [&list](const char *name, QList<Column> columns) -> Table & {
        Table t;
        t.name = QString::fromLatin1(name);
        t.columns = std::move(columns);
        list.append(std::move(t));
        return list.last();
    };
    auto index = [](Table &t, const char *name, const char *column) {
        t.indexes.append({ QString::fromLatin1(name), QString::fromLatin1(column) });
    };
    Table &t_produk = add("produk",
        {
            col("barcode", T::Text),
            col("nama", T::Text),
            col("harga_jual", T::Real),
            col("harga_jual2", T::Real, "0"),
            col("harga_jual3", T::Real, "0"),
            col("minimal_qty1", T::Integer, "0"),
            col("harga_qty1", T::Real, "0"),
            col("minimal_qty2", T::Integer, "0"),
            col("harga_qty2", T::Real, "0"),
            col("foto_path", T::Text),
            col("kategori_id", T::Integer, "1"),
            col("harga_modal", T::Real, "0"),
            col("use_stock", T::Integer, "0"),
            col("current_stock", T::Real, "0"),
            col("batas_stok", T::Real, "0"),
            col("is_active", T::Integer, "1"),
            col("is_konsinyasi", T::Integer, "0"),
            col("id_pemasok", T::Integer, "0"),
            col("created_by", T::Integer),
            col("updated_by", T::Integer),
            col("updated_at", T::Text),
            col("satuan_id", T::Integer, "1"),
            col("use_serial_number", T::Integer, "0"),
            col("is_sewa", T::Integer, "0"),
            col("satuan_durasi_sewa", T::Text, "'Hari'"),
            col("denda_per_satuan", T::Real, "0"),
        });
    index(t_produk, "idx_produk_kategori", "kategori_id");
    index(t_produk, "idx_produk_satuan", "satuan_id");
    index(t_produk, "idx_produk_barcode", "barcode");
    // The till reads the whole catalogue by name: walked in order, not sorted.
    index(t_produk, "idx_produk_nama", "nama");
    add("kategori_produk",
        {
            unique(col("nama", T::Text, "", NN)),
            col("deskripsi", T::Text),
            col("warna", T::Text),
            col("is_active", T::Integer, "1"),
            col("created_at", T::Text),
        });
    add("satuan_produk",
        {
            unique(col("nama", T::Text, "", NN)),
            col("deskripsi", T::Text),
            col("is_default", T::Integer, "0"),
            col("is_active", T::Integer, "1"),
            col("created_at", T::Text),
        });
    Table &t_produk_imei = add("produk_imei",
        {
            ref(col("id_produk", T::Integer, "", NN), "produk", true),
            col("imei", T::Text, "", NN),
            col("status", T::Text, "'available'"),
            col("created_at", T::Text, "", NN),
            col("sold_at", T::Text),
            col("id_pembelian", T::Integer),
            col("id_penjualan", T::Integer),
        });
    // Look-ups by a foreign key: every one has its index, so a question costs
    // what its rows cost on a shop with years of history.
    index(t_produk_imei, "idx_produk_imei_produk", "id_produk");
    Table &t_penjualan = add("penjualan",
        {
            col("no_faktur", T::Text),
            col("tanggal", T::Text),
            col("total", T::Real),
            col("bayar", T::Real),
            col("kembalian", T::Real),
            col("nama", T::Text),
            col("no_hp", T::Text),
            col("is_hutang", T::Integer, "0"),
            col("catatan_nota", T::Text),
            col("jenis_kas", T::Text, "'Kas'"),
            col("status", T::Text, "'completed'"),
            col("created_by", T::Integer),
            col("session_id", T::Integer),
            col("subtotal", T::Real, "0"),
            col("diskon_nominal", T::Real, "0"),
            col("pajak_nominal", T::Real, "0"),
            col("biaya_layanan", T::Real, "0"),
            serverOnly(col("bayar_hutang_lama", T::Real, "0")),
            col("id_salesman", T::Integer),
            col("komisi_salesman_nominal", T::Real, "0"),
            col("is_synced", T::Integer, "0"),
            col("kup_source", T::Text),
            col("is_transaksi_sewa", T::Integer, "0"),
            col("waktu_ambil_sewa", T::Text),
            col("waktu_kembali_rencana", T::Text),
            col("waktu_kembali_aktual", T::Text),
            col("jenis_jaminan", T::Text),
            col("detail_jaminan", T::Text),
            col("foto_jaminan_path", T::Text),
            col("status_sewa", T::Text, "'none'"),
            col("denda_sewa", T::Real, "0"),
            col("bayar_tabungan", T::Real, "0"),
            col("kembalian_ke_tabungan", T::Real, "0"),
        });
    index(t_penjualan, "idx_penjualan_no_faktur", "no_faktur");
    // The history's five-digit search matches the end of the invoice number;
    // the expression must stay exactly as that query writes it.
    index(t_penjualan, "idx_penjualan_faktur_akhir", "SUBSTR(no_faktur, -5)");
    // Wide enough that the dashboard and turnover sums never read the rows;
    // it also serves every look-up by date.
    index(t_penjualan, "idx_penjualan_tanggal_status", "tanggal, status, total");
    index(t_penjualan, "idx_penjualan_hutang", "is_hutang, status, total, bayar");
    // The period reports take one status over a date range: equality first
    // lets them read just that range, and the total keeps the sums in the index.
    index(t_penjualan, "idx_penjualan_status_tanggal_total", "status, tanggal, total");
    // The few sales with a rental fine, for the books.
    index(t_penjualan, "idx_penjualan_denda", "denda_sewa");
    // A shift's takings: its own sales, then the unstamped ones of its window.
    index(t_penjualan, "idx_penjualan_sesi", "session_id, tanggal");
    // A device's sales by their time and number: a repeated LAN push finds a
    // sale it stored before, also one stored under the next free number of its
    // series, without reading the whole table.
    index(t_penjualan, "idx_penjualan_kup_tanggal", "kup_source, tanggal, no_faktur");
    Table &t_penjualan_detail = add("penjualan_detail",
        {
            col("id_penjualan", T::Integer),
            col("id_produk", T::Integer),
            col("nama_produk", T::Text),
            col("harga", T::Real),
            col("jumlah", T::Real),
            col("diskon", T::Real),
            col("subtotal", T::Real),
            col("catatan", T::Text),
            col("id_pekerja", T::Integer),
            col("komisi_nominal", T::Real, "0"),
            col("is_digital", T::Integer, "0"),
            col("nomor_tujuan", T::Text),
            col("sn_token", T::Text),
            col("harga_modal", T::Real, "0"),
            col("nama_pelanggan_pln", T::Text),
            col("status_setor_konsinyasi", T::Integer, "0"),
            col("is_konsinyasi", T::Integer, "0"),
            col("satuan", T::Text, "'PCS'"),
            col("serial_number", T::Text),
            col("is_promo_reward", T::Integer, "0"),
            col("promo_rule_id", T::Integer),
            col("promo_harga_normal", T::Real),
            col("is_sewa", T::Integer, "0"),
            col("durasi_sewa", T::Real, "1"),
            col("satuan_durasi", T::Text, "'Hari'"),
        });
    index(t_penjualan_detail, "idx_penjualan_detail_penjualan", "id_penjualan");
    index(t_penjualan_detail, "idx_penjualan_detail_produk", "id_produk");
    Table &t_penjualan_pembayaran = add("penjualan_pembayaran",
        {
            ref(col("id_penjualan", T::Integer, "", NN), "penjualan", true),
            col("jenis_kas", T::Text, "", NN),
            col("nominal", T::Real, "", NN),
            col("catatan", T::Text),
        });
    index(t_penjualan_pembayaran, "idx_penjualan_pembayaran_penjualan", "id_penjualan");
    Table &t_pembayaran_hutang = add("pembayaran_hutang",
        {
            col("id_penjualan", T::Integer),
            col("tanggal", T::Text),
            col("jumlah", T::Real),
            col("jenis_kas", T::Text, "'Kas'"),
            // The sale that carried this payment of an older debt (NULL for a
            // payment of its own), so replacing that sale can take it back.
            col("id_penjualan_bayar", T::Integer),
            // The cash shift that took the money (kas_sesi.id); NULL on rows
            // of older versions, which count by their time.
            col("session_id", T::Integer),
            // Who took it, so a shift counts only its own till's payments.
            col("created_by", T::Integer),
        });
    index(t_pembayaran_hutang, "idx_pembayaran_hutang_sesi", "session_id, tanggal");
    // A sale's payments: its debt, the cash it took at the till, the LAN push.
    index(t_pembayaran_hutang, "idx_pembayaran_hutang_penjualan", "id_penjualan");
    index(t_pembayaran_hutang, "idx_pembayaran_hutang_penjualan_bayar", "id_penjualan_bayar");
    // What editing a finished sale moved per cash type: the shift that took
    // the sale keeps what it took (a row stamped with it), the editing shift
    // takes or hands back only the difference (a row stamped with that one).
    // `nominal` is signed: positive money in, negative money out.
    Table &t_penjualan_edit_kas = add("penjualan_edit_kas",
        {
            col("id_penjualan", T::Integer, "", NN),
            col("no_faktur", T::Text),
            col("tanggal", T::Text, "", NN),
            col("jenis_kas", T::Text, "", NN),
            col("nominal", T::Real, "", NN),
            col("session_id", T::Integer),
            col("created_by", T::Integer),
            col("keterangan", T::Text),
        });
    index(t_penjualan_edit_kas, "idx_penjualan_edit_kas_penjualan", "id_penjualan");
    index(t_penjualan_edit_kas, "idx_penjualan_edit_kas_sesi", "session_id, tanggal");
    add("jenis_kas",
        {
            unique(col("nama", T::Text)),
            col("is_default", T::Integer, "0"),
            col("is_active", T::Integer, "1"),
        });
    Table &t_kas_sesi = add("kas_sesi",
        {
            ref(col("user_id", T::Integer, "", NN), "users"),
            col("waktu_buka", T::Text, "", NN),
            col("waktu_tutup", T::Text),
            col("status", T::Text, "'OPEN'"),
            col("keterangan", T::Text),
            col("created_at", T::Text, "", NN),
            // The code of the device whose drawer it counts; NULL on shifts
            // of older versions, which take their user's money on any device.
            col("kup", T::Text),
        });
    index(t_kas_sesi, "idx_kas_sesi_buka", "waktu_buka");
    index(t_kas_sesi, "idx_kas_sesi_user", "user_id, status");
    Table &t_kas_sesi_pembayaran = add("kas_sesi_pembayaran",
        {
            ref(col("id_kas_sesi", T::Integer, "", NN), "kas_sesi", true),
            col("jenis_kas", T::Text, "", NN),
            col("saldo_awal", T::Real, "0"),
            col("saldo_akhir_sistem", T::Real, "0"),
            col("saldo_akhir_aktual", T::Real, "0"),
            col("selisih", T::Real, "0"),
        });
    index(t_kas_sesi_pembayaran, "idx_kas_sesi_pembayaran_sesi", "id_kas_sesi");
    Table &t_biaya = add("biaya",
        {
            col("tanggal", T::Text),
            col("kategori", T::Text),
            col("deskripsi", T::Text),
            col("nominal", T::Integer),
            col("jenis_kas", T::Text, "'Kas'"),
            // The shift that paid it: its date alone cannot tell.
            col("session_id", T::Integer),
            // Who paid it out, so a shift counts only its own till's expenses.
            col("created_by", T::Integer),
        });
    index(t_biaya, "idx_biaya_sesi", "session_id, tanggal");
    Table &t_inventory = add("inventory",
        {
            ref(col("id_produk", T::Integer, "", NN), "produk"),
            col("nama_produk", T::Text, "", NN),
            col("jenis", T::Text, "", NN),
            col("qty", T::Real, "", NN),
            col("harga_modal", T::Real, "", NN),
            col("no_faktur", T::Text, "", NN),
            col("referensi", T::Text),
            col("no_referensi", T::Text),
            col("id_transaksi", T::Integer),
            col("id_user", T::Integer),
            col("timestamp", T::Text, "", NN),
            col("keterangan", T::Text),
        });
    index(t_inventory, "idx_inventory_produk", "id_produk");
    index(t_inventory, "idx_inventory_jenis", "jenis");
    index(t_inventory, "idx_inventory_timestamp", "timestamp");
    index(t_inventory, "idx_inventory_transaksi_produk", "id_transaksi, id_produk");
    // The books find the counts and the goods given back by it.
    index(t_inventory, "idx_inventory_referensi", "referensi");
    Table &t_pembelian = add("pembelian",
        {
            col("no_faktur", T::Text, "", NN),
            col("tanggal", T::Text, "", NN),
            col("supplier", T::Text),
            col("jenis_transaksi", T::Text, "'tunai'"),
            col("total", T::Real, "0"),
            col("catatan", T::Text),
            col("created_by", T::Integer),
            col("created_at", T::Text, "", NN),
            // The cash shift that paid a purchase in cash; NULL on older rows,
            // which count by their user and time.
            col("session_id", T::Integer),
        });
    index(t_pembelian, "idx_pembelian_sesi", "session_id, created_at");
    Table &t_pembelian_detail = add("pembelian_detail",
        {
            ref(col("id_pembelian", T::Integer, "", NN), "pembelian"),
            ref(col("id_produk", T::Integer, "", NN), "produk"),
            col("nama_produk", T::Text, "", NN),
            col("qty", T::Real, "", NN),
            col("harga_modal_per_unit", T::Real, "", NN),
            col("diskon", T::Real, "0"),
            col("subtotal", T::Real, "", NN),
            col("catatan", T::Text),
            col("satuan", T::Text, "'PCS'"),
        });
    index(t_pembelian_detail, "idx_pembelian_detail_pembelian", "id_pembelian");
    index(t_pembelian_detail, "idx_pembelian_detail_produk", "id_produk");
    add("pemasok",
        {
            col("nama", T::Text, "", NN),
            col("no_hp", T::Text),
            col("alamat", T::Text),
            nullableOnServer(col("created_at", T::Text, "", NN)),
        });
    Table &t_konsinyasi_setoran = add("konsinyasi_setoran",
        {
            ref(col("id_pemasok", T::Integer, "", NN), "pemasok"),
            col("tanggal", T::Text, "", NN),
            col("total_setoran", T::Real, "", NN),
            col("catatan", T::Text),
            col("created_by", T::Integer),
            col("jenis_kas", T::Text, "'Kas'"),
        });
    index(t_konsinyasi_setoran, "idx_konsinyasi_setoran_pemasok", "id_pemasok");
    Table &t_konsinyasi_setoran_detail = add("konsinyasi_setoran_detail",
        {
            ref(col("id_setoran", T::Integer, "", NN), "konsinyasi_setoran", true),
            ref(col("id_penjualan_detail", T::Integer, "", NN), "penjualan_detail"),
        });
    index(t_konsinyasi_setoran_detail, "idx_konsinyasi_setoran_detail_setoran", "id_setoran");
    index(t_konsinyasi_setoran_detail, "idx_konsinyasi_setoran_detail_baris", "id_penjualan_detail");
    Table &t_retur = add("retur",
        {
            col("jenis", T::Text, "", NN),
            unique(col("no_retur", T::Text, "", NN)),
            col("no_faktur_asal", T::Text),
            col("tanggal", T::Text, "", NN),
            col("total_nominal", T::Real, "0"),
            col("keterangan", T::Text),
            col("jenis_kas", T::Text, "'Kas'"),
            col("created_at", T::Text),
            // The shift that paid or took the money.
            col("session_id", T::Integer),
            // Who stored it, so a shift counts only its own till's returns.
            col("created_by", T::Integer),
        });
    index(t_retur, "idx_retur_sesi", "session_id, tanggal");
    index(t_retur, "idx_retur_faktur_asal", "no_faktur_asal");
    Table &t_retur_detail = add("retur_detail",
        {
            ref(col("id_retur", T::Integer, "", NN), "retur", true),
            col("id_produk", T::Integer, "", NN),
            col("nama_produk", T::Text),
            col("qty", T::Real, "", NN),
            col("harga_satuan", T::Real, "0"),
            col("subtotal", T::Real, "0"),
            col("alasan", T::Text),
            col("imei_list", T::Text),
        });
    index(t_retur_detail, "idx_retur_detail_retur", "id_retur");
    // Where a sale return's money left, when it left more than one cash type
    // (the parts of a split sale); a return without rows here left its own
    // `jenis_kas`.
    Table &t_retur_pembayaran = add("retur_pembayaran",
        {
            ref(col("id_retur", T::Integer, "", NN), "retur", true),
            col("jenis_kas", T::Text, "", NN),
            col("nominal", T::Real, "", NN),
        });
    index(t_retur_pembayaran, "idx_retur_pembayaran_retur", "id_retur");
    Table &t_konsumen = add("konsumen",
        {
            col("nama", T::Text),
            unique(col("no_hp", T::Text)),
            col("level_harga", T::Integer, "1"),
            col("created_at", T::Text),
            col("saldo_tabungan", T::Real, "0"),
        });
    index(t_konsumen, "idx_konsumen_hp", "no_hp");
    Table &t_tabungan_mutasi = add("tabungan_mutasi",
        {
            col("id_konsumen", T::Integer, "", NN),
            col("tanggal", T::Text, "", NN),
            col("jenis", T::Text, "", NN),
            col("nominal", T::Real, "", NN),
            col("saldo_sebelum", T::Real, "0"),
            col("saldo_sesudah", T::Real, "0"),
            col("jenis_kas", T::Text, "'Kas'"),
            col("id_penjualan", T::Integer),
            col("session_id", T::Integer),
            col("catatan", T::Text),
            col("created_by", T::Integer),
        });
    index(t_tabungan_mutasi, "idx_tabungan_mutasi_sesi", "session_id, tanggal");
    index(t_tabungan_mutasi, "idx_tabungan_mutasi_konsumen", "id_konsumen");
    index(t_tabungan_mutasi, "idx_tabungan_mutasi_penjualan", "id_penjualan");
    Table &t_poin_in = add("poin_in",
        {
            ref(col("id_konsumen", T::Integer, "", NN), "konsumen"),
            ref(col("id_penjualan", T::Integer), "penjualan"),
            col("tanggal", T::Text, "", NN),
            col("jumlah_poin", T::Integer, "", NN),
            col("keterangan", T::Text),
            col("jenis", T::Text, "'EARN'"),
            col("created_at", T::Text, "", NN),
            ref(col("created_by", T::Integer), "users"),
        });
    index(t_poin_in, "idx_poin_in_konsumen", "id_konsumen");
    index(t_poin_in, "idx_poin_in_penjualan", "id_penjualan");
    index(t_poin_in, "idx_poin_in_pembuat", "created_by");
    Table &t_poin_out = add("poin_out",
        {
            ref(col("id_konsumen", T::Integer, "", NN), "konsumen"),
            ref(col("id_penjualan", T::Integer), "penjualan"),
            col("tanggal", T::Text, "", NN),
            col("jumlah_poin", T::Integer, "", NN),
            col("nilai_rupiah", T::Real, "", NN),
            col("keterangan", T::Text),
            col("jenis", T::Text, "'REDEEM'"),
            col("created_at", T::Text, "", NN),
            ref(col("created_by", T::Integer), "users"),
        });
    index(t_poin_out, "idx_poin_out_konsumen", "id_konsumen");
    index(t_poin_out, "idx_poin_out_penjualan", "id_penjualan");
    index(t_poin_out, "idx_poin_out_pembuat", "created_by");
    Table &t_poin_rules = add("poin_rules",
        {
            col("nama_rule", T::Text, "", NN),
            col("deskripsi", T::Text),
            col("is_active", T::Integer, "1"),
            col("priority", T::Integer, "0"),
            col("trigger_type", T::Text, "", NN),
            col("trigger_config", T::Text),
            col("reward_type", T::Text, "", NN),
            col("reward_value", T::Real, "", NN),
            col("is_cumulative", T::Integer, "0"),
            col("cumulative_base", T::Real),
            col("max_points_per_transaction", T::Integer),
            col("min_transaction_amount", T::Real),
            col("created_at", T::Text, "", NN),
            col("updated_at", T::Text),
            ref(col("created_by", T::Integer), "users"),
        });
    index(t_poin_rules, "idx_poin_rules_pembuat", "created_by");
    add("poin_reset_history",
        {
            col("tahun", T::Integer, "", NN),
            col("tanggal_reset", T::Text, "", NN),
            col("total_konsumen", T::Integer, "0"),
            col("total_poin_direset", T::Integer, "0"),
            col("keterangan", T::Text),
        });
    add("promo_beli_tebus",
        {
            col("nama", T::Text, "", NN),
            col("trigger_mode", T::Text, "", NN),
            col("id_produk_trigger", T::Integer),
            col("trigger_qty", T::Real, "0"),
            col("trigger_net", T::Real, "0"),
            col("id_produk_reward", T::Integer, "", NN),
            col("reward_type", T::Text, "", NN),
            col("harga_tebus", T::Real, "0"),
            col("hak_mode", T::Text, "'SEKALI'", NN),
            col("qty_reward_per_hak", T::Real, "1"),
            col("is_active", T::Integer, "1"),
            col("urutan", T::Integer, "0"),
            col("created_at", T::Text, "", NN),
        });
    add("users",
        {
            unique(col("username", T::Text, "", NN)),
            col("full_name", T::Text, "", NN),
            col("pin", T::Text, "", NN),
            col("role", T::Text, "", NN),
            col("phone", T::Text),
            col("email", T::Text),
            col("master_pin", T::Text),
            col("is_active", T::Integer, "1"),
            col("created_at", T::Text, "", NN),
            col("last_login", T::Text),
        });
    Table &t_user_sessions = add("user_sessions",
        {
            ref(col("user_id", T::Integer, "", NN), "users"),
            col("login_time", T::Text, "", NN),
            col("logout_time", T::Text),
            col("device_info", T::Text),
            unique(col("session_token", T::Text)),
            col("is_active", T::Integer, "1"),
        });
    index(t_user_sessions, "idx_user_sessions_user", "user_id");
    Table &t_user_activities = add("user_activities",
        {
            ref(col("user_id", T::Integer, "", NN), "users"),
            ref(col("session_id", T::Integer), "user_sessions"),
            col("action_type", T::Text, "", NN),
            col("module", T::Text, "", NN),
            col("description", T::Text),
            col("old_value", T::Text),
            col("new_value", T::Text),
            col("created_at", T::Text, "", NN),
        });
    index(t_user_activities, "idx_user_activities_user", "user_id");
    index(t_user_activities, "idx_user_activities_sesi", "session_id");
    Table &t_permissions = add("permissions",
        {
            col("module", T::Text, "", NN),
            col("action", T::Text, "", NN),
            col("display_name", T::Text, "", NN),
            col("description", T::Text),
            col("category", T::Text),
            col("is_dangerous", T::Integer, "0"),
        });
    t_permissions.uniqueTogether.append({ QStringLiteral("module"), QStringLiteral("action") });
    Table &t_role_permissions = add("role_permissions",
        {
            col("role", T::Text, "", NN),
            ref(col("permission_id", T::Integer, "", NN), "permissions"),
            col("is_granted", T::Integer, "1"),
        });
    index(t_role_permissions, "idx_role_permissions_permission", "permission_id");
    Table &t_user_permissions = add("user_permissions",
        {
            ref(col("user_id", T::Integer, "", NN), "users"),
            ref(col("permission_id", T::Integer, "", NN), "permissions"),
            col("is_granted", T::Integer, "", NN),
            ref(col("granted_by", T::Integer), "users"),
            col("granted_at", T::Text),
            col("notes", T::Text),
        });
    t_user_permissions.uniqueTogether.append({ QStringLiteral("user_id"), QStringLiteral("permission_id") });
    index(t_user_permissions, "idx_user_permissions_permission", "permission_id");
    index(t_user_permissions, "idx_user_permissions_pemberi", "granted_by");
    add("pekerja",
        {
            col("nama", T::Text, "", NN),
            col("alamat", T::Text),
            col("persentase_komisi", T::Real, "0"),
            col("is_active", T::Integer, "1"),
            col("created_at", T::Text),
        });
    add("salesman",
        {
            col("nama", T::Text, "", NN),
            col("alamat", T::Text),
            col("no_hp", T::Text),
            col("persentase_komisi", T::Real, "0"),
            col("is_active", T::Integer, "1"),
            col("created_at", T::Text),
        });
    add("coa",
        {
            unique(col("kode_akun", T::Varchar50, "", NN)),
            col("nama_akun", T::Text, "", NN),
            col("tipe", T::Text, "", NN),
            col("saldo_normal", T::Text, "", NN),
            col("is_system", T::Integer, "1"),
            col("created_at", T::Text),
        });
    Table &t_jurnal = add("jurnal",
        {
            unique(col("no_jurnal", T::Varchar50, "", NN)),
            col("tanggal", T::Text, "", NN),
            col("tipe_referensi", T::Text, "", NN),
            col("id_referensi", T::Integer, "0"),
            col("keterangan", T::Text),
            col("total_debit", T::Real, "", NN),
            col("total_kredit", T::Real, "", NN),
            col("created_at", T::Text, "", NN),
        });
    // The posting asks, per source kind, how far it has posted.
    index(t_jurnal, "idx_jurnal_referensi", "tipe_referensi, id_referensi");
    index(t_jurnal, "idx_jurnal_tanggal", "tanggal");
    Table &t_jurnal_detail = add("jurnal_detail",
        {
            ref(col("id_jurnal", T::Integer, "", NN), "jurnal", true),
            ref(col("id_coa", T::Integer, "", NN), "coa"),
            col("kode_akun", T::Varchar50, "", NN),
            col("nama_akun", T::Text, "", NN),
            col("debit", T::Real, "0"),
            col("kredit", T::Real, "0"),
            col("catatan", T::Text),
        });
    // A voucher's lines; one account's lines for the ledger and its sums for
    // the statements, read from the index alone (in voucher order).
    index(t_jurnal_detail, "idx_jurnal_detail_jurnal", "id_jurnal");
    index(t_jurnal_detail, "idx_jurnal_detail_akun", "id_coa, id_jurnal, debit, kredit, catatan");
    add("cabang",
        {
            col("nama_cabang", T::Text, "", NN),
            col("keterangan", T::Text),
            col("db_filepath", T::Text),
            col("terakhir_import", T::Text),
            col("created_at", T::Text, "", NN),
            col("sync_mode", T::Text, "'manual'"),
            col("cloud_branch_id", T::Text),
            col("pairing_code", T::Text),
            col("last_cloud_sync", T::Text),
        });
    // One row per order of a digital cart line, committed before the order
    // goes out, so a failed save or a lost answer never leads to a second
    // order: "terkirim" and "pending" are orders whose outcome is not known
    // yet, asked about by their tr_id (or found in the service's history)
    // until they end "sukses" or "gagal". baris keeps the cart line as JSON
    // (to put it back before the cashier), id_penjualan the sale that
    // stored it (written in the sale's own transaction).
    add("ppob_order",
        {
            unique(col("line_key", T::Text, "", NN)),
            col("vo_id", T::Integer),
            col("nomor_tujuan", T::Text),
            col("harga", T::Real, "0"),
            col("tr_id", T::Integer),
            col("status", T::Text, "'baru'"),
            col("sn_token", T::Text),
            col("pesan", T::Text),
            col("created_at", T::Text),
            col("updated_at", T::Text),
            col("baris", T::Text),
            col("id_penjualan", T::Integer),
        });
    // Money rows that crossed the shop's LAN sync, one key each, so that a
    // repeated push never moves them twice: on a client the rows it sent
    // ("kirim/<table>/<id>"), on the master the rows it took in
    // ("<client code>/<table>/<client's id>") with the row they became.
    Table &t_lan_sinkron = add("lan_sinkron",
        {
            unique(col("kunci", T::Text, "", NN)),
            col("id_lokal", T::Integer),
            col("created_at", T::Text),
        });
    t_lan_sinkron.localOnly = true;
    // The rows a device took in as a master, which it never sends on.
    index(t_lan_sinkron, "idx_lan_sinkron_lokal", "id_lokal");
    // One key per write that a retry must not store twice (a sale, a
    // purchase, a return, a shift close), stored in the write's own unit of
    // work: after a COMMIT whose answer was lost, the key says whether it was
    // stored, and a second press with the same key stores nothing.
    Table &t_kunci_tulis = add("kunci_tulis",
        {
            unique(col("kunci", T::Text, "", NN)),
            col("tabel", T::Text),
            col("id_data", T::Integer),
            col("referensi", T::Text),
            col("created_at", T::Text),
        });
    index(t_kunci_tulis, "idx_kunci_tulis_created", "created_at");
    // The shop's settings that every PC of a shop server reads alike (what a
    // cart costs): one text value per key. The local file keeps them in the
    // PC's preferences.
    add("pengaturan_toko",
        {
            unique(col("kunci", T::Text, "", NN)),
            col("nilai", T::Text),
            col("updated_at", T::Text),
        });
    return list;
}

} // namespace

const Column *Table::column(const QString &name) const
{
    for (const Column &c : columns) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

bool Table::hasColumn(const QString &name) const
{
    return name == QLatin1String("id") || column(name) != nullptr;
}

QStringList Table::columnNames() const
{
    QStringList names { QStringLiteral("id") };
    for (const Column &c : columns)
        names.append(c.name);
    return names;
}

const QList<Table> &tables()
{
    static const QList<Table> list = buildTables();
    return list;
}

const QStringList &retiredIndexes()
{
    // Replaced by idx_jurnal_detail_akun, which covers what it did.
    static const QStringList names { QStringLiteral("idx_jurnal_detail_coa") };
    return names;
}

const QList<OlderIndex> &olderIndexes()
{
    static const QList<OlderIndex> list {
        { QStringLiteral("poin_in"), { QStringLiteral("idx_poin_in_tanggal"), QStringLiteral("tanggal") } },
        { QStringLiteral("poin_in"), { QStringLiteral("idx_poin_in_jenis"), QStringLiteral("jenis") } },
        { QStringLiteral("poin_out"), { QStringLiteral("idx_poin_out_tanggal"), QStringLiteral("tanggal") } },
        { QStringLiteral("poin_out"), { QStringLiteral("idx_poin_out_jenis"), QStringLiteral("jenis") } },
        { QStringLiteral("poin_rules"), { QStringLiteral("idx_poin_rules_active"), QStringLiteral("is_active") } },
        { QStringLiteral("poin_rules"), { QStringLiteral("idx_poin_rules_priority"), QStringLiteral("priority") } },
    };
    return list;
}

const Index *ownIndex(const QString &tableName, const QString &name)
{
    if (const Table *t = table(tableName)) {
        for (const Index &i : t->indexes) {
            if (i.name == name)
                return &i;
        }
    }
    for (const OlderIndex &older : olderIndexes()) {
        if (older.table == tableName && older.index.name == name)
            return &older.index;
    }
    return nullptr;
}

const Table *table(const QString &name)
{
    for (const Table &t : tables()) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

} // namespace schema
