#include "convert/descriptions.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "convert/decimal.h"
#include "convert/tones.h"

namespace kovachan {
namespace {

// The places of the numbers in the notes: MHz in 10 Hz units, tones in
// tenths of a hertz.
constexpr int mhz_places = 5, tone_places = 1;

std::string without_trailing_blanks(std::string text)
{
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A description field cut into its words, with where each ends.
class Words {
public:
    Words(std::string_view field, std::size_t width)
    {
        for (std::size_t pos = field.find_first_not_of(' '); pos != std::string_view::npos;) {
            const std::size_t end = std::min(field.find(' ', pos), field.size());
            words_.push_back({field.substr(pos, end - pos), end == field.size() && field.size() >= width});
            pos = field.find_first_not_of(' ', end);
        }
        field_ = field;
    }
    std::size_t size() const { return words_.size(); }
    // The word, or "" past the last and for a word that may have been cut.
    std::string_view whole(std::size_t i) const { return i < words_.size() && !words_[i].maybe_cut ? words_[i].text : ""; }
    std::string_view text(std::size_t i) const { return words_[i].text; }
    // The field from word i on.
    std::string_view from(std::size_t i) const
    {
        return i < words_.size() ? field_.substr(static_cast<std::size_t>(words_[i].text.data() - field_.data())) : "";
    }

private:
    struct Word {
        std::string_view text;
        bool maybe_cut;
    };
    std::string_view field_;
    std::vector<Word> words_;
};

std::optional<std::int64_t> mhz_note(std::string_view text)
{
    const std::optional<Decimal> mhz = parse_decimal(text, mhz_places);
    if (!mhz || mhz->rounded || mhz->units == 0) return std::nullopt;
    return mhz->units;
}

// The note at word i, if it gives the channel what it lacks: put into the
// channel, and the number of its words returned; 0 for none.
std::size_t take_note(const Words& words, std::size_t i, Channel& channel)
{
    const std::string_view word = words.whole(i);
    if (channel.tone == 0 && word.size() > 1 && word[0] == 'T') {
        const std::optional<Decimal> hz = parse_decimal(word.substr(1), tone_places);
        const std::optional<int> tone = hz && !hz->rounded ? tone_number(hz->units) : std::nullopt;
        if (tone) {
            channel.tone = *tone;
            return 1;
        }
    }
    if (channel.duplex != Duplex::none) return 0;
    if (word == "RX" && words.whole(i + 1) == "only") {
        channel.duplex = Duplex::off;
        return 2;
    }
    const std::optional<std::int64_t> transmit = mhz_note(words.whole(i + 1));
    if (word == "split" && transmit) {
        channel.duplex = Duplex::split;
        channel.transmit_10hz = *transmit;
        return 2;
    }
    if (word == "tx" && transmit && *transmit != channel.receive_10hz) {
        channel.duplex = *transmit > channel.receive_10hz ? Duplex::plus : Duplex::minus;
        channel.transmit_10hz = *transmit;
        return 2;
    }
    return 0;
}

}  // namespace

std::string transmit_note(const Channel& channel)
{
    return (channel.duplex == Duplex::split ? "split " : "tx ") + mhz_text(channel.transmit_10hz);
}

std::string description_of(const Channel& channel, bool with_tone, bool with_transmit, std::size_t width)
{
    std::vector<std::string> notes;
    if (with_tone && channel.tone != 0) notes.push_back("T" + tone_text(channel.tone));
    if (with_transmit) notes.push_back(transmit_note(channel));
    if (channel.duplex == Duplex::off) notes.push_back("RX only");

    std::size_t noted = 0;
    for (const std::string& note : notes) noted += note.size() + 1;
    std::string text = without_trailing_blanks(channel.name.substr(0, width > noted ? width - noted : 0));
    const auto add = [&](const std::string& part) {
        if (part.empty()) return;
        if (!text.empty()) text += ' ';
        text += part;
    };
    for (const std::string& note : notes) add(note);
    add(channel.comment);
    return without_trailing_blanks(text.substr(0, width));
}

void read_description(std::string_view field, std::size_t width, Channel& channel)
{
    const Words words(field, width);
    Channel unnamed = channel;
    std::size_t next = 0;
    if (words.size() > 0 && take_note(words, 0, unnamed) == 0) {
        channel.name = std::string(words.text(0));
        next = 1;
    }
    while (const std::size_t taken = take_note(words, next, channel)) next += taken;
    channel.comment = without_trailing_blanks(std::string(words.from(next)));
}

}  // namespace kovachan
