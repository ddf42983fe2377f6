// The CSV reader and writer: quoting, line ends, a byte-order mark, blank
// lines, and the line each record starts on.
#include "convert/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kovachan::CsvRecord;
using kovachan::read_csv;

using Records = std::vector<std::pair<int, std::vector<std::string>>>;

Records records_of(const std::string& text)
{
    Records records;
    for (const CsvRecord& record : read_csv(text).records) records.emplace_back(record.line, record.fields);
    return records;
}

struct CsvCase {
    const char* what;
    std::string text;
    Records records;
};

const CsvCase csv_cases[] = {
    {"CR LF", "a,b\r\nc,d\r\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
    {"LF, no line end at the end", "a,b\nc,d", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
    {"lone CR", "a\rb\r", {{1, {"a"}}, {2, {"b"}}}},
    {"byte-order mark", "\xEF\xBB\xBFLocation,Name\r\n1,x\r\n", {{1, {"Location", "Name"}}, {2, {"1", "x"}}}},
    {"blank lines hold no record but count", "a\r\n\r\n\nb\r\n", {{1, {"a"}}, {4, {"b"}}}},
    {"empty fields", ",,\r\n", {{1, {"", "", ""}}}},
    {"quoted comma and doubled quotes", "\"x, y\",\"say \"\"hi\"\"\"\r\n", {{1, {"x, y", "say \"hi\""}}}},
    {"quoted line ends, then the next record's line", "\"one\r\ntwo\nthree\",z\r\nnext\r\n",
     {{1, {"one\r\ntwo\nthree", "z"}}, {4, {"next"}}}},
    {"text after a closing quote stays", "\"ab\"cd,e\n", {{1, {"abcd", "e"}}}},
    {"a quote inside an unquoted field stays", "12\" dish,x\n", {{1, {"12\" dish", "x"}}}},
};

TEST(Csv, RecordsAndTheLinesTheyStartOn)
{
    for (const CsvCase& c : csv_cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(records_of(c.text), c.records);
        EXPECT_EQ(read_csv(c.text).unclosed_quote_line, 0);
    }
}

TEST(Csv, AQuoteNeverClosedNamesItsLine)
{
    const kovachan::CsvText csv = read_csv("a,b\r\n1,2\r\n3,\"open\r\n4,5\r\n");
    EXPECT_EQ(csv.unclosed_quote_line, 3);
}

TEST(Csv, WrittenFieldsAreQuotedOnlyWhereNeededAndReadBackTheSame)
{
    const std::vector<std::string> fields{"plain", "a, b", "say \"hi\"", "two\r\nlines", ""};
    const std::string line = kovachan::csv_record(fields);
    EXPECT_EQ(line, "plain,\"a, b\",\"say \"\"hi\"\"\",\"two\r\nlines\",\r\n");
    EXPECT_EQ(records_of(line), (Records{{1, fields}}));
}

}  // namespace
