/*
 * Holds the fixed list of system accounts and copies into an organisation those it does not have
 * yet. seed_chart reads the existing codes once and writes one row for each code that is absent,
 * so a repeated run adds nothing and an account that was renamed or edited stays as it is. New
 * rows are written through the sync table's description and, if a feed was passed, reported to it
 * under the same id.
 */
#include "accounting/chart.hpp"

#include <set>

#include "core/crypto.hpp"

namespace quilby::server {

const std::vector<AccountSpec>& system_chart() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The fields are positional: code, name, type, normal balance, description. Codes
    // named in the account namespace must stay in this list, because reports compare movements
    // with them, and the dashboard takes the cost of goods from codes that start with 5. 1590 is
    // an asset with a credit balance, since it is deducted from the fixed assets in 1500.
    static const std::vector<AccountSpec> chart = {
        {"1101", "Kas", "asset", "debit", "Kas register dan brankas"},
        {"1102", "Bank", "asset", "debit", "Rekening bank usaha"},
        {"1103", "Kliring Pembayaran Digital", "asset", "debit",
         "QRIS, EDC, e-wallet dan virtual account yang belum cair ke bank"},
        {"1104", "Piutang Platform Online", "asset", "debit",
         "Penjualan GoFood, GrabFood dan ShopeeFood yang belum dicairkan"},
        {"1200", "Beban Dibayar di Muka", "asset", "debit",
         "Sewa, asuransi dan langganan dibayar di muka"},
        {"1300", "Piutang Usaha", "asset", "debit", "Penjualan kredit kepada pelanggan"},
        {"1310", "Piutang Karyawan", "asset", "debit", "Kasbon dan pinjaman karyawan"},
        {"1320", "Piutang Pendapatan Akrual", "asset", "debit",
         "Pendapatan yang sudah diperoleh, belum ditagih"},
        {"1400", "Persediaan", "asset", "debit", "Persediaan barang dagang dan bahan baku"},
        {"1500", "Aset Tetap", "asset", "debit", "Peralatan, kendaraan dan bangunan"},
        {"1590", "Akumulasi Penyusutan", "asset", "credit", "Pengurang nilai aset tetap"},
        {"2100", "Utang Dagang", "liability", "credit", "Utang kepada supplier"},
        {"2110", "Utang Gaji", "liability", "credit", "Gaji karyawan yang belum dibayar"},
        {"2120", "Utang BPJS", "liability", "credit", "Iuran BPJS yang belum disetor"},
        {"2130", "Utang PPh 21", "liability", "credit", "PPh 21 karyawan yang belum disetor"},
        {"2140", "Utang Pajak Penjualan", "liability", "credit",
         "PPN / PB1 yang dipungut dari penjualan"},
        {"2150", "Utang Beban Akrual", "liability", "credit",
         "Beban yang sudah terjadi, belum dibayar"},
        {"2200", "Pendapatan Diterima di Muka", "liability", "credit",
         "Uang muka pelanggan yang belum menjadi pendapatan"},
        {"3100", "Modal Pemilik", "equity", "credit", "Setoran modal pemilik"},
        {"3200", "Laba Ditahan", "equity", "credit", "Akumulasi laba tahun-tahun sebelumnya"},
        {"4100", "Penjualan", "revenue", "credit", "Penjualan bersih setelah pajak"},
        {"5100", "HPP", "cost_of_goods_sold", "debit", "Harga pokok barang yang terjual"},
        {"5200", "Selisih Persediaan", "cost_of_goods_sold", "debit", "Selisih hasil stock opname"},
        {"6100", "Beban Gaji", "expense", "debit", "Gaji dan tunjangan karyawan"},
        {"6200", "Beban Sewa", "expense", "debit", "Sewa tempat usaha"},
        {"6300", "Beban Listrik, Air & Internet", "expense", "debit", "Utilitas bulanan"},
        {"6400", "Beban Pemasaran", "expense", "debit", "Promosi dan iklan"},
        {"6500", "Beban Penyusutan", "expense", "debit", "Penyusutan aset tetap"},
        {"6600", "Beban Operasional Lain", "expense", "debit",
         "Perlengkapan dan beban operasional lain"},
        {"6800", "Beban Piutang Tak Tertagih", "expense", "debit", "Piutang yang dihapus"},
        {"7100", "Pendapatan Lain-lain", "other_income", "credit",
         "Pendapatan di luar usaha utama"},
        {"8100", "Beban Lain-lain", "other_expense", "debit", "Beban di luar usaha utama"},
    };
    return chart;
}

// Only the code decides whether an account exists; an inactive one counts too and is not added
// again. An organisation that has just 1101 and 1102 gets the other 30 of the 32 accounts, and a
// second call returns 0.
Result<int> seed_chart(Db& db, const std::string& org_id, const std::string& now_iso,
                       ChangeFeed* feed) {
    auto have = db.all("SELECT code FROM chart_of_accounts WHERE org_id = ?", {org_id});
    if (!have) return fail(have.error());
    // std::less<> lets contains take the string_view code directly; with the default comparator
    // the lookup below would not compile.
    std::set<std::string, std::less<>> codes;
    for (const auto& row : *have) codes.insert(row.text(0));
    // The name has to be one that snapshot_table knows, as the result is dereferenced at once.
    const SyncTable& table = *snapshot_table("chart_of_accounts");
    int added = 0;
    for (const auto& account : system_chart()) {
        if (codes.contains(account.code)) continue;
        const std::string id = random_uuid();
        const json row = {{"id", id},
                          {"org_id", org_id},
                          {"code", account.code},
                          {"name", account.name},
                          {"account_type", account.type},
                          {"normal_balance", account.normal_balance},
                          {"description", account.description},
                          {"is_system", 1},
                          {"is_active", 1},
                          {"created_at", now_iso},
                          {"updated_at", now_iso}};
        // The first failure ends the run with the earlier rows already written, so the caller has
        // to roll its transaction back on an error.
        if (auto r = write_row(db, table, row, org_id, std::nullopt, now_iso); !r)
            return fail(r.error());
        if (feed)
            if (auto f = feed->row(table, id, "insert", std::nullopt); !f) return fail(f.error());
        ++added;
    }
    return added;
}

}  // namespace quilby::server
