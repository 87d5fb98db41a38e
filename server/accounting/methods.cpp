/*
 * Maps a payment-method id to a ledger account and to a display label by exact, case-sensitive
 * match, with a fallback for ids not listed, so neither lookup fails. The list of cash accounts is
 * kept apart from that mapping and leaves out both receivable accounts.
 */
#include "accounting/methods.hpp"

#include <array>
#include <utility>

#include "accounting/chart.hpp"

namespace quilby::server {

std::string_view account_for_method(std::string_view method) {
    if (method == "cash") return account::CASH;
    if (method == "bank_transfer" || method == "transfer") return account::BANK;
    if (method == "credit") return account::RECEIVABLE;
    if (method == "gofood" || method == "grabfood" || method == "shopeefood")
        return account::PLATFORM_RECEIVABLE;
    // "edc_credit" is not "credit" and "bank_bca" is not "bank_transfer", so both end here.
    return account::DIGITAL_CLEARING;
}

const std::vector<std::string>& cash_account_codes() {
    // Built once, on the first call, so the returned reference stays valid between calls.
    static const std::vector<std::string> codes = {std::string(account::CASH),
                                                   std::string(account::BANK),
                                                   std::string(account::DIGITAL_CLEARING)};
    return codes;
}

std::string method_label(std::string_view method) {
    // The size is written out, so an added label needs it raised or the code won't compile.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 21> labels{{
        {"cash", "Tunai"},
        {"qris_toko", "QRIS Toko"},
        {"edc_debit", "EDC Debit"},
        {"edc_credit", "EDC Kredit"},
        {"edc_gpn", "EDC GPN"},
        {"credit", "Kredit/Termin"},
        {"qris", "QRIS"},
        {"gopay", "GoPay"},
        {"shopeepay", "ShopeePay"},
        {"ovo", "OVO"},
        {"dana", "DANA"},
        {"bank_bca", "Transfer BCA"},
        {"bank_bni", "Transfer BNI"},
        {"bank_bri", "Transfer BRI"},
        {"bank_mandiri", "Transfer Mandiri"},
        {"bank_permata", "Transfer Permata"},
        {"bank_transfer", "Transfer Bank"},
        {"transfer", "Transfer Bank"},
        {"gofood", "GoFood"},
        {"grabfood", "GrabFood"},
        {"shopeefood", "ShopeeFood"},
    }};
    for (const auto& [id, label] : labels)
        if (id == method) return std::string(label);
    return std::string(method);
}

}  // namespace quilby::server
