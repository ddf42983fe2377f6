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
    bool CLOCKFLAG, FREQERRORFLAG;
    PString<255> TZ;
    Word SCREENSEG;

    static BuiltInSettings current();
    void restore() const;
};

// Base of the tests that run the system's code: resets the shared state as
// the program's start does (cleared block, ECHO and MEMARRAY preset) and
// puts the settings back when the test ends.
class SystemTest : public ::testing::Test {
protected:
    SystemTest();
    ~SystemTest() override;

private:
    BuiltInSettings saved_;
};

}  // namespace test
