// Base of the tests of the operator screens: the simulated radio behind the
// radio port on COM1, the title panel drawn and one CAT on and off done, so
// that the status record is whole, as after start-up; then the wire log is
// cleared and the test types its keys and runs a screen.
#pragma once

#include <functional>

#include "tests/support/cat_commands.h"
#include "tests/support/headless_pc.h"
#include "tests/support/system_state.h"

namespace test {

class ScreenTest : public SystemTest {
protected:
    explicit ScreenTest(PcOptions options = {});
    ~ScreenTest() override;

    // Runs `screen` with the keys typed so far; true when it returned by itself,
    // false when it waited for a key after they ran out.
    bool run(const std::function<void()>& screen) { return pc.run_until_keys_run_out(screen); }

    HeadlessPc pc;
};

}  // namespace test
