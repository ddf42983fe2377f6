#include "fuzz/support/scratch_directory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/support/fuzz_input.h"

namespace fuzz {
namespace {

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

const std::filesystem::path& scratch_path()
{
    static const Scratch scratch;
    return scratch.path();
}

}  // namespace

InScratchDirectory::InScratchDirectory() : directory_(scratch_path()) {}

void write_file(std::string_view name, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out{std::string(name), std::ios::binary | std::ios::trunc};
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) broken("cannot write the input's file");
}

}  // namespace fuzz
