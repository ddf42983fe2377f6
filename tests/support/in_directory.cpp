#include "tests/support/in_directory.h"

#include <unistd.h>

#include <string>

namespace test {

InDirectory::InDirectory()
    : path_(std::filesystem::temp_directory_path() / ("kova-test-" + std::to_string(::getpid()))), temporary_(true)
{
    std::filesystem::create_directories(path_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

InDirectory::InDirectory(const std::filesystem::path& existing) : path_(existing), temporary_(false)
{
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

InDirectory::~InDirectory()
{
    std::filesystem::current_path(old_);
    if (temporary_) std::filesystem::remove_all(path_);
}

}  // namespace test
