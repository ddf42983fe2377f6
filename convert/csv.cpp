#include "convert/csv.h"

#include <algorithm>

namespace kovachan {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

}  // namespace

std::size_t StringSource::read(char* buffer, std::size_t size)
{
    const std::size_t n = std::min(size, text_.size() - position_);
    text_.copy(buffer, n, position_);
    position_ += n;
    return n;
}

CsvReader::CsvReader(TextSource& source, char separator) : source_(source), separator_(separator)
{
    source_.rewind();
    while (end_ < byte_order_mark.size() && !source_ended_) {
        const std::size_t n = source_.read(buffer_.data() + end_, buffer_.size() - end_);
        source_ended_ = n == 0;
        end_ += n;
    }
    if (std::string_view(buffer_.data(), end_).substr(0, byte_order_mark.size()) == byte_order_mark)
        start_ = byte_order_mark.size();
}

// Makes at least one byte wait in the buffer; false at the end of the text.
bool CsvReader::fill()
{
    if (start_ < end_) return true;
    start_ = end_ = 0;
    while (end_ == 0 && !source_ended_) {
        end_ = source_.read(buffer_.data(), buffer_.size());
        source_ended_ = end_ == 0;
    }
    return end_ > 0;
}

bool CsvReader::at_end()
{
    return !fill();
}

// Moves past one character, counting the lines a line end closes: CR LF
// is one line end, and so are a lone CR and a lone LF.  Pre: !at_end().
char CsvReader::take()
{
    const char c = buffer_[start_++];
    if (c == '\n' || (c == '\r' && (at_end() || peek() != '\n'))) ++line_;
    return c;
}

// One character of a field's text: leading blanks are dropped, and past
// the limit only whether anything but blanks follows is noted.
void CsvReader::keep(char c, CsvField& field, std::size_t limit)
{
    field.empty = false;
    const bool blank = is_blank(c);
    if (blank && field.blank) return;
    if (!blank) field.blank = false;
    if (field.text.size() < limit)
        field.text += c;
    else if (!blank)
        field.cut = true;
}

bool CsvReader::next_record()
{
    CsvField rest;
    while (in_record_) next_field(rest, 0);
    if (unclosed_quote_line_ != 0 || at_end()) return false;
    record_line_ = line_;
    in_record_ = true;
    return true;
}

bool CsvReader::next_field(CsvField& field, std::size_t limit)
{
    if (!in_record_) return false;
    field.text.clear();
    field.empty = field.blank = true;
    field.cut = false;
    if (!at_end() && peek() == '"') {
        const int opened = line_;
        take();
        for (;;) {
            if (at_end()) {
                unclosed_quote_line_ = opened;
                in_record_ = false;
                return false;
            }
            const char c = take();
            if (c != '"')
                keep(c, field, limit);
            else if (!at_end() && peek() == '"')
                keep(take(), field, limit);
            else
                break;
        }
    }
    // Unquoted, or what follows the closing quote.
    while (!at_end() && peek() != separator_ && !at_line_end()) keep(take(), field, limit);
    if (!at_end() && peek() == separator_) {
        take();
    } else {
        in_record_ = false;
        if (!at_end() && take() == '\r' && !at_end() && peek() == '\n') take();
    }
    return true;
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
