#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "convert/kovachan.h"

int main(int argc, char** argv)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char today[16] = "";
    if (::localtime_r(&now, &local)) std::strftime(today, sizeof today, "%Y-%m-%d", &local);
    return kovachan::run(std::vector<std::string>(argv + 1, argv + argc), today, std::cout, std::cerr);
}
