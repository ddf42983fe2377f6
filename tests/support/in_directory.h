// A current directory for a test, for the files the programs look for
// there: a fresh temporary one, removed afterwards, or an existing one, left
// as it is.  The old current directory comes back when the test ends.
#pragma once

#include <filesystem>

namespace test {

class InDirectory {
public:
    InDirectory();
    explicit InDirectory(const std::filesystem::path& existing);
    ~InDirectory();
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    std::filesystem::path path_, old_;
    bool temporary_;
};

}  // namespace test
