#pragma once
// Cells that must hold one of a schema enum's values or a number before they can go into a line:
// each is normalised to what the platform takes, or refused with a message naming its row and
// column, so the user sees it before anything is sent.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "import_plan/cells.hpp"

namespace velmorada::import_plan {

// The values of the schema's enums that the plans write.
inline constexpr std::array<std::string_view, 8> kCollectionSortOrders{
    "ALPHA_ASC", "ALPHA_DESC", "BEST_SELLING", "CREATED", "CREATED_DESC", "MANUAL", "PRICE_ASC", "PRICE_DESC"};
inline constexpr std::array<std::string_view, 4> kProductStatuses{"ACTIVE", "ARCHIVED", "DRAFT", "UNLISTED"};
inline constexpr std::array<std::string_view, 4> kWeightUnits{"KILOGRAMS", "GRAMS", "POUNDS", "OUNCES"};

// The enum value a cell names: letter case ignored, spaces and hyphens read as underscores
// ("best selling", "Best-Selling" and "BEST_SELLING" all name BEST_SELLING). None when it names none.
std::optional<std::string> enum_value(std::string_view cell, std::span<const std::string_view> values);

// A text cell's value as it is written: exactly as the user left it (never trimmed), except that
// a CR LF, which a spreadsheet writes for the LF the export wrote, is read as that LF.
std::string text_value(std::string_view cell);

// A money amount the platform takes: digits with an optional fraction, not negative. A spreadsheet
// formula, NaN, an exponent or a negative amount is none of them.
bool is_amount(std::string_view cell);

// The row number a spreadsheet shows for `row`, an element of `rows`: the header is row 1.
std::size_t row_number(const Rows& rows, const Row& row);

// "row 4, column `sortOrder`: "best sold" <what>".
std::string cell_message(std::size_t row_number, std::string_view column, std::string_view value,
                         std::string_view what);
// The allowed values joined for a message: "ALPHA_ASC, ALPHA_DESC, …".
std::string joined_values(std::span<const std::string_view> values);

}  // namespace velmorada::import_plan
