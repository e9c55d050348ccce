// cmake --install of the build into a prefix of the test's own: the
// programs and their manual pages, made from --help; and the page maker
// on a help text of every shape it reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tools/man_page/help_to_man.h"

namespace {

namespace fs = std::filesystem;
using test_support::Launch;
using test_support::ReadFile;
using test_support::Result;
using test_support::ScratchDir;

// Lets the tests pass on a system without groff, where only the warning checks are left out.
bool HasGroff() { return fs::exists("/usr/bin/groff") || fs::exists("/bin/groff"); }

// groff's warnings (all of them, -ww) on the page `path`; empty: none.
std::string GroffWarnings(const fs::path& path) {
    Launch launch;
    // -z drops the formatted page, so what groff prints is its complaints, on standard error.
    launch.argv = {"groff", "-man", "-Tutf8", "-ww", "-z", path.string()};
    const Result r = test_support::Run(launch);
    // A failed run gives text even when groff said nothing, so a caller comparing with an empty
    // string can't mistake it for a page without warnings.
    return r.status == 0 ? r.err : "exit status " + std::to_string(r.status) + ": " + r.err;
}

TEST(Install, PutsTheProgramsAndTheirManualPagesUnderThePrefix) {
    const ScratchDir prefix("install");
    Launch launch;
    // cmake --install copies what is already built and does not build it, so the programs must
    // exist in the build directory first. --prefix takes the place of the configured prefix.
    launch.argv = {QVN_CMAKE, "--install", QVN_BINARY_DIR, "--prefix", prefix.Path().string()};
    const Result r = test_support::Run(launch);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* program : {"intro", "hsctool"}) {
        const fs::path installed = prefix.Path() / "bin" / program;
        Launch run;
        // Runs the installed copy, which shows that it starts from its new place as well as that
        // it was copied.
        run.argv = {installed.string(), "--version"};
        const Result version = test_support::Run(run);
        EXPECT_EQ(version.status, 0) << program;
        EXPECT_TRUE(version.out.starts_with(std::string(program) + " 1.0")) << version.out;

        const fs::path page = prefix.Path() / "share/man/man1" / (std::string(program) + ".1");
        const std::string roff = ReadFile(page);
        // The C++ literal " \\- " is \- in the page, the form man pages put between a name and its
        // description.
        EXPECT_NE(roff.find(".SH NAME\n" + std::string(program) + " \\- "), std::string::npos) << page;
        EXPECT_NE(roff.find(".SH SYNOPSIS\n" + std::string(program) + " "), std::string::npos) << roff;
        // The options from --help, each an item.
        EXPECT_NE(roff.find(".TP\n\\fB\\-h, \\-\\-help\\fR\nthis text\n"), std::string::npos) << roff;
        if (HasGroff()) {
            EXPECT_EQ(GroffWarnings(page), "") << page;
        }
    }
}

TEST(ManPage, MakesEachPartOfTheHelpWhatManShowsIt) {
    const man_page::Page page{
        .name = "tool",
        .section = 1,
        .help = "usage: tool [options] FILE\n"
                "       tool --list\n"
                "\n"
                "Does things to FILE. Then more.\n"
                "\n"
                "Options:\n"
                "  --alpha N      the first,\n"
                "                 on two lines\n"
                "  -b, --beta     .a dot first, a \\ and a \"quote\"\n"
                "  cmd FILE\n"
                "      a command, described below it\n"
                "  A note of the section, not an item.\n"
                "  Its second line.\n"
                "\n"
                "Closing words at column 0.\n",
        .version = "tool 2.0 (a test)\nmore\n",
    };
    const std::string roff = man_page::HelpToMan(page);
    // Each part is looked for on its own, so their order is not checked. The NAME line is the
    // first sentence of the description, its first letter lowered and its full stop dropped, and
    // the version is cut at its first line. A leading dot gets \& before it, or roff would read
    // the line as a request, and a backslash becomes \e. "cmd FILE" is an item because a deeper
    // line follows it; the note, followed by a line at its own depth, is a paragraph.
    for (const char* part : {
             ".TH \"TOOL\" 1 \"\" \"tool 2.0 (a test)\" \"User Commands\"\n",
             ".SH NAME\ntool \\- does things to FILE\n",
             ".SH SYNOPSIS\ntool [options] FILE\n.br\ntool \\-\\-list\n",
             ".SH DESCRIPTION\nDoes things to FILE. Then more.\n",
             ".SS \"Options\"\n",
             ".TP\n\\fB\\-\\-alpha N\\fR\nthe first,\non two lines\n",
             ".TP\n\\fB\\-b, \\-\\-beta\\fR\n\\&.a dot first, a \\e and a \"quote\"\n",
             ".TP\n\\fBcmd FILE\\fR\na command, described below it\n",
             ".PP\nA note of the section, not an item.\nIts second line.\n",
             ".PP\nClosing words at column 0.\n",
         }) {
        EXPECT_NE(roff.find(part), std::string::npos) << "no\n" << part << "in\n" << roff;
    }
    if (HasGroff()) {
        const ScratchDir dir("man_page");
        const fs::path file = dir.Path() / "tool.1";
        // The temporary stream closes the file here, before groff opens it.
        std::ofstream(file) << roff;
        EXPECT_EQ(GroffWarnings(file), "");
    }
}

}  // namespace
