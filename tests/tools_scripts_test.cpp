// The scripts' setup groups and option checks. tools/setup.sh runs from a
// copy of the tree with a PATH of its own: the few real tools a script
// needs, and fakes of the package manager, pkg-config and every command it
// looks for, which log their calls and install nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using test_support::Launch;
using test_support::ReadFile;
using test_support::Result;
using test_support::ScratchDir;

const fs::path kSource = QVN_SOURCE_DIR;
const fs::path kFont = "/usr/share/consolefonts/default8x16.psf.gz";

using Packages = std::vector<std::string>;

const Packages kHost = {"g++", "cmake", "make", "pkg-config", "libsdl2-dev", "libadplug-dev", "libpng-dev",
                        "zlib1g-dev", "libgtest-dev", "console-data", "libavcodec-dev", "libavformat-dev",
                        "libswresample-dev", "libavutil-dev"};

Packages Join(std::initializer_list<Packages> parts) {
    Packages all;
    for (const Packages& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct Group {
    const char* name;
    Packages packages;  // in the order apt-get is given them
    const char* npm;    // the arguments of npm ci after "ci --no-audit --no-fund"; null: none
    friend void PrintTo(const Group& g, std::ostream* os) { *os << g.name; }
};

const std::vector<Group> kGroups = {
    {"run", kHost, nullptr},
    {"dosbox", Join({kHost, {"g++-multilib", "dosbox"}}), nullptr},
    {"web",
     {"g++", "cmake", "make", "pkg-config", "libadplug-dev", "libpng-dev", "zlib1g-dev", "console-data",
      "g++-multilib", "nodejs", "npm", "emscripten"},
     " --omit=dev"},
    {"test",
     Join({kHost,
           {"g++-multilib", "dosbox", "xvfb", "xauth", "xdotool", "x11-apps", "imagemagick", "clang",
            "libclang-rt-14-dev", "chromium", "nodejs", "npm", "emscripten"}}),
     ""},
};

// The commands, pkg-config modules and tests of each package, as a machine
// without dpkg shows them.
const std::vector<std::pair<std::string, std::string>> kCommands = {
    {"g++", "g++"},         {"cmake", "cmake"},     {"make", "make"},   {"pkg-config", "pkg-config"},
    {"dosbox", "dosbox"},   {"xvfb", "Xvfb"},       {"xauth", "xauth"}, {"xdotool", "xdotool"},
    {"x11-apps", "xwd"},    {"imagemagick", "convert"}, {"clang", "clang"}, {"chromium", "chromium"},
    {"nodejs", "node"},     {"npm", "npm"},         {"emscripten", "em++"},
};
const std::vector<std::pair<std::string, std::string>> kModules = {
    {"libsdl2-dev", "sdl2"},        {"libadplug-dev", "adplug"},     {"libpng-dev", "libpng"},
    {"zlib1g-dev", "zlib"},         {"libgtest-dev", "gtest"},       {"libavcodec-dev", "libavcodec"},
    {"libavformat-dev", "libavformat"}, {"libswresample-dev", "libswresample"}, {"libavutil-dev", "libavutil"},
};

std::string Quoted(const Packages& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

// A tree with the setup script, a bin/ that is the whole PATH, and a log
// of the fakes' calls.
class SetupTree {
public:
    explicit SetupTree(const std::string& name) : dir_("setup_" + name) {
        fs::create_directories(Tree() / "tools");
        fs::create_directories(Tree() / "web");
        fs::create_directories(Bin());
        fs::copy_file(kSource / "tools/setup.sh", Tree() / "tools/setup.sh");
        fs::copy_file(kSource / "web/package-lock.json", Tree() / "web/package-lock.json");
        // What the script and the fakes run of the system.
        for (const char* tool : {"bash", "cat", "chmod", "cp", "dirname", "env", "grep", "id", "mkdir"}) {
            for (const char* in : {"/usr/bin/", "/bin/"}) {
                if (fs::exists(std::string(in) + tool)) {
                    fs::create_symlink(std::string(in) + tool, Bin() / tool);
                    break;
                }
            }
        }
        Fake("sudo", "exec \"$@\"");
        fs::create_directories(dir_.Path() / "runtime");
        std::ofstream(dir_.Path() / "runtime/libclang_rt.fuzzer-x86_64.a").close();
    }

    fs::path Tree() const { return dir_.Path() / "tree"; }
    fs::path Bin() const { return dir_.Path() / "bin"; }
    std::string Log() const { return ReadFile(dir_.Path() / "log"); }
    // npm ci, as far as the script sees it: the folder it fills.
    static constexpr const char* kNpm = "mkdir -p node_modules";

    // A program on the PATH (or in `dir`): `body` in bash, its call logged first.
    void Fake(const std::string& name, const std::string& body, const fs::path& dir = {}) const {
        const fs::path path = (dir.empty() ? Bin() : dir) / name;
        std::ofstream(path) << "#!" << (Bin() / "bash").string() << "\necho \"" << name << " $*\" >> "
                            << (dir_.Path() / "log").string() << "\n"
                            << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
    }

    // The logged calls of `program`, a line each.
    std::string Calls(const std::string& program) const {
        std::istringstream log(ReadFile(dir_.Path() / "log"));
        std::string calls;
        for (std::string line; std::getline(log, line);) {
            if (line.starts_with(program + " ")) calls += line + "\n";
        }
        return calls;
    }

    // Debian's tools, with `installed` installed; apt-get installs nothing
    // but node and npm, as commands.
    void Debian(const Packages& installed) const {
        Fake("dpkg-query", "case \" " + Quoted(installed) +
                               " \" in *\" ${@: -1} \"*) echo 'install ok installed' ;; *) exit 1 ;; esac");
        const fs::path stock = dir_.Path() / "stock";
        fs::create_directories(stock);
        Fake("node", "", stock);
        Fake("npm", kNpm, stock);
        Fake("apt-get", "for p; do case $p in nodejs) cp " + (stock / "node").string() + " " + Bin().string() +
                            " ;; npm) cp " + (stock / "npm").string() + " " + Bin().string() + " ;; esac; done");
    }

    // Every command and pkg-config module a group looks for, and a g++ and a
    // clang that pass the script's checks.
    void EveryTool() const {
        for (const auto& [package, command] : kCommands) Fake(command, "");
        Fake("g++", "cat > /dev/null");
        Fake("clang", "echo " + (dir_.Path() / "runtime").string());
        Fake("pkg-config", "exit 0");
        Fake("npm", kNpm);
    }

    Result Setup(const std::string& group) const {
        Launch launch;
        launch.argv = {(Bin() / "bash").string(), (Tree() / "tools/setup.sh").string(), group};
        launch.environment = {"PATH=" + Bin().string()};
        return test_support::Run(launch);
    }

private:
    ScratchDir dir_;
};

class SetupGroup : public ::testing::TestWithParam<Group> {};

TEST_P(SetupGroup, InstallsTheGroupsMissingPackagesWithAptGet) {
    const Group& g = GetParam();
    const SetupTree tree(std::string(g.name) + "_apt");
    tree.Debian({});
    const Result r = tree.Setup(g.name);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string install = "apt-get install -y -qq --no-install-recommends " + Quoted(g.packages) + "\n";
    EXPECT_NE(r.err.find("Installing Debian packages: " + Quoted(g.packages) + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(tree.Calls("apt-get"), "apt-get update -qq\n" + install);
    EXPECT_EQ(tree.Calls("npm"), g.npm ? std::string("npm ci --no-audit --no-fund") + g.npm + "\n" : "");
}

TEST_P(SetupGroup, CallsNoPackageManagerWhenEverythingIsThere) {
    const Group& g = GetParam();
    const SetupTree tree(std::string(g.name) + "_all");
    tree.Debian(g.packages);
    tree.EveryTool();
    for (int run = 0; run < 2; ++run) {
        const Result r = tree.Setup(g.name);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(tree.Calls("apt-get"), "");
    EXPECT_EQ(tree.Calls("sudo"), "");
    // npm ci once: the second run finds the packages installed.
    EXPECT_EQ(tree.Calls("npm"), g.npm ? std::string("npm ci --no-audit --no-fund") + g.npm + "\n" : "");
}

TEST_P(SetupGroup, WithoutDpkgNamesWhatIsMissing) {
    const Group& g = GetParam();
    const SetupTree tree(std::string(g.name) + "_bare");
    const Result r = tree.Setup(g.name);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    for (const std::string& p : g.packages) {
        const bool there = p == "console-data" && fs::exists(kFont);
        EXPECT_EQ(r.err.find("(Debian package " + p + ")\n") == std::string::npos, there) << p << "\n" << r.err;
    }
    for (const auto& [package, command] : kCommands) {
        if (r.err.find("(Debian package " + package + ")") != std::string::npos) {
            EXPECT_NE(r.err.find("the command " + command + " (Debian package " + package + ")"), std::string::npos)
                << r.err;
        }
    }
    for (const auto& [package, module] : kModules) {
        if (r.err.find("(Debian package " + package + ")") != std::string::npos) {
            EXPECT_NE(r.err.find("the pkg-config module " + module + " (Debian package " + package + ")"),
                      std::string::npos)
                << r.err;
        }
    }
    // Nothing else is named: each line of the list is one of the group's packages.
    std::size_t lines = 0;
    for (std::size_t at = r.err.find("(Debian package "); at != std::string::npos;
         at = r.err.find("(Debian package ", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, g.packages.size() - (fs::exists(kFont) ? 1 : 0)) << r.err;
    EXPECT_EQ(tree.Log(), "");
}

TEST_P(SetupGroup, WithoutDpkgPassesWhenEverythingIsThere) {
    const Group& g = GetParam();
    if (!fs::exists(kFont)) GTEST_SKIP() << kFont << " (console-data) is not installed";
    const SetupTree tree(std::string(g.name) + "_tools");
    tree.EveryTool();
    const Result r = tree.Setup(g.name);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find("missing"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Groups, SetupGroup, ::testing::ValuesIn(kGroups),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Setup, TheTestsNpmPackagesFollowThoseOfTheWebPage) {
    const SetupTree tree("npm_kinds");
    tree.Debian(kGroups.back().packages);
    tree.EveryTool();
    for (const char* group : {"web", "test", "test", "web"}) EXPECT_EQ(tree.Setup(group).status, 0) << group;
    EXPECT_EQ(tree.Calls("npm"), "npm ci --no-audit --no-fund --omit=dev\nnpm ci --no-audit --no-fund\n");
}

TEST(Setup, RefusesAnUnknownGroup) {
    const SetupTree tree("unknown");
    const Result r = tree.Setup("host");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tools/setup.sh: unknown group 'host': run, dosbox, web or test\n");
}

// ---- tools/dosbox.sh's options, refused before anything is set up or built --

TEST(DosboxScript, RefusesAnUnknownDashedOptionWithAUsageLine) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--bogus"}, {"--stay", "-x", "/#"}, {"--cycles", "3000", "--bogus"}}) {
        Launch launch;
        launch.argv = {(kSource / "tools/dosbox.sh").string()};
        launch.argv.insert(launch.argv.end(), args.begin(), args.end());
        launch.unset = {"DISPLAY"};
        const Result r = test_support::Run(launch);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("unknown option"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("\nusage: tools/dosbox.sh [--cycles N|max] [--stay] [--] [WORD...]\n"),
                  std::string::npos)
            << r.err;
    }
}

}  // namespace
