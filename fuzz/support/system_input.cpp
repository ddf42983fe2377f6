#include "fuzz/support/system_input.h"

#include "tests/support/system_state.h"

namespace fuzz {

SystemInput::SystemInput()
{
    static const test::BuiltInSettings built_in = test::BuiltInSettings::current();
    built_in.restore();
    test::reset_system_state();
}

}  // namespace fuzz
