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

// Writes out (or drops) the entries before `order`, in their order; all
// of them without one.
void Diagnostics::tell_before(std::optional<int> order)
{
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    const auto settled = std::find_if(entries_.begin(), entries_.end(), [order](const Entry& e) { return order && e.order >= *order; });
    if (out_)
        for (auto entry = entries_.begin(); entry != settled; ++entry) *out_ << entry->text << "\n";
    entries_.erase(entries_.begin(), settled);
}

void Diagnostics::settle_before(int line)
{
    if (telling_ && !entries_.empty()) tell_before(line);
}

void Diagnostics::finish()
{
    if (telling_) tell_before(std::nullopt);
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
