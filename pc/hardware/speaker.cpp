#include "pc/hardware/speaker.h"

namespace pc {

void Speaker::tone_on(int frequency_hz)
{
    const std::int64_t now = now_us_();
    if (mode_ == SoundMode::bell && frequency_hz_ == 0 && now - last_sound_us_ >= bell_quiet_us && bell_) bell_();
    frequency_hz_ = frequency_hz;
    last_sound_us_ = now;
    record(frequency_hz);
}

void Speaker::tone_off()
{
    if (frequency_hz_ != 0) last_sound_us_ = now_us_();
    frequency_hz_ = 0;
    record(0);
}

void Speaker::record(int frequency_hz)
{
    if (log_.size() == log_capacity) log_.pop_front();
    log_.push_back({now_us_(), frequency_hz});
}

}  // namespace pc
