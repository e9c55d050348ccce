#include "app/common/same_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "app/common/output_file.h"

namespace app_common {
namespace {

namespace fs = std::filesystem;

// A file by device and inode; one still to be made by the nearest folder
// above it that exists and the names below that folder.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string below;
    bool characterDevice = false;

    bool operator==(const Identity& other) const {
        return device == other.device && inode == other.inode && below == other.below;
    }
};

Identity Of(const struct stat& st, std::string below = {}) {
    return {st.st_dev, st.st_ino, std::move(below), S_ISCHR(st.st_mode)};
}

std::optional<Identity> IdentityOf(fs::path path, bool output) {
    if (path.empty()) path = ".";
    struct stat st {};
    if (output && IsStandardOutput(path)) {
        if (::fstat(STDOUT_FILENO, &st) != 0) return std::nullopt;
        return Of(st);
    }
    if (::stat(path.c_str(), &st) == 0) return Of(st);
    if (!output) return std::nullopt;
    // Not there yet (or a link to what is not there yet): the names below
    // the nearest folder that exists, where OutputFile will make it.
    fs::path dir = WrittenPath(path);
    std::vector<fs::path> names;
    for (;;) {
        names.push_back(dir.filename());
        const fs::path parent = dir.parent_path();
        if (parent == dir) return std::nullopt;
        dir = parent;
        if (::stat(dir.empty() ? "." : dir.c_str(), &st) == 0) break;
        if (dir.empty()) return std::nullopt;
    }
    fs::path below;
    for (auto name = names.rbegin(); name != names.rend(); ++name) below /= *name;
    std::string text = below.lexically_normal().string();
    if (text.size() > 1 && text.back() == '/') text.pop_back();  // "D/" and "D" are one folder
    return Of(st, std::move(text));
}

std::string Named(const NamedFile& file) {
    const std::string path = IsStandardOutput(file.path) ? "- (standard output)" : file.path.string();
    if (file.role.empty()) return OutputName(file.path);
    return file.role + " " + path;
}

}  // namespace

std::optional<std::string> FindSameFile(std::span<const NamedFile> inputs, std::span<const NamedFile> outputs) {
    struct Known {
        const NamedFile* file;
        Identity identity;
        bool input;
    };
    std::vector<Known> known;
    for (const NamedFile& input : inputs) {
        if (const auto identity = IdentityOf(input.path, false)) known.push_back({&input, *identity, true});
    }
    for (const NamedFile& output : outputs) {
        const auto identity = IdentityOf(output.path, true);
        if (!identity) continue;
        for (const Known& earlier : known) {
            if (earlier.identity == *identity && !identity->characterDevice) {
                return Named(output) + ": the same file as " + (earlier.input ? "the input " : "") +
                       Named(*earlier.file);
            }
        }
        known.push_back({&output, *identity, false});
    }
    return std::nullopt;
}

bool IsSameOutput(const fs::path& a, const fs::path& b) {
    const auto first = IdentityOf(a, true);
    const auto second = IdentityOf(b, true);
    return first && second && *first == *second;
}

}  // namespace app_common
