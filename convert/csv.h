// Comma-separated values as RFC 4180 has them: records end with CR LF (or
// LF, or a lone CR), fields are separated by commas, and a field in double
// quotes may hold commas, line ends and doubled quotes.  A UTF-8 byte-order
// mark before the first record is dropped.  Spreadsheet programs in many
// locales separate the fields with semicolons instead: the reader takes
// the separator it is given.
//
// Reading is lenient where the meaning is plain: text after a closing quote
// belongs to the field, and a quote inside an unquoted field is kept.  A
// quote that is never closed swallows the rest of the file, so it is the one
// fault that makes the text no CSV at all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kovachan {

struct CsvRecord {
    int line = 0;  // where the record starts, from 1
    std::vector<std::string> fields;
};

struct CsvText {
    std::vector<CsvRecord> records;  // empty lines hold none
    int unclosed_quote_line = 0;     // the line of a quote never closed; 0 when none
};

CsvText read_csv(std::string_view text, char separator = ',');

// One record, ended with CR LF; a field holding a comma, a quote or a line
// end is quoted, its quotes doubled.
std::string csv_record(const std::vector<std::string>& fields);

}  // namespace kovachan
