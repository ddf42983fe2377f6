// What a conversion tells its user on stderr, one line each, the way
// compilers do: "repeaters.csv:12: ..." for a line of the input, the
// program's name for the rest.  The lines come in the input's order, those
// of no line after them, the notes last, whatever order the conversion's
// stages found them in.
#pragma once

#include <string>
#include <vector>

namespace kovachan {

class Diagnostics {
public:
    explicit Diagnostics(std::string input_name) : input_name_(std::move(input_name)) {}

    // Something of the input that did not reach the output as it was: a
    // channel not converted, a tone left out, a frequency rounded.  The exit
    // status tells a script that there were some.
    void report(int line, const std::string& text);
    void report(const std::string& text);
    // Something worth knowing that loses nothing.
    void note(const std::string& text);

    bool anything_reported() const { return reported_; }
    std::vector<std::string> lines() const;

private:
    struct Entry {
        int order;  // the input's line; after every line for the rest
        std::string text;
    };
    std::string input_name_;
    std::vector<Entry> entries_;
    bool reported_ = false;
};

}  // namespace kovachan
