#include "convert/kovachan.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>

#include "convert/channel.h"
#include "convert/csv.h"
#include "convert/csv_channels.h"
#include "convert/datafiles.h"
#include "convert/diagnostics.h"

namespace kovachan {
namespace {

constexpr const char* usage = "usage: kovachan [--force] [--for-tamber] INPUT OUTPUT (kovachan --help tells more)";

constexpr const char* help =
    "usage: kovachan [--force] [--for-tamber] INPUT OUTPUT\n"
    "       kovachan --help | --version\n"
    "Converts a channel list (CSV, as radio programming tools and repeater\n"
    "directories export it, separated by commas or semicolons) into a memory\n"
    "datafile (.MEM: the first ten channels) or a VFO database (.DAT: up to 100\n"
    "records), or either datafile back into a CSV.  The endings of the names give\n"
    "the direction.\n"
    "\n"
    "  --force       replace OUTPUT if it is there already\n"
    "  --for-tamber  a .MEM without the 70 cm channels, which tamber refuses\n"
    "                (it has no 70 cm module); kova loads them\n"
    "  --help        show this text\n"
    "  --version     show the program's version\n"
    "\n"
    "Channels the radio cannot hold (a frequency outside its bands, a digital\n"
    "mode, a DCS code) are reported on stderr with their line and left out; so\n"
    "is whatever else does not reach OUTPUT as it was.\n"
    "\n"
    "kova and tamber read each datafile by the name of its letter in their\n"
    "menus: key 7 B is Y7672MR.MEM (and tamber 2mr), key 8 A is Y7672MR.DAT.\n"
    "kova(1), under FILES, and the README list every letter with its file.\n"
    "\n"
    "Exit status: 0 all converted; 1 written, with reports on stderr; 2 wrong\n"
    "command line; 3 nothing to convert, nothing written; 4 OUTPUT is there\n"
    "already or cannot be written.\n"
    "\n"
    "See kovachan(1).\n";

enum class FileKind { csv, memory, vfo_database, other };

FileKind kind_of(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (extension == ".CSV") return FileKind::csv;
    if (extension == ".MEM") return FileKind::memory;
    if (extension == ".DAT") return FileKind::vfo_database;
    return FileKind::other;
}

DatafileKind datafile_kind(FileKind kind)
{
    return kind == FileKind::memory ? DatafileKind::memory : DatafileKind::vfo_database;
}

struct CommandLine {
    bool help = false, version = false, force = false, for_tamber = false;
    std::vector<std::filesystem::path> files;
};

// The command line, or what is wrong with it.
std::optional<CommandLine> parse(const std::vector<std::string>& arguments, std::string& fault)
{
    CommandLine line;
    bool options = true;
    for (const std::string& argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "--help" || argument == "-h")) {
            line.help = true;
        } else if (options && argument == "--version") {
            line.version = true;
        } else if (options && argument == "--force") {
            line.force = true;
        } else if (options && argument == "--for-tamber") {
            line.for_tamber = true;
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            fault = "unknown option " + argument;
            return std::nullopt;
        } else {
            line.files.emplace_back(argument);
        }
    }
    if (line.help || line.version) return line;
    if (line.files.size() != 2) {
        fault = "an INPUT and an OUTPUT file, please";
        return std::nullopt;
    }
    const FileKind input = kind_of(line.files[0]), output = kind_of(line.files[1]);
    const bool datafile_in = input == FileKind::memory || input == FileKind::vfo_database;
    const bool datafile_out = output == FileKind::memory || output == FileKind::vfo_database;
    if (!(input == FileKind::csv && datafile_out) && !(datafile_in && output == FileKind::csv)) {
        fault = "converts a .csv into a .MEM or .DAT, or a .MEM or .DAT into a .csv";
        return std::nullopt;
    }
    if (line.for_tamber && output != FileKind::memory) {
        fault = "--for-tamber is for a .MEM: tamber reads no other file";
        return std::nullopt;
    }
    return line;
}

// A plain file, read as often as the conversion asks, in pieces; whether a
// read failed is kept for the user.
class FileSource : public TextSource {
public:
    ~FileSource()
    {
        if (file_) std::fclose(file_);
    }
    // Why not, or empty when it is open.
    std::string open(const std::filesystem::path& path)
    {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            return std::filesystem::exists(path, error) ? "not a plain file" : "no such file";
        file_ = std::fopen(path.string().c_str(), "rb");
        return file_ ? "" : std::strerror(errno);
    }
    void rewind() override
    {
        if (std::fseek(file_, 0, SEEK_SET) != 0) failed_ = true;
    }
    std::size_t read(char* buffer, std::size_t size) override
    {
        if (failed_) return 0;
        const std::size_t n = std::fread(buffer, 1, size, file_);
        if (n < size && std::ferror(file_)) failed_ = true;
        return n;
    }
    bool failed() const { return failed_; }

private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

// A file of that name, made for writing; none (errno says why) when there is
// one already: the "x" of fopen creates it or fails, in one step.
std::FILE* new_file(const std::string& name)
{
    return std::fopen(name.c_str(), "wbx");
}

// A new file beside the target, for the text that is to take its place.
std::FILE* new_file_beside(const std::string& target, std::string& name)
{
    std::random_device random;
    for (int tries = 0; tries < 100; ++tries) {
        name = target + ".kovachan-" + std::to_string(random() % 1'000'000);
        if (std::FILE* file = new_file(name); file || errno != EEXIST) return file;
    }
    return nullptr;
}

// A new file of that name with the text, whole or not at all; why not, or
// empty when it was written.  Without `replace` an existing file is left
// alone; with it, the text goes into a file beside it first, which then
// takes its place at once.
std::string write_file(const std::filesystem::path& path, const std::string& text, bool replace)
{
    const std::string target = path.string();
    std::string written = target;
    std::FILE* file = replace ? new_file_beside(target, written) : new_file(target);
    if (!file) return errno == EEXIST && !replace ? "it is there already (--force replaces it)" : std::strerror(errno);
    const bool whole = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
    const int write_error = errno;
    if (std::fclose(file) != 0 || !whole) {
        const int error = whole ? errno : write_error;
        std::remove(written.c_str());
        return std::strerror(error);
    }
    if (replace) {
        std::error_code error;
        std::filesystem::rename(written, target, error);
        if (error) {
            std::remove(written.c_str());
            return error.message();
        }
    }
    return {};
}

}  // namespace

int run(const std::vector<std::string>& arguments, const std::string& today, std::ostream& out, std::ostream& err)
{
    std::string fault;
    const std::optional<CommandLine> line = parse(arguments, fault);
    if (!line) {
        err << "kovachan: " << fault << "\n" << usage << "\n";
        return usage_error;
    }
    if (line->help) {
        out << help;
        return all_converted;
    }
    if (line->version) {
        out << "kovachan Version " << KOVA_VERSION << "\n";
        return all_converted;
    }
    const std::filesystem::path& input = line->files[0];
    const std::filesystem::path& output = line->files[1];
    const FileKind output_kind = kind_of(output);

    // Told before the work rather than after it; the writing itself still
    // never replaces a file that came meanwhile.
    if (std::error_code error; !line->force && std::filesystem::exists(std::filesystem::symlink_status(output, error))) {
        err << "kovachan: " << output.string() << " is there already (--force replaces it)\n";
        return output_refused;
    }

    // The reports are told as the conversion makes them.
    Diagnostics diagnostics(input.string(), &err);
    std::string converted;
    std::size_t count = 0;
    if (output_kind != FileKind::csv) {
        FileSource list;
        if (fault = list.open(input); !fault.empty()) {
            err << "kovachan: cannot read " << input.string() << ": " << fault << "\n";
            return nothing_converted;
        }
        const DatafileOrigin origin{output.filename().string(), input.filename().string(), today};
        const std::optional<Datafile> datafile =
            datafile_from_list(list, datafile_kind(output_kind), line->for_tamber, origin, diagnostics);
        if (list.failed()) {
            err << "kovachan: cannot read " << input.string() << ": read error\n";
            return nothing_converted;
        }
        if (!datafile) {
            diagnostics.finish();
            return nothing_converted;
        }
        converted = datafile->text;
        count = datafile->records;
    } else {
        const std::filesystem::path directory = input.has_parent_path() ? input.parent_path() : ".";
        const std::optional<std::vector<Channel>> channels =
            channels_from_datafile(directory.string(), input.filename().string(), datafile_kind(kind_of(input)), diagnostics);
        if (!channels) {
            err << "kovachan: cannot read " << input.string() << ": no such plain file\n";
            return nothing_converted;
        }
        converted = csv_from_channels(*channels);
        count = channels->size();
    }
    diagnostics.finish();
    if (count == 0) {
        err << "kovachan: " << input.string() << " holds no channel to convert: " << output.string() << " is not written\n";
        return nothing_converted;
    }
    if (const std::string why = write_file(output, converted, line->force); !why.empty()) {
        err << "kovachan: " << output.string() << " is not written: " << why << "\n";
        return output_refused;
    }
    out << output.string() << ": " << channel_count(count) << " from " << input.string() << "\n";
    return diagnostics.anything_reported() ? some_reported : all_converted;
}

}  // namespace kovachan
