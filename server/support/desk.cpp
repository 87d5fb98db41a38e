/*
 * Writes the desk's side of a ticket: it appends messages, sends the prepared first answer and
 * moves the ticket between statuses and the queue. The functions run their statements one after
 * another on the Db they are given and open no transaction themselves, so grouping them is up to
 * the caller. Queue numbers are stored on the tickets and may have gaps; queue_position turns them
 * into a rank when asked.
 */
#include "support/desk.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "core/crypto.hpp"

namespace quilby::server {
namespace {

// The text is a format string parsed only when the answer is sent, so a literal brace in it would
// have to be doubled.
struct Answer {
    std::string_view category;
    bool escalate;
    std::string_view text;  // {} is the merchant's name
};

// The last entry doubles as the fallback for a category without its own answer, so "other" must
// stay at the end.
constexpr Answer ANSWERS[] = {
    {"bug", false,
     "Halo {}, terima kasih sudah melapor. Saya AI CS Quilby. Coba dulu: 1) tutup lalu buka "
     "lagi aplikasi, 2) pastikan koneksi internet aktif dan status sinkronisasi di sidebar "
     "hijau, 3) ulangi langkah yang tadi gagal. Catatan error terakhir dari aplikasi Anda sudah "
     "ikut terlampir. Kalau masih muncul, balas tiket ini dengan langkah yang Anda lakukan "
     "sebelum error."},
    {"account", false,
     "Halo {}, saya AI CS Quilby. Untuk kendala akun: pastikan email atau kode organisasi yang "
     "dipakai sudah benar. PIN kasir dan password karyawan bisa diatur ulang oleh Owner dari "
     "menu karyawan. Kalau Owner sendiri yang tidak bisa masuk, balas tiket ini dengan email "
     "akun Anda."},
    {"data_loss", true,
     "Halo {}, saya AI CS Quilby. Laporan data hilang atau salah langsung kami teruskan ke tim "
     "Quilby untuk dicek dari sisi server. Mohon jangan menghapus data lokal atau memasang ulang "
     "aplikasi sampai tim kami membalas di tiket ini."},
    {"financial", true,
     "Halo {}, saya AI CS Quilby. Kendala saldo dan pembayaran kami teruskan ke tim keuangan "
     "Quilby. Siapkan nomor transaksi atau nomor referensi pembayaran yang bermasalah; tim kami "
     "akan membalas di tiket ini."},
    {"feature", false,
     "Halo {}, terima kasih atas idenya! Saya AI CS Quilby. Permintaan fitur Anda sudah kami "
     "catat untuk tim produk. Ceritakan juga bagaimana fitur ini akan membantu toko Anda, agar "
     "bisa kami prioritaskan."},
    {"policy", false,
     "Halo {}, saya AI CS Quilby. Data toko Anda hanya dipakai untuk menjalankan layanan Quilby "
     "dan tidak dijual ke pihak lain. Permintaan salinan atau penghapusan data pribadi bisa "
     "diajukan oleh Owner; balas tiket ini kalau ada yang ingin ditanyakan lebih lanjut."},
    {"other", false,
     "Halo {}, terima kasih sudah menghubungi kami. Saya AI CS Quilby. Ceritakan sedikit lebih "
     "rinci apa yang Anda butuhkan, dan kami bantu dari sini."},
};

template <size_t N>
bool one_of(const std::string_view (&list)[N], std::string_view v) {
    return std::find(std::begin(list), std::end(list), v) != std::end(list);
}

}  // namespace

bool is_support_category(std::string_view category) { return one_of(SUPPORT_CATEGORIES, category); }
bool is_support_status(std::string_view status) { return one_of(SUPPORT_STATUSES, status); }

std::expected<void, HttpError> add_ticket_message(Db& db, const std::string& ticket_id,
                                                  const DeskMessage& m,
                                                  const std::string& now_iso) {
    // The subquery numbers messages per ticket: the first gets 0 + 1 = 1, and after 1 to 3 the
    // next gets 4. Conversations are read back in this order, which keeps messages with the same
    // timestamp in sequence. The ticket id is bound twice, for the row and for the subquery.
    auto r = db.run(
        "INSERT INTO support_messages (id, ticket_id, seq, sender_type, sender_name, body, "
        "attachment_url, created_at) VALUES (?, ?, (SELECT COALESCE(MAX(seq), 0) + 1 FROM "
        "support_messages WHERE ticket_id = ?), ?, ?, ?, ?, ?)",
        {random_uuid(), ticket_id, ticket_id, m.sender_type, m.sender_name, m.body,
         m.attachment_url, now_iso});
    if (!r) return internal(r.error());
    // A merchant's own message leaves the unread flag as it was; any other sender type sets it to
    // 1. The new last_message_at also moves the ticket to the top of the organisation's list.
    auto u = db.run(
        "UPDATE support_tickets SET last_message_at = ?, updated_at = ?, unread_for_merchant = "
        "CASE WHEN ? THEN unread_for_merchant ELSE 1 END WHERE id = ?",
        {now_iso, now_iso, m.sender_type == "merchant" ? 1 : 0, ticket_id});
    if (!u) return internal(u.error());
    return {};
}

std::expected<void, HttpError> answer_new_ticket(Db& db, const std::string& ticket_id,
                                                 std::string_view category,
                                                 const std::string& merchant_name,
                                                 const std::string& now_iso) {
    const auto* answer = std::find_if(std::begin(ANSWERS), std::end(ANSWERS),
                                      [&](const Answer& a) { return a.category == category; });
    if (answer == std::end(ANSWERS)) answer = &ANSWERS[std::size(ANSWERS) - 1];
    // Without a name the greeting still reads naturally: "Halo Kak" instead of "Halo " followed by
    // a bare comma.
    const std::string name = merchant_name.empty() ? "Kak" : merchant_name;
    // Sent as "agent", the answer marks the new ticket unread for the merchant. It also stamps
    // updated_at, which the status update below does not touch.
    if (auto r = add_ticket_message(
            db, ticket_id,
            {"agent", std::string(AI_CS_NAME), fmt::format(fmt::runtime(answer->text), name), {}},
            now_iso);
        !r)
        return r;
    // A place in line: after every ticket that ever joined it.
    auto u =
        db.run(answer->escalate
                   ? "UPDATE support_tickets SET status = 'escalated', queue_position = (SELECT "
                     "COALESCE(MAX(queue_position), 0) + 1 FROM support_tickets) WHERE id = ?"
                   : "UPDATE support_tickets SET status = 'awaiting_customer' WHERE id = ?",
               {ticket_id});
    if (!u) return internal(u.error());
    return {};
}

std::expected<void, HttpError> set_ticket_status(Db& db, const std::string& ticket_id,
                                                 std::string_view status,
                                                 const std::string& now_iso) {
    // The CASE has no ELSE, so a status other than "escalated" clears the place to NULL. Setting
    // "escalated" keeps what is there: a queued ticket holds its number, and one without a number
    // stays without. The status is bound twice, once to store and once to compare.
    auto r = db.run(
        "UPDATE support_tickets SET status = ?, updated_at = ?, queue_position = CASE WHEN ? = "
        "'escalated' THEN queue_position END WHERE id = ?",
        {status, now_iso, status, ticket_id});
    if (!r) return internal(r.error());
    return {};
}

std::expected<std::optional<int64_t>, HttpError> queue_position(Db& db,
                                                                const std::string& ticket_id) {
    // The rank counts escalated tickets whose number is not above this one's, itself included.
    // With 4, 7 and 9 waiting, the ticket holding 7 is second; once 4 leaves, it is first without
    // any renumbering.
    auto row = db.one(
        "SELECT (SELECT COUNT(*) FROM support_tickets q WHERE q.status = 'escalated' AND "
        "q.queue_position IS NOT NULL AND q.queue_position <= t.queue_position) FROM "
        "support_tickets t WHERE t.id = ? AND t.status = 'escalated' AND t.queue_position IS "
        "NOT NULL",
        {ticket_id});
    if (!row) return internal(row.error());
    // An empty result covers an unknown ticket as well as one that is not queued; only a database
    // failure is an error.
    if (!*row) return std::optional<int64_t>{};
    return std::optional<int64_t>((*row)->integer(0));
}

}  // namespace quilby::server
