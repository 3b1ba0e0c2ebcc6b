#pragma once
// Reading the tempo typed into the transport bar: spaces and tabs around the
// text are ignored (line breaks are not); what is left must be an optional
// single "+" or "-" followed by ASCII digits, within a signed 64-bit integer.
// Range limits are not applied here: setTempo clamps.
//
//   parseTempoText(" 150 ")  -> 150
//   parseTempoText("120.5")  -> nullopt
#include <cstdint>
#include <optional>
#include <string_view>

namespace varkoon {

std::string_view trimSpacesAndTabs(std::string_view text);

std::optional<int64_t> parseTempoText(std::string_view text);

}  // namespace varkoon
