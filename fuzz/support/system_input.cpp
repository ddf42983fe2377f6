#include "fuzz/support/system_input.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/system_state.h"

namespace fuzz {
namespace {

// The process's directory for the inputs' files.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kova-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) broken("cannot make a temporary directory");
        path_ = pattern;
    }
    ~Scratch() { std::filesystem::remove_all(path_); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

const std::filesystem::path& scratch_directory()
{
    static const Scratch scratch;
    return scratch.path();
}

}  // namespace

SystemInput::SystemInput() : directory_(scratch_directory())
{
    static const test::BuiltInSettings built_in = test::BuiltInSettings::current();
    built_in.restore();
    test::reset_system_state();
}

void write_file(std::string_view name, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out{std::string(name), std::ios::binary | std::ios::trunc};
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) broken("cannot write the input's file");
}

}  // namespace fuzz
