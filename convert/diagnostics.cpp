#include "convert/diagnostics.h"

#include <algorithm>
#include <limits>

namespace kovachan {
namespace {

constexpr int no_line = std::numeric_limits<int>::max() - 1, notes = std::numeric_limits<int>::max();

}  // namespace

void Diagnostics::report(int line, const std::string& text)
{
    entries_.push_back({line, input_name_ + ":" + std::to_string(line) + ": " + text});
    reported_ = true;
}

void Diagnostics::report(const std::string& text)
{
    entries_.push_back({no_line, "kovachan: " + text});
    reported_ = true;
}

void Diagnostics::note(const std::string& text)
{
    entries_.push_back({notes, "kovachan: note: " + text});
}

std::vector<std::string> Diagnostics::lines() const
{
    std::vector<Entry> sorted = entries_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    std::vector<std::string> texts;
    for (const Entry& entry : sorted) texts.push_back(entry.text);
    return texts;
}

}  // namespace kovachan
