#pragma once
// Units of raw materials. A purchase is received in the material's own unit through a fixed
// table of factors; a recipe's quantity is costed in the material's unit, converting by itself
// within mass, volume and count, and from spoons into mass or volume.
#include <optional>
#include <string_view>

namespace quilby::server {

// How many units of `to` make one unit of `from` (1 for equal units); none for a pair the
// purchase table does not list.
std::optional<double> purchase_factor(std::string_view from, std::string_view to);

// Whether a recipe unit converts by itself into the material's unit. Not symmetric: a spoon
// converts to grams, grams do not convert to spoons.
bool auto_convertible(std::string_view recipe_unit, std::string_view material_unit);

// Material units per recipe unit for a pair that converts by itself (through grams and
// millilitres, a dozen as 12 pieces, sdm 15 and sdt 5); none otherwise.
std::optional<double> auto_factor(std::string_view recipe_unit, std::string_view material_unit);

}  // namespace quilby::server
