// Decimal numbers as text, in whole units: what is a number, and rounding
// past the places kept.
#include "convert/decimal.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char* text;
    int places;
    std::optional<std::int64_t> units;
    bool rounded;
};

const ParseCase parse_cases[] = {
    {"146.940000", 5, 14694000, false}, {" 7.04 ", 5, 704000, false},     {"146", 5, 14600000, false},
    {".5", 1, 5, false},                {"146.9400049", 5, 14694000, true}, {"146.940005", 5, 14694001, true},
    {"88.5", 1, 885, false},            {"88.55", 1, 886, true},          {"", 5, std::nullopt, false},
    {".", 5, std::nullopt, false},      {"-1", 5, std::nullopt, false},   {"1e6", 5, std::nullopt, false},
    {"146,94", 5, std::nullopt, false}, {"1.2.3", 5, std::nullopt, false}, {"1234567890", 5, std::nullopt, false},
};

TEST(Decimal, PlainNumbersOnlyRoundedHalfUpPastThePlacesKept)
{
    for (const ParseCase& c : parse_cases) {
        SCOPED_TRACE(c.text);
        const std::optional<kovachan::Decimal> decimal = kovachan::parse_decimal(c.text, c.places);
        ASSERT_EQ(decimal.has_value(), c.units.has_value());
        if (!decimal) continue;
        EXPECT_EQ(decimal->units, *c.units);
        EXPECT_EQ(decimal->rounded, c.rounded);
    }
}

TEST(Decimal, TextWithItsPlacesAndFrequenciesForTheReader)
{
    EXPECT_EQ(kovachan::decimal_text(14694000, 5), "146.94000");
    EXPECT_EQ(kovachan::decimal_text(5, 1), "0.5");
    EXPECT_EQ(kovachan::decimal_text(60000, 6), "0.060000");
    EXPECT_EQ(kovachan::mhz_text(14634000), "146.340");
    EXPECT_EQ(kovachan::mhz_text(1422510), "14.2251");
    EXPECT_EQ(kovachan::mhz_text(710000), "7.100");
}

}  // namespace
