#include "sim/command_words.h"

namespace sim {

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

std::vector<std::string> command_words(std::string_view line)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && blank(line[at])) ++at;
        std::size_t end = at;
        while (end < line.size() && !blank(line[end])) ++end;
        if (end > at) {
            std::string word(line.substr(at, end - at));
            for (char& c : word)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            words.push_back(std::move(word));
        }
        at = end;
    }
    return words;
}

}  // namespace sim
