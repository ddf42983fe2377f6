// The system's shared state for tests: every test starts from the built-in
// settings and a cleared variable block, and gets the settings it changes
// put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "modules/kovaglo.h"

namespace test {

struct BuiltInSettings {
    bool TEST, ONEWAY, SETSEL, TONEENC, MARS, MODULE6, MODULE2, MODULE70A, MODULE70B, TNC;
    Integer TIMEZONE;
    bool HOSTUTC, CLOCKFLAG, FREQERRORFLAG;
    PString<255> TZ;
    Word SCREENSEG;

    static BuiltInSettings current();
    void restore() const;
};

// The shared state as the program's start leaves it: the variable block
// cleared, ECHO and MEMARRAY preset, no port open, colour video memory.
void reset_system_state();

// Base of the tests that run the system's code: resets the shared state as
// the program's start does (reset_system_state) and puts the settings back
// when the test ends.
class SystemTest : public ::testing::Test {
protected:
    SystemTest();
    ~SystemTest() override;

private:
    BuiltInSettings saved_;
};

}  // namespace test
