#pragma once
// The guarded actions the pages send through the approval gate. Each family that performs
// one of the writes below calls require_approval with its surface inside the write's own
// transaction (or names it in its ResourceSpec). Exports and the local re-seed happen in the
// page from ordinary reads, so only the page's gate stands before them.
#include <array>
#include <string_view>

namespace quilby::server {

struct ApprovalSurface {
    std::string_view name;
    bool server_write;
};

inline constexpr std::array<ApprovalSurface, 35> APPROVAL_SURFACES{{
    {"products.delete", true},
    {"products.activate", true},
    {"products.export", false},
    {"products.upload_image", true},
    {"products.save", true},
    {"inventory.export", false},
    {"inventory.adjust", true},
    {"inventory.reorder_config", true},
    {"employees.shift.open", true},
    {"employees.shift.close", true},
    {"employees.deactivate", true},
    {"employees.delete", true},
    {"employees.shift.export", false},
    {"employees.create", true},
    {"settings.modules.save", true},
    {"settings.receipt.save", true},
    {"settings.payment.save", true},
    {"settings.qris.upload", true},
    {"settings.qris.delete", true},
    {"settings.loyalty.save", true},
    {"settings.comp.save", true},
    {"settings.offline.reseed", false},
    {"data.export", false},
    {"promotions.save", true},
    {"promotions.delete", true},
    {"promotions.toggle_active", true},
    {"whatsapp.blast_promo", true},
    {"whatsapp.send_custom", true},
    {"whatsapp.send_points_expiry", true},
    {"whatsapp.settings", true},
    {"whatsapp.template_save", true},
    {"whatsapp.template_delete", true},
    {"outlets.delete", true},
    {"outlets.update", true},
    {"outlets.create", true},
}};

constexpr bool is_approval_surface(std::string_view name) {
    for (const auto& s : APPROVAL_SURFACES)
        if (s.name == name) return true;
    return false;
}

}  // namespace quilby::server
