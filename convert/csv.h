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
//
// The text is read a piece at a time from its source, one record after the
// other and each field as it comes, and of a field only as much is kept as
// its reader asks for: a list of any size, with records or fields of any
// length, costs the reader no more than its buffer and the fields kept.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kovachan {

// Where a text is read from, as often as asked: each reading starts again
// at its beginning.
class TextSource {
public:
    virtual ~TextSource() = default;
    // Back to the beginning of the text.
    virtual void rewind() = 0;
    // Up to `size` bytes of it into `buffer`; 0 at its end (or when it
    // cannot be read: the source says so its own way).
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

// A text in memory, which must outlive it.
class StringSource : public TextSource {
public:
    explicit StringSource(std::string_view text) : text_(text) {}
    void rewind() override { position_ = 0; }
    std::size_t read(char* buffer, std::size_t size) override;

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

// A field as its reader keeps it: its text without its leading blanks
// (spaces and tabs), at most as many bytes of it as were asked for.
struct CsvField {
    std::string text;
    bool empty = true;  // no character at all ("" or nothing between the separators)
    bool blank = true;  // nothing but blanks
    bool cut = false;   // more than was kept followed, and not only blanks
};

// The records of a text, one at a time, and the fields of each in turn.
//
//   while (reader.next_record())
//       while (reader.next_field(field, limit)) ...
//
// A record's fields not asked for are passed over when the next record is.
// An empty line is a record of one empty field, as a line of "" alone is.
class CsvReader {
public:
    // Reads the source from its beginning.
    CsvReader(TextSource& source, char separator);

    // Moves to the next record; false at the end of the text, or once a
    // quote was found never closed.
    bool next_record();
    // The line the current record starts on, from 1.
    int record_line() const { return record_line_; }
    // The current record's next field into `field`, of which at most `limit`
    // bytes are kept; false when the record has no more.  A field whose
    // quote is never closed is no field: the record ends without it.
    bool next_field(CsvField& field, std::size_t limit);
    // The line of a quote never closed; 0 while none was found.
    int unclosed_quote_line() const { return unclosed_quote_line_; }

private:
    bool at_end();
    char peek() const { return buffer_[start_]; }
    bool at_line_end() const { return peek() == '\r' || peek() == '\n'; }
    char take();
    bool fill();
    void keep(char c, CsvField& field, std::size_t limit);

    TextSource& source_;
    char separator_;
    std::array<char, 64 * 1024> buffer_{};
    std::size_t start_ = 0, end_ = 0;  // the bytes read and not yet taken
    bool source_ended_ = false;
    int line_ = 1;
    int record_line_ = 0;
    bool in_record_ = false;  // between next_record() and the record's line end
    int unclosed_quote_line_ = 0;
};

// One record, ended with CR LF; a field holding a comma, a quote or a line
// end is quoted, its quotes doubled.
std::string csv_record(const std::vector<std::string>& fields);

}  // namespace kovachan
