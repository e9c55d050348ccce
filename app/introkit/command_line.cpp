/*
 * Turns the arguments of `introkit make` into a MakeOptions, or into the first usage error met.
 * ParseMake goes through the arguments once, storing flags and free text itself and handing the
 * other values to Set; only then does it check the rules that tie options to each other. No file
 * is opened here: paths are kept as text, and what they name is checked when the inputs are read.
 * The help text is a constant beside the parser and has to be kept in step with it by hand.
 */
#include "app/introkit/command_line.h"

#include "app/common/option_value.h"

namespace introkit {
namespace {

// A raw string, given out exactly as it stands: line breaks and indentation count, and a closing
// parenthesis followed by a double quote would end it early. The limits it quotes are enforced
// elsewhere, so they change in two places: the 40 characters of --name, for one, are kLongestName
// in inputs.cpp, and the exit statuses are the kExit constants of command_line.h.
constexpr std::string_view kUsage = R"(usage: introkit make [--picture FILE] [--credit TEXT | --credit-file FILE]
                    [--music FILE] [--name TEXT] -o DIR [--video]
                    [--zip [--diz FILE] [--nfo FILE]]
       introkit preview INTRO.EXE [OPTION...] [-- WORD...]
       introkit --help | --version

Makes a release intro from a title picture, a credit line and a module.
It writes INTRO.EXE for DOS, the web page that runs it, a video of it and
the release archive. No compiler is needed: INTRO.EXE is the intro's code,
built once, followed by the new data, packed.

make:
  --picture FILE       the title picture: UTF-8 text of 25 lines of at most 80
                       characters (a shorter line ends in blanks), each a code
                       page 437 character, as assets/title_picture.txt; every
                       cell that draws must be on a scan line the bars light
                       (rows 1-22; in rows 1 and 22 by the glyph's shape)
  --credit TEXT        the credit line typed at the end: at most 79 code page
                       437 characters (a comma pauses the typewriter)
  --credit-file FILE   the same, from a UTF-8 text file of one line
  --music FILE         the music: an HSC-Tracker module (a name ending in .hsc)
                       or a text score as assets/music.score (any other name),
                       of at most 50 patterns (59,188 bytes)
  --name TEXT          the release's name on its web page (its title and
                       heading, the picture's start card, the text about it):
                       at most 40 characters, none a control character
  -o, --output DIR     writes DIR/INTRO.EXE and DIR/web/, the web page ready
                       to be served as static files
  --video              also DIR/intro.mp4: the intro on the simulated PC, the
                       raster bars until a key at second 6
  --zip                also DIR/INTRO.ZIP, the release archive: INTRO.EXE,
                       FILE_ID.DIZ (the description that boards show; by
                       default the credit line, wrapped to lines of 45
                       characters) and the --nfo file, dated with the time of
                       the run
  --diz FILE           FILE_ID.DIZ from a UTF-8 text file: 1 to 10 lines of at
                       most 45 code page 437 characters (no tab)
  --nfo FILE           a text file of the group's own, put in the archive
                       under its own name: a DOS name, up to 8 characters, a
                       dot and up to 3, of letters, digits and !#$%&'()-@^_`{}~
  An input left out is the built-in intro's. Every input is checked before
  anything is written: each fault is reported at its FILE:LINE:COLUMN (a
  module's at its byte offset), and then nothing is written.

preview:
  Runs the release that INTRO.EXE carries (its bytes, read back) on the
  simulated PC, as `intro --release INTRO.EXE OPTION...` does: in a window
  with sound or headless, with --record, --video, --snapshot and every other
  option of intro (intro --help).

Exit status: 0 done; 1 an input fails its checks; 2 usage error; 4 the
kit's files are missing or an output cannot be written (preview: intro's).
)";

// Stores a value that must not be empty, since an empty string in these fields means that the
// option was not given. The last branch takes every name not listed for --output, so an option
// added to the list in ParseMake needs a branch here too, or its value would replace the output
// folder. An option given twice keeps its later value.
std::optional<UsageError> Set(MakeOptions& o, std::string_view name, std::string_view value) {
    if (value.empty()) return UsageError{std::string(name) + ": expected a value"};
    if (name == "--picture") o.picture = value;
    else if (name == "--credit-file") o.creditFile = value;
    else if (name == "--music") o.music = value;
    else if (name == "--diz") o.fileIdFile = value;
    else if (name == "--nfo") o.groupTextFile = value;
    else o.output = value;
    return std::nullopt;
}

}  // namespace

std::string_view UsageText() { return kUsage; }

// The arguments are those of make alone: the word make itself would be refused as an unknown
// option.
std::variant<MakeOptions, UsageError> ParseMake(const std::vector<std::string_view>& args) {
    MakeOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // The flags are compared as whole arguments, so --zip=1 is not taken for --zip and ends as
        // an unknown option.
        if (arg == "--video" || arg == "--zip") {
            (arg == "--video" ? options.video : options.zip) = true;
            continue;
        }
        // Only a bare -o is renamed. In -o=DIR the name stays -o, which the list below does not
        // have, while --output=DIR is accepted.
        if (arg == "-o") arg = "--output";
        // Without an equals sign this is npos, and substr then gives the whole argument as the
        // name.
        const auto equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        if (name != "--picture" && name != "--credit" && name != "--credit-file" && name != "--music" &&
            name != "--name" && name != "--output" && name != "--diz" && name != "--nfo") {
            // The argument is quoted as it was typed, with any value attached to it.
            return UsageError{std::string(args[i]) + ": unknown option of make (see --help)"};
        }
        const std::optional<std::string_view> given = app_common::OptionValue(args, i, equals);
        if (!given) return UsageError{std::string(name) + ": missing value"};
        const std::string_view value = *given;
        // The credit line and the name may be blank or start with a dash; they are checked as text.
        if (name == "--credit" || name == "--name") {
            (name == "--credit" ? options.credit : options.name) = std::string(value);
            continue;
        }
        // Empty values are refused from here on; --credit and --name have already been dealt with,
        // as an empty text is still a text given.
        if (auto error = Set(options, name, value)) return *error;
    }
    // These rules wait until all arguments are read, so that their order does not matter: --diz
    // FILE --zip is as good as --zip --diz FILE.
    if (options.output.empty()) return UsageError{"make: -o DIR is needed"};
    // The optional tells an empty --credit from none at all, so even --credit "" clashes with
    // --credit-file.
    if (options.credit && !options.creditFile.empty()) {
        return UsageError{"--credit and --credit-file: give the credit line one way"};
    }
    if (!options.zip && !options.fileIdFile.empty()) return UsageError{"--diz: only with --zip"};
    if (!options.zip && !options.groupTextFile.empty()) return UsageError{"--nfo: only with --zip"};
#if !QVN_VIDEO
    // A macro that is not defined counts as 0 in #if, so a build that does not set QVN_VIDEO
    // refuses --video as well.
    if (options.video) return UsageError{"--video: this kit was built without the FFmpeg libraries"};
#endif
    return options;
}

}  // namespace introkit
