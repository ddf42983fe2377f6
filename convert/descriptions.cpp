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
    // The field's words before word i, with the blanks between them.
    std::string_view before(std::size_t i) const
    {
        if (i == 0) return "";
        const std::size_t start = static_cast<std::size_t>(words_[0].text.data() - field_.data());
        const std::size_t end = static_cast<std::size_t>(words_[i - 1].text.data() - field_.data()) + words_[i - 1].text.size();
        return field_.substr(start, end - start);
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
// channel, and the number of its words returned; 0 for none.  `as_written`:
// only in the very form description_of writes it (a tone with one decimal,
// MHz with three or more, as mhz_text has them), so that a word of a name
// or a comment that merely looks like a note is not taken for one.
std::size_t take_note(const Words& words, std::size_t i, Channel& channel, bool as_written)
{
    const std::string_view word = words.whole(i);
    if (channel.tone == 0 && word.size() > 1 && word[0] == 'T') {
        const std::optional<Decimal> hz = parse_decimal(word.substr(1), tone_places);
        const std::optional<int> tone = hz && !hz->rounded ? tone_number(hz->units) : std::nullopt;
        if (tone && (!as_written || word.substr(1) == tone_text(*tone))) {
            channel.tone = *tone;
            return 1;
        }
    }
    if (channel.duplex != Duplex::none) return 0;
    if (word == "RX" && words.whole(i + 1) == "only") {
        channel.duplex = Duplex::off;
        return 2;
    }
    const std::string_view mhz = words.whole(i + 1);
    std::optional<std::int64_t> transmit = mhz_note(mhz);
    if (transmit && as_written && mhz != mhz_text(*transmit)) transmit.reset();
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

    // A note that ran to the end of a full field would be taken for one cut
    // there (read_description): the notes leave the last column free.
    std::size_t noted = 0;
    for (const std::string& note : notes) noted += note.size() + 1;
    if (!notes.empty()) ++noted;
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
    // The name ends where the notes begin: right after its first word, where
    // a description written by hand may have them in any form too, or
    // further on, in the form they are written.
    for (std::size_t first = 0; first < words.size(); ++first) {
        Channel noted = channel;
        std::size_t next = first;
        while (const std::size_t taken = take_note(words, next, noted, first > 1)) next += taken;
        if (next == first) continue;
        noted.name = std::string(words.before(first));
        noted.comment = without_trailing_blanks(std::string(words.from(next)));
        channel = std::move(noted);
        return;
    }
    // Without a note, the first word is the name.
    if (words.size() > 0) channel.name = std::string(words.text(0));
    channel.comment = without_trailing_blanks(std::string(words.from(1)));
}

}  // namespace kovachan
