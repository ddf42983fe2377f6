// The CSV reader and writer: quoting, line ends, a byte-order mark, blank
// lines, and the line each record starts on; fields kept only as far as
// asked for, the text read in pieces.
#include "convert/csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using kovachan::CsvField;
using kovachan::CsvReader;

using Records = std::vector<std::pair<int, std::vector<std::string>>>;

// A text handed out a few bytes at a time, as a file may come.
class PieceSource : public kovachan::TextSource {
public:
    PieceSource(std::string text, std::size_t piece) : text_(std::move(text)), piece_(piece) {}
    void rewind() override { position_ = 0; }
    std::size_t read(char* buffer, std::size_t size) override
    {
        const std::size_t n = std::min({size, piece_, text_.size() - position_});
        text_.copy(buffer, n, position_);
        position_ += n;
        return n;
    }

private:
    std::string text_;
    std::size_t piece_;
    std::size_t position_ = 0;
};

struct Read {
    Records records;
    int unclosed_quote_line;
};

// Every record with every field whole, read in pieces of `piece` bytes.
Read read_all(const std::string& text, std::size_t piece = 1 << 20)
{
    PieceSource source(text, piece);
    CsvReader reader(source, ',');
    Read read{{}, 0};
    CsvField field;
    while (reader.next_record()) {
        std::vector<std::string> fields;
        while (reader.next_field(field, 1000)) fields.push_back(field.text);
        read.records.emplace_back(reader.record_line(), fields);
    }
    read.unclosed_quote_line = reader.unclosed_quote_line();
    return read;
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
    {"an empty line is a record of one empty field", "a\r\n\r\n\nb\r\n", {{1, {"a"}}, {2, {""}}, {3, {""}}, {4, {"b"}}}},
    {"empty fields", ",,\r\n", {{1, {"", "", ""}}}},
    {"quoted comma and doubled quotes", "\"x, y\",\"say \"\"hi\"\"\"\r\n", {{1, {"x, y", "say \"hi\""}}}},
    {"quoted line ends, then the next record's line", "\"one\r\ntwo\nthree\",z\r\nnext\r\n",
     {{1, {"one\r\ntwo\nthree", "z"}}, {4, {"next"}}}},
    {"text after a closing quote stays", "\"ab\"cd,e\n", {{1, {"abcd", "e"}}}},
    {"a quote inside an unquoted field stays", "12\" dish,x\n", {{1, {"12\" dish", "x"}}}},
    {"a field keeps no leading blanks", "  a , \t\" b\" ,\"  c\"\n", {{1, {"a ", "\" b\" ", "c"}}}},
    {"a separator at the end of the text is an empty field", "a,", {{1, {"a", ""}}}},
};

TEST(Csv, RecordsAndTheLinesTheyStartOn)
{
    for (const CsvCase& c : csv_cases) {
        SCOPED_TRACE(c.what);
        // Whole, and a byte at a time: a CR LF, a doubled quote or the
        // byte-order mark split between two reads is read the same.
        for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{1}}) {
            const Read read = read_all(c.text, piece);
            EXPECT_EQ(read.records, c.records) << "read " << piece << " bytes at a time";
            EXPECT_EQ(read.unclosed_quote_line, 0);
        }
    }
}

TEST(Csv, AQuoteNeverClosedNamesItsLineAndEndsTheText)
{
    const Read read = read_all("a,b\r\n1,2\r\n3,\"open\r\n4,5\r\n");
    EXPECT_EQ(read.unclosed_quote_line, 3);
    EXPECT_EQ(read.records, (Records{{1, {"a", "b"}}, {2, {"1", "2"}}, {3, {"3"}}}));
}

// Of a field only as much is kept as asked for, whatever its length: past
// that only whether more than blanks followed.
TEST(Csv, AFieldIsKeptToItsLimit)
{
    const std::string text = "\"" + std::string(100000, 'x') + "\",   abc   " + std::string(100000, ' ') + ",abcd\r\nnext\r\n";
    kovachan::StringSource source(text);
    CsvReader reader(source, ',');
    ASSERT_TRUE(reader.next_record());
    CsvField field;
    const struct {
        std::string text;
        bool cut;
    } expected[] = {{"xxxx", true}, {"abc ", false}, {"abcd", false}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.text);
        ASSERT_TRUE(reader.next_field(field, 4));
        EXPECT_EQ(field.text, e.text);
        EXPECT_EQ(field.cut, e.cut);
        EXPECT_FALSE(field.blank);
    }
    EXPECT_FALSE(reader.next_field(field, 4));
    ASSERT_TRUE(reader.next_record());
    EXPECT_EQ(reader.record_line(), 2);
}

TEST(Csv, WrittenFieldsAreQuotedOnlyWhereNeededAndReadBackTheSame)
{
    const std::vector<std::string> fields{"plain", "a, b", "say \"hi\"", "two\r\nlines", ""};
    const std::string line = kovachan::csv_record(fields);
    EXPECT_EQ(line, "plain,\"a, b\",\"say \"\"hi\"\"\",\"two\r\nlines\",\r\n");
    EXPECT_EQ(read_all(line).records, (Records{{1, fields}}));
}

}  // namespace
