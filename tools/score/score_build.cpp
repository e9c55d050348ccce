// Build: score text -> module bytes. The score is read line by line; a line
// either opens a section ("instrument N", "pattern N", "order ...",
// "trailing ...") or belongs to the open one. Checks that span sections
// (patterns numbered without gaps, instruments and patterns that cells and
// the order list name) run at the end.
#include <algorithm>
#include <array>

#include "formats/hsc_layout.h"
#include "tools/score/instrument_text.h"
#include "tools/score/pattern_text.h"
#include "tools/score/score.h"
#include "tools/score/score_words.h"

namespace score {
namespace {

namespace hsc = formats::hsc;

constexpr std::string_view kInstrument = "instrument";
constexpr std::string_view kPattern = "pattern";
constexpr std::string_view kOrder = "order";
constexpr std::string_view kTrailing = "trailing";
constexpr std::string_view kEnd = "end";
constexpr std::string_view kJump = "jump";
constexpr char kComment = ';';
constexpr char kRawPrefix = '$';

// A fault found at a given line and column (1: the line as a whole).
struct ScoreError {
    int line;
    int column;
    std::string message;
};

// The column, counted in characters from 1, at which `at` starts in `line`;
// the line's first character that is not blank when `at` is empty or lies
// outside it.
int ColumnOf(std::string_view line, std::string_view at) {
    std::size_t offset = 0;
    // Works on addresses, so `at` has to be a view into the same text as `line`, not a copy of it.
    if (!at.empty() && at.data() >= line.data() && at.data() <= line.data() + line.size()) {
        offset = static_cast<std::size_t>(at.data() - line.data());
    } else {
        while (offset < line.size() && (line[offset] == ' ' || line[offset] == '\t')) ++offset;
    }
    int column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        // An "é" stored as C3 A9 counts once: C3 is counted and A9, whose top bits are 10, is
        // skipped.
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;  // UTF-8 continuations do not count
    }
    return column;
}

// Keeps the line because the pattern a number names may be defined further down, so the check
// waits for CheckOrder.
struct OrderEntry {
    std::uint8_t byte;
    int line;
    bool isPattern;  // written as a pattern number, so the pattern must exist
};

// Holds the state of one build and is used for a single Run. Lines fill the tables below; the open
// section collects its parts in block_ or rows_ until CloseSection checks it. Lines of definition
// and use are stored beside the data so that the final checks can say where a fault lies.
class Builder {
public:
    std::vector<std::uint8_t> Run(std::string_view text);

private:
    void ReadLine(std::string_view content);
    void OpenInstrument(std::span<const std::string_view> words);
    void OpenPattern(std::span<const std::string_view> words);
    void ReadOrder(std::span<const std::string_view> words);
    void ReadTrailing(std::span<const std::string_view> words);
    void ReadPatternRow(std::string_view content);
    void CloseSection();
    std::size_t CheckPatterns() const;
    void CheckOrder(std::size_t patterns) const;
    void CheckInstruments() const;
    std::vector<std::uint8_t> Assemble(std::size_t patterns) const;

    // Order and trailing lines are complete in themselves, so they leave no section open.
    enum class Section { None, Instrument, Pattern };
    Section section_ = Section::None;
    int line_ = 0;
    // The opening line of the section, used for faults that show up only when it closes.
    int sectionLine_ = 0;
    int sectionNumber_ = 0;
    InstrumentBlock block_;
    // Rows read so far in the open pattern, which is also the number the next row must carry.
    int rows_ = 0;

    std::array<InstrumentRecord, hsc::kInstruments> instruments_{};
    // 0 can stand for "not defined" because lines count from 1.
    std::array<int, hsc::kInstruments> instrumentLines_{};  // where defined; 0 not
    std::array<std::vector<std::uint8_t>, hsc::kMaxPatterns> patterns_{};
    std::array<int, hsc::kMaxPatterns> patternLines_{};  // where defined; 0 not
    std::vector<OrderEntry> order_;
    int firstOrderLine_ = 0;
    std::vector<std::uint8_t> trailing_;
    std::vector<std::pair<int, int>> instrumentUses_;  // instrument, line
};

std::vector<std::uint8_t> Builder::Run(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        // The last line may have no line end; the minimum then stops at the end of the text.
        const auto end = std::min(text.find('\n', start), text.size());
        ++line_;
        const std::string_view raw = text.substr(start, end - start);
        // The comment is cut before trimming, so blanks in front of ';' go too and a line with
        // just a comment becomes empty. Such a line does not close the open section.
        const std::string_view content = Trim(raw.substr(0, raw.find(kComment)));
        try {
            if (!content.empty()) ReadLine(content);
        } catch (const TextError& e) {
            // TextError knows the word but not the line. The column is measured in the uncut line,
            // so indentation counts. A ScoreError from CloseSection passes this handler with its
            // own line.
            throw ScoreError{line_, ColumnOf(raw, e.at), e.what()};
        }
        start = end + 1;
    }
    // No keyword follows the last section to close it, so it is closed here, before the checks
    // that rely on complete sections.
    CloseSection();
    const std::size_t patterns = CheckPatterns();
    CheckOrder(patterns);
    CheckInstruments();
    return Assemble(patterns);
}

// Rows are tested first, as they begin with a number and have no keyword. Instrument block lines
// go to the open block; any other keyword ends the open section.
void Builder::ReadLine(std::string_view content) {
    if (section_ == Section::Pattern && IsRowLine(content)) return ReadPatternRow(content);
    if (IsRowLine(content)) throw TextError("row outside a pattern");
    const auto words = SplitWords(content);
    const std::string_view keyword = words.front();
    if (InstrumentBlock::IsBlockLine(keyword)) {
        if (section_ != Section::Instrument)
            throw TextError("'" + std::string(keyword) + "' line outside an instrument", keyword);
        return block_.AddLine(words);
    }
    // Comes before the keyword is looked up, so an unfinished section is reported ahead of a fault
    // in the line that follows it.
    CloseSection();
    const auto rest = std::span(words).subspan(1);
    if (keyword == kInstrument) return OpenInstrument(rest);
    if (keyword == kPattern) return OpenPattern(rest);
    if (keyword == kOrder) return ReadOrder(rest);
    if (keyword == kTrailing) return ReadTrailing(rest);
    throw TextError("unknown keyword '" + std::string(keyword) + "'", keyword);
}

// Words after the number are the optional name and are not kept.
void Builder::OpenInstrument(std::span<const std::string_view> words) {
    if (words.empty()) throw TextError("instrument needs a number");
    const int number =
        ReadNumber(words[0], 0, hsc::kInstruments - 1, "instrument");
    if (const int first = instrumentLines_[number])
        throw TextError("instrument " + std::to_string(number) + " is defined twice (first on line " +
                        std::to_string(first) + ")", words[0]);
    instrumentLines_[number] = line_;
    section_ = Section::Instrument;
    sectionLine_ = line_;
    sectionNumber_ = number;
    // A fresh block, so lines of the instrument before it cannot count as duplicates or fill gaps.
    block_ = InstrumentBlock{};
}

void Builder::OpenPattern(std::span<const std::string_view> words) {
    if (words.size() != 1) throw TextError("pattern line needs just the pattern number");
    const int number =
        ReadNumber(words[0], 0, hsc::kMaxPatterns - 1, "pattern");
    if (const int first = patternLines_[number])
        throw TextError("pattern " + std::to_string(number) + " is defined twice (first on line " +
                        std::to_string(first) + ")", words[0]);
    patternLines_[number] = line_;
    // Gives the pattern its full size at once; ReadPatternRow then writes rows in place.
    patterns_[number].assign(hsc::kPatternBytes, 0);
    section_ = Section::Pattern;
    sectionLine_ = line_;
    sectionNumber_ = number;
    rows_ = 0;
}

void Builder::ReadPatternRow(std::string_view content) {
    // Must precede the subspan below, which would otherwise start at the end of the pattern and
    // leave no room for a row.
    if (rows_ == hsc::kRows)
        throw TextError("pattern " + std::to_string(sectionNumber_) + " already has " +
                        std::to_string(hsc::kRows) + " rows");
    auto row = std::span(patterns_[sectionNumber_]).subspan(rows_ * hsc::kRowBytes);
    std::vector<int> uses;
    ReadRow(content, rows_, row.first<hsc::kRowBytes>(), uses);
    // Noted with the line and checked at the end, since an instrument may be defined after the
    // pattern that uses it.
    for (int instrument : uses) instrumentUses_.emplace_back(instrument, line_);
    ++rows_;
}

// Adds to the list, so several order lines continue one another.
void Builder::ReadOrder(std::span<const std::string_view> words) {
    if (!firstOrderLine_) firstOrderLine_ = line_;
    for (std::size_t i = 0; i < words.size(); ++i) {
        OrderEntry entry{0, line_, false};
        if (words[i] == kEnd) {
            entry.byte = hsc::kEndMark;
        } else if (words[i] == kJump) {
            // Steps on to the position that belongs to "jump". If there is none, the error points
            // back at "jump" itself.
            if (++i == words.size()) throw TextError("jump needs a song position", words[i - 1]);
            const int target = ReadNumber(words[i], 0, hsc::JumpTarget(hsc::kLastJump), "jump position");
            // The position is added to the first jump byte, so "jump 1" becomes 81h.
            entry.byte = static_cast<std::uint8_t>(hsc::kFirstJump + target);
        } else if (words[i].front() == kRawPrefix) {
            // isPattern stays false, so a raw byte may name a pattern that the score does not
            // define. Dump relies on this.
            entry.byte = ReadHexByte(words[i].substr(1));
        } else {
            entry.byte = static_cast<std::uint8_t>(
                ReadNumber(words[i], 0, hsc::kFirstJump - 1, "order pattern number"));
            entry.isPattern = true;
        }
        // Checked before adding, which keeps the list within its fixed space in the module;
        // Assemble depends on that.
        if (order_.size() == hsc::kOrderBytes)
            throw TextError("order list has more than " + std::to_string(hsc::kOrderBytes) +
                            " positions", words[i]);
        order_.push_back(entry);
    }
}

void Builder::ReadTrailing(std::span<const std::string_view> words) {
    for (auto word : words) trailing_.push_back(ReadHexByte(word));
}

// Does nothing when no section is open. Faults are reported at the opening line, because what is
// missing has no line of its own.
void Builder::CloseSection() {
    if (section_ == Section::Instrument) {
        try {
            instruments_[sectionNumber_] = block_.Finish();
        } catch (const TextError& e) {
            throw ScoreError{sectionLine_, 1, e.what()};
        }
    }
    if (section_ == Section::Pattern && rows_ != hsc::kRows)
        throw ScoreError{sectionLine_, 1, "pattern " + std::to_string(sectionNumber_) + " has " +
                                           std::to_string(rows_) + " rows, needs " +
                                           std::to_string(hsc::kRows)};
    section_ = Section::None;
}

std::size_t Builder::CheckPatterns() const {
    std::size_t count = 0;
    // Ends as the highest defined number plus one, or 0 without patterns. With patterns 0, 1 and 3
    // the count is 4, and the gap at 2 is reported on the line of pattern 3.
    for (std::size_t p = 0; p < hsc::kMaxPatterns; ++p)
        if (patternLines_[p]) count = p + 1;
    for (std::size_t p = 0; p < count; ++p) {
        if (patternLines_[p]) continue;
        std::size_t next = p + 1;
        while (!patternLines_[next]) ++next;
        throw ScoreError{patternLines_[next], 1,
                         "pattern " + std::to_string(p) + " is missing; patterns are numbered " +
                             "from 0 without gaps"};
    }
    return count;
}

void Builder::CheckOrder(std::size_t patterns) const {
    if (!firstOrderLine_) throw ScoreError{std::max(line_, 1), 1, "the score has no order list"};
    // A full list leaves no zero fill behind it and so needs no mark. In a shorter one, a single
    // byte that is not a pattern number is enough, wherever it stands.
    bool marked = order_.size() == hsc::kOrderBytes;
    for (const auto& entry : order_) {
        if (entry.isPattern && entry.byte >= patterns)
            throw ScoreError{entry.line, 1, "order list names pattern " + std::to_string(entry.byte) +
                                             ", which the score does not define"};
        if (!hsc::IsPattern(entry.byte)) marked = true;
    }
    if (!marked)
        throw ScoreError{firstOrderLine_, 1,
                         "order list has no end mark ('end') or jump before the zero fill"};
}

void Builder::CheckInstruments() const {
    for (const auto& [instrument, line] : instrumentUses_)
        if (!instrumentLines_[instrument])
            throw ScoreError{line, 1, "undefined instrument " + std::to_string(instrument)};
}

// Appends the parts in file order, so each lands at its offset only because those before it have
// their full size.
std::vector<std::uint8_t> Builder::Assemble(std::size_t patterns) const {
    std::vector<std::uint8_t> module;
    module.reserve(hsc::ModuleBytes(static_cast<int>(patterns)) + trailing_.size());
    for (const auto& record : instruments_) module.insert(module.end(), record.begin(), record.end());
    for (const auto& entry : order_) module.push_back(entry.byte);
    // Fills the unlisted order positions with zeros: a list of 3 entries in 51 positions gets 48.
    // It cannot shorten the list, as ReadOrder caps its length.
    module.resize(hsc::kPatternOffset, 0);
    for (std::size_t p = 0; p < patterns; ++p)
        module.insert(module.end(), patterns_[p].begin(), patterns_[p].end());
    module.insert(module.end(), trailing_.begin(), trailing_.end());
    return module;
}

}  // namespace

BuildResult Build(std::string_view scoreText) {
    try {
        // On success line and column keep their 0; on error the module stays empty.
        return {Builder{}.Run(scoreText), {}};
    } catch (const ScoreError& e) {
        return {{}, e.message, e.line, e.column};
    }
}

}  // namespace score
