// The command line of `introkit make`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace introkit {

inline constexpr int kExitDone = 0;
inline constexpr int kExitBadInput = 1;  // an input fails its checks: nothing written
inline constexpr int kExitUsage = 2;
inline constexpr int kExitFailed = 4;    // the kit's files missing, or an output not written

struct MakeOptions {
    std::string picture;     // empty: the built-in picture
    std::optional<std::string> credit;  // the text itself
    std::string creditFile;
    std::string music;
    std::optional<std::string> name;    // the release's name on its page, the text itself
    std::string output;
    bool video = false;
    bool zip = false;
    std::string fileIdFile;     // --diz: empty, FILE_ID.DIZ from the credit line
    std::string groupTextFile;  // --nfo: empty, none
};

struct UsageError {
    std::string message;
};

std::variant<MakeOptions, UsageError> ParseMake(const std::vector<std::string_view>& args);

std::string_view UsageText();

}  // namespace introkit
