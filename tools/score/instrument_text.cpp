/*
 * Turns the lines of an instrument block into a 12-byte record and a record back into such lines.
 * InstrumentBlock gathers split lines one at a time: AddLine hands the words after the keyword to
 * an operator, channel or raw reader, and Finish joins the parts and encodes them.
 * FormatInstrument goes the other way, decoding first and falling back to raw bytes. Both
 * directions share the field tables below, so a name or range changes in one place. Errors carry
 * the offending word where there is one, which lets the caller work out a column.
 */
#include "tools/score/instrument_text.h"

#include <array>
#include <cstdint>

#include "tools/score/score_words.h"

namespace score {
namespace {

constexpr std::string_view kCarrier = "carrier";
constexpr std::string_view kModulator = "modulator";
constexpr std::string_view kChannel = "channel";
constexpr std::string_view kRaw = "raw";

// One numeric operator field. The member pointer lets the same row serve both ways: ReadOperator
// stores through it and FormatOperator reads through it. The lowest value is 0 and `high` is
// itself allowed.
struct NumberField {
    std::string_view name;
    int high;
    bool required;
    std::uint8_t OperatorSettings::*member;
};
// Row order is also the order in which FormatOperator writes the fields, while ReadOperator takes
// them in any order.
constexpr std::array<NumberField, 7> kOperatorNumbers = {{
    {"mult", 15, true, &OperatorSettings::multiple},
    {"atten", 63, true, &OperatorSettings::attenuation},
    {"attack", 15, true, &OperatorSettings::attack},
    {"decay", 15, true, &OperatorSettings::decay},
    {"sustain", 15, true, &OperatorSettings::sustain},
    {"release", 15, true, &OperatorSettings::release},
    {"wave", 3, false, &OperatorSettings::waveform},
}};

struct FlagField {
    std::string_view name;
    bool OperatorSettings::*member;
};
constexpr std::array<FlagField, 4> kOperatorFlags = {{
    {"am", &OperatorSettings::am},
    {"vib", &OperatorSettings::vibrato},
    {"sustained", &OperatorSettings::sustained},
    {"ksr", &OperatorSettings::ksr},
}};

struct KeyScaleWord {
    std::string_view word;
    KeyScale value;
};
// Matched as text, not as numbers, so "3.0" is refused although "3" is accepted.
constexpr std::array<KeyScaleWord, 4> kKeyScales = {{
    {"0", KeyScale::None},
    {"1.5", KeyScale::Db1_5},
    {"3", KeyScale::Db3},
    {"6", KeyScale::Db6},
}};
constexpr std::string_view kKeyScaleName = "ksl";

constexpr std::string_view kFeedback = "feedback";
constexpr std::string_view kConnection = "connection";
constexpr std::string_view kFineTune = "finetune";
constexpr std::string_view kFm = "fm";
constexpr std::string_view kAdditive = "additive";

// "name=value" split; a word without '=' is a flag.
struct Setting {
    std::string_view name;
    std::optional<std::string_view> value;
};
// Splits at the first '='. "mult=" yields an empty value that is still present, unlike the flag
// form "mult", and "mult=1=2" yields the value "1=2".
Setting SplitSetting(std::string_view word) {
    const auto eq = word.find('=');
    if (eq == std::string_view::npos) return {word, std::nullopt};
    return {word.substr(0, eq), word.substr(eq + 1)};
}

// Remembers which names a line has set, to catch repeats and omissions.
class SeenNames {
public:
    // Keeps views, not copies, so the line name and the words must outlive this object.
    explicit SeenNames(std::string_view line) : line_(line) {}
    void Add(std::string_view name) {
        for (auto seen : names_)
            if (seen == name) throw TextError(std::string(line_) + " sets '" + std::string(name) + "' twice", name);
        names_.push_back(name);
    }
    // Gives no word with the error, since a missing field has no place in the line to point at.
    void Require(std::string_view name) const {
        for (auto seen : names_)
            if (seen == name) return;
        throw TextError(std::string(line_) + " line lacks '" + std::string(name) + "='");
    }

private:
    std::string_view line_;
    std::vector<std::string_view> names_;
};

const NumberField* FindNumber(std::string_view name) {
    for (const auto& field : kOperatorNumbers)
        if (field.name == name) return &field;
    return nullptr;
}

const FlagField* FindFlag(std::string_view name) {
    for (const auto& flag : kOperatorFlags)
        if (flag.name == name) return &flag;
    return nullptr;
}

// An absent value equals none of the words, so a bare "ksl" ends in the same error as a wrong
// value.
KeyScale ReadKeyScale(std::optional<std::string_view> value) {
    for (const auto& k : kKeyScales)
        if (value == k.word) return k.value;
    throw TextError("ksl must be 0, 1.5, 3 or 6", value.value_or(std::string_view{}));
}

// Looks up each name as ksl, then number, then flag. A field that is not given keeps the value
// OperatorSettings starts with.
OperatorSettings ReadOperator(std::string_view line, std::span<const std::string_view> words) {
    OperatorSettings op;
    SeenNames seen(line);
    for (auto word : words) {
        const Setting s = SplitSetting(word);
        // Runs before the lookup, so a repeat is refused before it can overwrite the first value.
        seen.Add(s.name);
        if (s.name == kKeyScaleName) {
            op.keyScale = ReadKeyScale(s.value);
        } else if (const NumberField* field = FindNumber(s.name)) {
            if (!s.value) throw TextError("'" + std::string(s.name) + "' needs a value", s.name);
            // The highest limit in the table is 63, so the checked number fits the byte.
            op.*field->member = static_cast<std::uint8_t>(ReadNumber(*s.value, 0, field->high, s.name));
        } else if (const FlagField* flag = FindFlag(s.name)) {
            if (s.value) throw TextError("flag '" + std::string(s.name) + "' takes no value", s.name);
            op.*flag->member = true;
        } else {
            throw TextError("unknown " + std::string(line) + " field '" + std::string(s.name) + "'", s.name);
        }
    }
    // Has to wait until the whole line is read because fields come in any order. Leaving out
    // "wave" passes, as its row is not marked required.
    for (const auto& field : kOperatorNumbers)
        if (field.required) seen.Require(field.name);
    return op;
}

// Fills just feedback, fine tune and connection; the operators inside the result are set later by
// InstrumentBlock::Finish.
InstrumentSettings ReadChannel(std::span<const std::string_view> words) {
    InstrumentSettings settings;
    SeenNames seen(kChannel);
    for (auto word : words) {
        const Setting s = SplitSetting(word);
        seen.Add(s.name);
        // The channel line has no flags, so this test can come before the name is known. An
        // unknown word without '=' is therefore reported as needing a value.
        if (!s.value) throw TextError("'" + std::string(s.name) + "' needs a value", s.name);
        if (s.name == kFeedback) {
            settings.feedback = static_cast<std::uint8_t>(ReadNumber(*s.value, 0, 7, s.name));
        } else if (s.name == kFineTune) {
            settings.fineTune = static_cast<std::uint8_t>(ReadNumber(*s.value, 0, 15, s.name));
        } else if (s.name == kConnection) {
            if (*s.value == kFm) settings.connection = Connection::Fm;
            else if (*s.value == kAdditive) settings.connection = Connection::Additive;
            else throw TextError("connection must be fm or additive", *s.value);
        } else {
            throw TextError("unknown channel field '" + std::string(s.name) + "'", s.name);
        }
    }
    seen.Require(kFeedback);
    seen.Require(kConnection);
    return settings;
}

InstrumentRecord ReadRaw(std::span<const std::string_view> words) {
    InstrumentRecord record{};
    // The exact count must be settled first, because the loop below indexes words by record
    // position.
    if (words.size() != record.size())
        throw TextError("raw record needs 12 hex bytes, found " + std::to_string(words.size()));
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = ReadHexByte(words[i]);
    return record;
}

std::string FormatOperator(std::string_view name, const OperatorSettings& op) {
    // Pads the name to ten columns: "carrier" gets 3 spaces and "modulator" gets 1. A name longer
    // than 10 characters would wrap the unsigned subtraction.
    std::string text = "  " + std::string(name) + std::string(10 - name.size(), ' ');
    std::vector<std::string> fields;
    for (const auto& field : kOperatorNumbers) {
        // Writes each number, even an optional one at 0. The ksl word follows atten, as in "mult=1
        // atten=22 ksl=1.5 attack=15".
        fields.push_back(std::string(field.name) + "=" + std::to_string(op.*field.member));
        if (field.member == &OperatorSettings::attenuation)
            for (const auto& k : kKeyScales)
                if (k.value == op.keyScale)
                    fields.push_back(std::string(kKeyScaleName) + "=" + std::string(k.word));
    }
    for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? " " : "") + fields[i];
    for (const auto& flag : kOperatorFlags)
        if (op.*flag.member) AppendWord(text, flag.name);
    return text + "\n";
}

}  // namespace

bool InstrumentBlock::IsBlockLine(std::string_view keyword) {
    return keyword == kCarrier || keyword == kModulator || keyword == kChannel || keyword == kRaw;
}

// Expects at least one word, with a keyword that IsBlockLine accepts: anything other than the
// three named keywords is read as raw.
void InstrumentBlock::AddLine(std::span<const std::string_view> words) {
    const std::string_view keyword = words.front();
    const auto rest = words.subspan(1);
    // The comma in the branches below runs this check before the slot is assigned, so a second
    // line throws instead of replacing the first.
    auto once = [&](const auto& slot) {
        if (slot) throw TextError("second " + std::string(keyword) + " line in one instrument");
    };
    // Once a raw line is in, any further line is refused, a second raw line included; a raw line
    // is likewise refused after any named one.
    if (raw_ || (keyword == kRaw && (carrier_ || modulator_ || channel_)))
        throw TextError("an instrument is either raw or named, not both");
    if (keyword == kCarrier) once(carrier_), carrier_ = ReadOperator(kCarrier, rest);
    else if (keyword == kModulator) once(modulator_), modulator_ = ReadOperator(kModulator, rest);
    else if (keyword == kChannel) once(channel_), channel_ = ReadChannel(rest);
    else raw_ = ReadRaw(rest);
}

// A raw record is returned byte for byte without passing through the encoder. The named form needs
// all three lines, in whatever order they came.
InstrumentRecord InstrumentBlock::Finish() const {
    if (raw_) return *raw_;
    if (!carrier_) throw TextError("instrument has no carrier line");
    if (!modulator_) throw TextError("instrument has no modulator line");
    if (!channel_) throw TextError("instrument has no channel line");
    // The channel part is a whole InstrumentSettings, so it is copied first; copying it after the
    // operators would overwrite them.
    InstrumentSettings settings = *channel_;
    settings.carrier = *carrier_;
    settings.modulator = *modulator_;
    return EncodeInstrument(settings);
}

std::string FormatInstrument(int number, const InstrumentRecord& record) {
    std::string text = "instrument " + std::to_string(number) + "\n";
    const auto settings = DecodeInstrument(record);
    // No decoded settings means the named form cannot express the record, so its bytes are written
    // as they are.
    if (!settings) {
        text += "  " + std::string(kRaw);
        for (auto b : record) AppendWord(text, HexByte(b));
        return text + "\n";
    }
    text += FormatOperator(kCarrier, settings->carrier);
    text += FormatOperator(kModulator, settings->modulator);
    // The three spaces bring "channel" to the same ten columns that FormatOperator pads to.
    text += "  " + std::string(kChannel) + "   " + std::string(kFeedback) + "=" +
            std::to_string(settings->feedback) + " " + std::string(kConnection) + "=" +
            std::string(settings->connection == Connection::Fm ? kFm : kAdditive) + " " +
            std::string(kFineTune) + "=" + std::to_string(settings->fineTune) + "\n";
    return text;
}

}  // namespace score
