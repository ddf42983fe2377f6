#include "tests/support/host_zone.h"

#include <cstdlib>
#include <ctime>

namespace test {

InHostZone::InHostZone(const std::string& tz)
{
    if (const char* old = std::getenv("TZ")) old_ = old;
    change_to(tz);
}

InHostZone::~InHostZone()
{
    if (old_)
        ::setenv("TZ", old_->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

void InHostZone::change_to(const std::string& tz)
{
    ::setenv("TZ", tz.c_str(), 1);
    ::tzset();
}

std::int64_t utc_us(int year, int month, int day, int hours, int minutes, int seconds)
{
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hours;
    t.tm_min = minutes;
    t.tm_sec = seconds;
    return static_cast<std::int64_t>(::timegm(&t)) * 1'000'000;
}

}  // namespace test
