// What a conversion tells its user on stderr, one line each, the way
// compilers do: "repeaters.csv:12: ..." for a line of the input, the
// program's name for the rest.  The lines come in the input's order, those
// of no line after them, the notes last, whatever order the conversion's
// stages found them in.
//
// A conversion that reads its input a row at a time tells its lines as it
// goes: once it is at a row, no report of a line before it comes any more
// (settle_before), and those are written out, so that a list of any length
// with a report on every row holds only the reports of the row at hand.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kovachan {

class Diagnostics {
public:
    // Holds every line, for lines().
    explicit Diagnostics(std::string input_name) : input_name_(std::move(input_name)) {}
    // Tells the lines on `out` as their order is settled (settle_before,
    // finish); drops them when `out` is null, for a reading that only counts.
    Diagnostics(std::string input_name, std::ostream* out) : input_name_(std::move(input_name)), out_(out), telling_(true) {}

    // Something of the input that did not reach the output as it was: a
    // channel not converted, a tone left out, a frequency rounded.  The exit
    // status tells a script that there were some.
    void report(int line, const std::string& text);
    void report(const std::string& text);
    // Something worth knowing that loses nothing.
    void note(const std::string& text);

    // No report of a line before `line` comes any more: a telling one
    // writes those out (or drops them); one that holds them keeps them.
    void settle_before(int line);
    // The rest, once the conversion is over.
    void finish();

    bool anything_reported() const { return reported_; }
    // The lines held, in their order.
    std::vector<std::string> lines() const;

private:
    struct Entry {
        int order;  // the input's line; after every line for the rest
        std::string text;
    };
    void tell_before(std::optional<int> order);

    std::string input_name_;
    std::ostream* out_ = nullptr;
    bool telling_ = false;
    std::vector<Entry> entries_;
    bool reported_ = false;
};

}  // namespace kovachan
