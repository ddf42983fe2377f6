#include "convert/csv.h"

namespace kovachan {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The reader's place in the text: the position and the line it is on.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool at_end() const { return pos_ >= text_.size(); }
    char peek() const { return text_[pos_]; }
    int line() const { return line_; }
    bool at_line_end() const { return peek() == '\r' || peek() == '\n'; }

    // Moves past one character, counting the lines a line end closes: CR LF
    // is one line end, and so are a lone CR and a lone LF.
    char take()
    {
        const char c = text_[pos_++];
        if (c == '\n' || (c == '\r' && (at_end() || peek() != '\n'))) ++line_;
        return c;
    }
    void skip(std::string_view prefix)
    {
        if (text_.substr(pos_, prefix.size()) == prefix) pos_ += prefix.size();
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// A quoted field from its opening quote on, and what follows its closing
// quote up to the separator or line end; false when the quote is never
// closed.
bool read_quoted(Cursor& cursor, char separator, std::string& field)
{
    cursor.take();
    for (;;) {
        if (cursor.at_end()) return false;
        const char c = cursor.take();
        if (c != '"') {
            field += c;
        } else if (!cursor.at_end() && cursor.peek() == '"') {
            field += cursor.take();
        } else {
            break;
        }
    }
    while (!cursor.at_end() && cursor.peek() != separator && !cursor.at_line_end()) field += cursor.take();
    return true;
}

}  // namespace

CsvText read_csv(std::string_view text, char separator)
{
    CsvText csv;
    Cursor cursor(text);
    cursor.skip(byte_order_mark);
    while (!cursor.at_end()) {
        CsvRecord record{.line = cursor.line(), .fields = {}};
        for (;;) {
            std::string field;
            if (!cursor.at_end() && cursor.peek() == '"') {
                const int opened = cursor.line();
                if (!read_quoted(cursor, separator, field)) {
                    csv.unclosed_quote_line = opened;
                    return csv;
                }
            } else {
                while (!cursor.at_end() && cursor.peek() != separator && !cursor.at_line_end()) field += cursor.take();
            }
            record.fields.push_back(std::move(field));
            if (cursor.at_end() || cursor.peek() != separator) break;
            cursor.take();
        }
        if (!cursor.at_end() && cursor.take() == '\r' && !cursor.at_end() && cursor.peek() == '\n') cursor.take();
        const bool empty_line = record.fields.size() == 1 && record.fields.front().empty();
        if (!empty_line) csv.records.push_back(std::move(record));
    }
    return csv;
}

std::string csv_record(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        const std::string& field = fields[i];
        if (field.find_first_of(",\"\r\n") == std::string::npos) {
            line += field;
            continue;
        }
        line += '"';
        for (const char c : field) {
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
    }
    return line + "\r\n";
}

}  // namespace kovachan
