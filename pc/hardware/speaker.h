// The PC speaker: a tone at a frequency until it is switched off.
//
// How a tone sounds on the host is a choice (KOVA_SOUND): not at all, or as
// the terminal's bell.  The bell rings once for the start of a burst of
// tones, so a two-tone warble is one bell, not two.  Every switch is kept in
// a tone log (the last few thousand), which is how tests hear the speaker.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

namespace pc {

enum class SoundMode { off, bell };

struct ToneSwitch {
    std::int64_t time_us;
    int frequency_hz;  // 0: silence
    bool operator==(const ToneSwitch&) const = default;
};

class Speaker {
public:
    static constexpr std::size_t log_capacity = 4096;
    static constexpr std::int64_t bell_quiet_us = 150'000;

    Speaker(SoundMode mode, std::function<void()> bell, std::function<std::int64_t()> now_us)
        : mode_(mode), bell_(std::move(bell)), now_us_(std::move(now_us)) {}

    void tone_on(int frequency_hz);
    void tone_off();
    SoundMode mode() const { return mode_; }
    int frequency_hz() const { return frequency_hz_; }
    const std::deque<ToneSwitch>& log() const { return log_; }
    void clear_log() { log_.clear(); }

private:
    void record(int frequency_hz);

    SoundMode mode_;
    std::function<void()> bell_;
    std::function<std::int64_t()> now_us_;
    int frequency_hz_ = 0;
    std::int64_t last_sound_us_ = -bell_quiet_us;
    std::deque<ToneSwitch> log_;
};

}  // namespace pc
