/*
 * Turns a program's help text into roff source for a manual page. HelpToMan splits the text into
 * lines and moves one index through them from top to bottom: the usage first, then the rest as
 * headings, items and paragraphs. The opening paragraph is read twice, once ahead for the NAME
 * line and again as the start of DESCRIPTION. Output gathers in a Writer, where Text and Bold
 * escape what they are given while Macro and Roff do not.
 */
#include "tools/man_page/help_to_man.h"

#include <cctype>
#include <sstream>
#include <vector>

namespace man_page {
namespace {

constexpr std::string_view kUsage = "usage: ";
constexpr std::size_t kItemIndent = 2;
constexpr std::size_t kGap = 2;  // spaces between an item's tag and its text

// A line of nothing but spaces has its whole length as indent, so callers that look for deeper
// text also test for a blank line. Tabs count as text.
std::size_t Indent(std::string_view line) {
    const std::size_t at = line.find_first_not_of(' ');
    return at == std::string_view::npos ? line.size() : at;
}

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Text as roff reads it: backslashes and hyphens escaped, and no line that
// begins with a control character.
std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    // roff looks for a control character only at the start of a line. \& prints nothing: ".hsc"
    // becomes "\&.hsc".
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    // Escaping comes first, so the backslash of \(dq is not itself escaped. A bare quote would end
    // the macro argument early: a "b" comes out as "a \(dqb\(dq".
    for (const char c : Escaped(text)) out += c == '"' ? std::string("\\(dq") : std::string(1, c);
    return out + "\"";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // An empty text gives no lines at all, so front() on the result needs a check first.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool IsHeading(const std::string& line) { return Indent(line) == 0 && line.size() > 1 && line.back() == ':'; }

// An item's tag ends at the first gap of two spaces (or at the line's end).
std::size_t TagEnd(std::string_view line) {
    // The search starts after the indent, whose own two spaces would otherwise count as the gap.
    // For "  -h  show help" it finds 4, and the tag is "-h" once trimmed.
    const std::size_t gap = line.find(std::string(kGap, ' '), kItemIndent);
    return gap == std::string_view::npos ? line.size() : gap;
}

class Writer {
public:
    void Macro(std::string_view macro, std::string_view argument = {}) {
        out_ += ".";
        out_ += macro;
        if (!argument.empty()) {
            out_ += " ";
            out_ += argument;
        }
        out_ += "\n";
    }
    void Text(std::string_view text) {
        // An empty line in the source would make roff print a blank one.
        if (!text.empty()) Roff(Escaped(text));
    }
    void Bold(std::string_view text) { Roff("\\fB" + Escaped(text) + "\\fR"); }
    // A line of roff as it stands.
    void Roff(const std::string& line) {
        out_ += line;
        out_ += "\n";
    }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

}  // namespace

std::string HelpToMan(const Page& page) {
    const std::vector<std::string> lines = Lines(page.help);
    std::size_t i = 0;
    std::vector<std::string> synopsis;
    while (i < lines.size() && Trim(lines[i]).empty()) ++i;
    if (i < lines.size() && lines[i].starts_with(kUsage)) {
        synopsis.push_back(lines[i++].substr(kUsage.size()));
        // A usage of several lines: the others indented below the first.
        while (i < lines.size() && Indent(lines[i]) > 0 && !Trim(lines[i]).empty()) {
            synopsis.emplace_back(Trim(lines[i++]));
        }
    }
    while (i < lines.size() && Trim(lines[i]).empty()) ++i;
    // The first paragraph's first sentence names what the program does.
    std::string first;
    // j looks ahead while i stays, so the main loop below prints these lines again in DESCRIPTION.
    for (std::size_t j = i; j < lines.size() && !Trim(lines[j]).empty() && !IsHeading(lines[j]); ++j) {
        first += (first.empty() ? "" : " ") + std::string(Trim(lines[j]));
    }
    // Cut at the first period followed by a space, then drop a final period and lower the first
    // letter: "Plays a module. Needs a file." gives "plays a module", and so does "Plays a
    // module." alone.
    std::string summary = first.substr(0, first.find(". ") == std::string::npos ? first.size() : first.find(". "));
    if (!summary.empty() && summary.back() == '.') summary.pop_back();
    if (!summary.empty()) summary[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(summary[0])));

    const std::string versionLine = Lines(page.version).empty() ? page.name : Lines(page.version).front();
    std::string upper;
    for (const char c : page.name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Writer out;
    // The empty third argument is the date, so the page depends on nothing but its input.
    out.Macro("TH", Quoted(upper) + " " + std::to_string(page.section) + " \"\" " + Quoted(versionLine) +
                        " \"User Commands\"");
    out.Macro("SH", "NAME");
    out.Text(page.name + " - " + summary);
    if (!synopsis.empty()) {
        out.Macro("SH", "SYNOPSIS");
        for (std::size_t s = 0; s < synopsis.size(); ++s) {
            // Without a break roff would fill the usage lines into one paragraph.
            if (s > 0) out.Macro("br");
            out.Text(synopsis[s]);
        }
    }
    out.Macro("SH", "DESCRIPTION");
    // What the text lines go on: the first paragraph, an item's text or a
    // paragraph of their own.
    enum class Block { Description, None, Item, Paragraph } block = Block::Description;
    // Every branch moves i forward by at least one line, which is what ends the loop.
    while (i < lines.size()) {
        const std::string& line = lines[i];
        const std::size_t indent = Indent(line);
        if (Trim(line).empty()) {
            if (block != Block::Description) block = Block::None;
            ++i;
            continue;
        }
        if (IsHeading(line)) {
            out.Macro("SS", Quoted(line.substr(0, line.size() - 1)));
            block = Block::None;
            ++i;
            continue;
        }
        // Indented: an item when its text stands beside the tag or below it,
        // indented deeper; else a paragraph.
        const std::size_t tagEnd = TagEnd(line);
        // Only an indent of exactly two makes an item. Trailing spaces after a tag also count as a
        // gap; the text beside is then empty and Text leaves it out.
        const bool beside = indent == kItemIndent && tagEnd < line.size();
        const bool below = indent == kItemIndent && !beside && i + 1 < lines.size() &&
                           Indent(lines[i + 1]) > indent && !Trim(lines[i + 1]).empty();
        if (beside || below) {
            out.Macro("TP");
            out.Bold(Trim(std::string_view(line).substr(0, tagEnd)));
            if (beside) out.Text(Trim(std::string_view(line).substr(tagEnd)));
            ++i;
            while (i < lines.size() && Indent(lines[i]) > kItemIndent && !Trim(lines[i]).empty()) {
                out.Text(Trim(lines[i++]));
            }
            block = Block::Item;
            continue;
        }
        // After an item this also ends the indented body, which the text would otherwise join.
        // Further lines of the same paragraph get no macro, and roff fills them together.
        if (block == Block::None || block == Block::Item) out.Macro("PP");
        if (block != Block::Description) block = Block::Paragraph;
        out.Text(Trim(line));
        ++i;
    }
    return out.Take();
}

}  // namespace man_page
