// Decimal numbers as text, held as whole units of a fixed number of places
// (MHz in units of 10 Hz are 5 places), so that no frequency passes through
// a binary fraction on its way between a channel list and a datafile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kovachan {

struct Decimal {
    std::int64_t units = 0;
    bool rounded = false;  // the text had finer digits, rounded half up
};

// A plain decimal number, blanks around it allowed: digits with at most one
// point among them, no sign or exponent; at most 9 whole digits.
std::optional<Decimal> parse_decimal(std::string_view text, int places);

// Exactly `places` decimals: 14694000 with 5 places is "146.94000".
std::string decimal_text(std::int64_t units, int places);

// A frequency in 10 Hz units as MHz for the reader: at least 3 decimals,
// more only where they are not 0 ("146.340", "14.2251", "7.100").
std::string mhz_text(std::int64_t freq_10hz);

}  // namespace kovachan
