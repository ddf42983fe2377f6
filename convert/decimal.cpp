#include "convert/decimal.h"

namespace kovachan {
namespace {

constexpr int most_whole_digits = 9;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<Decimal> parse_decimal(std::string_view text, int places)
{
    text = trimmed(text);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (whole.size() > most_whole_digits) return std::nullopt;
    for (const std::string_view part : {whole, fraction})
        for (const char c : part)
            if (!is_digit(c)) return std::nullopt;

    Decimal decimal;
    for (const char c : whole) decimal.units = decimal.units * 10 + (c - '0');
    for (int i = 0; i < places; ++i)
        decimal.units = decimal.units * 10 + (static_cast<std::size_t>(i) < fraction.size() ? fraction[static_cast<std::size_t>(i)] - '0' : 0);
    if (fraction.size() > static_cast<std::size_t>(places)) {
        const std::string_view finer = fraction.substr(static_cast<std::size_t>(places));
        decimal.rounded = finer.find_first_not_of('0') != std::string_view::npos;
        if (finer.front() >= '5') ++decimal.units;
    }
    return decimal;
}

std::string decimal_text(std::int64_t units, int places)
{
    std::string digits = std::to_string(units);
    if (places == 0) return digits;
    const auto decimals = static_cast<std::size_t>(places);
    if (digits.size() <= decimals) digits = std::string(decimals + 1 - digits.size(), '0') + digits;
    const std::size_t point = digits.size() - decimals;
    return digits.substr(0, point) + "." + digits.substr(point);
}

std::string mhz_text(std::int64_t freq_10hz)
{
    std::string text = decimal_text(freq_10hz, 5);
    while (text.size() - text.find('.') > 4 && text.back() == '0') text.pop_back();
    return text;
}

}  // namespace kovachan
