/*
 * Answers two separate unit questions from two constant tables. A purchase looks up its exact
 * ordered pair in PURCHASE, while a recipe goes through each unit's amount in BASES, so a pair
 * within one family converts without being listed. Both paths compare the two names first and
 * report an unknown unit as no result, not as an error.
 */
#include "supply/units.hpp"

#include <array>

namespace quilby::server {
namespace {

struct Factor {
    std::string_view from, to;
    double factor;
};

// As the purchase form offers them; the pieces-to-dozen factor is the form's rounded one.
constexpr std::array<Factor, 28> PURCHASE{{
    {"mg", "gram", 0.001},      {"mg", "kg", 0.000001},  {"mg", "ons", 0.00001},
    {"gram", "mg", 1000},       {"gram", "kg", 0.001},   {"gram", "ons", 0.01},
    {"ons", "mg", 100000},      {"ons", "gram", 100},    {"ons", "kg", 0.1},
    {"kg", "mg", 1000000},      {"kg", "gram", 1000},    {"kg", "ons", 10},
    {"ml", "cl", 0.1},          {"ml", "liter", 0.001},  {"cl", "ml", 10},
    {"cl", "liter", 0.01},      {"liter", "ml", 1000},   {"liter", "cl", 100},
    {"pcs", "lusin", 0.083333}, {"lusin", "pcs", 12},    {"sdm", "ml", 15},
    {"sdm", "liter", 0.015},    {"sdm", "gram", 15},     {"sdm", "kg", 0.015},
    {"sdt", "ml", 5},           {"sdt", "liter", 0.005}, {"sdt", "gram", 5},
    {"sdt", "kg", 0.005},
}};

enum class Family { none, mass, volume, count, spoon };

struct Base {
    std::string_view unit;
    Family family;
    double amount;  // in grams, millilitres or pieces; a spoon in grams or millilitres alike
};

constexpr std::array<Base, 11> BASES{{
    {"mg", Family::mass, 0.001},
    {"gram", Family::mass, 1},
    {"ons", Family::mass, 100},
    {"kg", Family::mass, 1000},
    {"ml", Family::volume, 1},
    {"cl", Family::volume, 10},
    {"liter", Family::volume, 1000},
    {"pcs", Family::count, 1},
    {"lusin", Family::count, 12},
    {"sdm", Family::spoon, 15},
    {"sdt", Family::spoon, 5},
}};

// The pointer leads into a constant table, so callers may keep it; null means the unit is unknown.
const Base* base_of(std::string_view unit) {
    for (const auto& b : BASES)
        if (b.unit == unit) return &b;
    return nullptr;
}

}  // namespace

std::optional<double> purchase_factor(std::string_view from, std::string_view to) {
    if (from == to) return 1.0;
    // The match is directional: "sdm" to "ml" is listed, "ml" to "sdm" is not.
    for (const auto& f : PURCHASE)
        if (f.from == from && f.to == to) return f.factor;
    return std::nullopt;
}

bool auto_convertible(std::string_view recipe_unit, std::string_view material_unit) {
    if (recipe_unit == material_unit) return true;
    const Base* r = base_of(recipe_unit);
    const Base* m = base_of(material_unit);
    if (!r || !m) return false;
    // A spoon converts only as the recipe unit, and never into the other spoon: "sdm" to "sdt" is
    // refused.
    if (r->family == Family::spoon) return m->family == Family::mass || m->family == Family::volume;
    return r->family == m->family && r->family != Family::spoon;
}

std::optional<double> auto_factor(std::string_view recipe_unit, std::string_view material_unit) {
    if (recipe_unit == material_unit) return 1.0;
    if (!auto_convertible(recipe_unit, material_unit)) return std::nullopt;
    // Both lookups succeed here, since auto_convertible has refused unknown units. For example, kg
    // to ons is 1000 / 100 = 10.
    return base_of(recipe_unit)->amount / base_of(material_unit)->amount;
}

}  // namespace quilby::server
