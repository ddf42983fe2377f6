#include "pc/key_polling.h"

namespace pc {

void KeyPolling::interrupt_taken(bool tick)
{
    if ((!tick || !tick_counted_since_pass_) && passes_owed_ < max_passes_owed) ++passes_owed_;
    if (tick) tick_counted_since_pass_ = true;
}

bool KeyPolling::may_sleep(const WorkMark& work) const
{
    return after_failed_key_test_ && passes_owed_ == 0 && work == work_at_last_key_test_;
}

void KeyPolling::key_test_done(bool key_waiting, const WorkMark& work)
{
    if (passes_owed_ > 0) {
        --passes_owed_;
        tick_counted_since_pass_ = false;
    }
    after_failed_key_test_ = !key_waiting;
    work_at_last_key_test_ = work;
}

bool KeyPolling::stopped_by_hidden_screen(std::uint64_t bytes_sent, Terminal* terminal) const
{
    const bool runs_on_its_own = bytes_sent != bytes_sent_at_key_wait_;
    return runs_on_its_own && terminal && terminal->screen_hidden();
}

}  // namespace pc
