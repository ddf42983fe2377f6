// The loader's band module B as a constant, for a tool that must judge a
// datafile the way the loader will (the channel-list converter's
// --for-tamber); tamber_settings.cpp gives the loader's setting this value.
#pragma once

constexpr bool TAMBERMODULE70B = false;  // 70 cm band module B is not fitted
