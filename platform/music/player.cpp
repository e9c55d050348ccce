/*
 * Plays an HSC module on the OPL2, row by row. StepPlayer counts ticks and hands a due row to
 * PlayRow, which resolves the song position and passes nine cells to PlayCell; there an instrument
 * change, or an effect and then a note, becomes register writes. The Player remembers frequency,
 * key, level and drum values, since the chip's registers cannot be read back. Levels are
 * remembered unfaded, and the fade is worked in on the way to the chip. StartPlayer comes before
 * any step, because it sets the module address and loads the instruments.
 */
#include "platform/music/player.h"

#include "formats/opl2_registers.h"
#include "platform/music/fade.h"
#include "platform/music/opl2.h"

namespace platform::hsc {
namespace {

using namespace formats::hsc;
using Regs = formats::Opl2Registers;
using opl2::Write;

// F-numbers of C, C#, ... B.
constexpr std::array<std::uint16_t, kNotesPerOctave> kNoteFrequency = {
    363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647, 686};

// The fade-in counter an 03 effect sets.
constexpr std::uint8_t kFadeInStart = 31;

// Both operators heard (byte 8 is the channel's C0h value).
constexpr bool IsAdditive(Instrument r) { return (r[kFeedbackConnection] & Regs::ChAdditive(0).Mask()) != 0; }

// The level bytes as the chip takes them.
constexpr std::uint8_t CarrierLevel(Instrument r) { return KeyScaleCoding(r[kCarrierLevel]); }
constexpr std::uint8_t ModulatorLevel(Instrument r) { return KeyScaleCoding(r[kModulatorLevel]); }

Instrument InstrumentOf(const Player& p, int c) { return Instrument(p.channels[c].record); }

// The module's bytes, read where it lies.
std::uint8_t ModuleByte(const Player& p, std::size_t offset) {
    std::uint8_t byte;
    hw::CopyFromFar(p.module, static_cast<std::uint16_t>(offset), std::span(&byte, 1));
    return byte;
}

Cell CellOf(const Player& p, int pattern, int c) {
    std::uint8_t cell[kCellBytes];
    // The offset fits 16 bits: a module of 50 patterns ends at 1587 + 50 * 1152 = 59187.
    hw::CopyFromFar(p.module, static_cast<std::uint16_t>(CellOffset(pattern, p.row, c)), cell);
    return {cell[0], cell[1]};
}

// The modulator reaches the output itself: an additive instrument, or the
// hi-hat and tom-tom (modulators of channels 7 and 8) in rhythm mode.
bool ModulatorHeard(const Player& p, int c) {
    return IsAdditive(InstrumentOf(p, c)) || (p.rhythm && c >= 7);
}

// Fades from the remembered level, not from the value last sent, so that repeated fade steps do
// not add up. Attenuation 20 at fade level 21 goes out as 63 - 43 * 42 / 63 = 35.
void WriteCarrierLevel(const Player& p, int c) {
    Write(Regs::Op(Regs::kLevel, Regs::CarrierOffset(c)), fade::Level(p.channels[c].carrierLevel, p.fade));
}

// A modulator that is not heard only shapes the carrier's tone, so its level goes out unfaded;
// fading it would change the timbre instead of the volume.
void WriteModulatorLevel(const Player& p, int c) {
    const std::uint8_t level = p.channels[c].modulatorLevel;
    Write(Regs::Op(Regs::kLevel, Regs::ModulatorOffset(c)),
          ModulatorHeard(p, c) ? fade::Level(level, p.fade) : level);
}

void SetCarrierLevel(Player& p, int c, std::uint8_t level) {
    p.channels[c].carrierLevel = level;
    WriteCarrierLevel(p, c);
}

void SetModulatorLevel(Player& p, int c, std::uint8_t level) {
    p.channels[c].modulatorLevel = level;
    WriteModulatorLevel(p, c);
}

// Replaces the attenuation and keeps the key scale bits: level 4Ah with attenuation 20 gives 54h.
// The attenuation must lie in 0-63, or it would spill into those bits.
std::uint8_t WithAttenuation(std::uint8_t level, int attenuation) {
    return static_cast<std::uint8_t>((level & fade::kKeyScaleLevel.Mask()) | attenuation);
}

// Copies the record into the channel first, because everything after it, later effects included,
// reads that copy. ModulatorHeard also takes the connection bit from it, so the level writes at
// the end need the new record in place.
void SetInstrument(Player& p, int c, std::uint8_t number) {
    ChannelState& ch = p.channels[c];
    ch.instrument = number;
    hw::CopyFromFar(p.module, static_cast<std::uint16_t>(InstrumentOffset(number)), ch.record);
    const Instrument r = InstrumentOf(p, c);
    const int car = Regs::CarrierOffset(c);
    const int mod = Regs::ModulatorOffset(c);
    // Key off on the chip only: the channel keeps its last B0h value, which
    // a later slide or key off writes again.
    Write(Regs::Ch(Regs::kKeyBlock, c), 0);
    Write(Regs::Ch(Regs::kFeedbackConnection, c), r[kFeedbackConnection]);
    Write(Regs::Op(Regs::kCharacteristic, car), r[kCarrierCharacteristic]);
    Write(Regs::Op(Regs::kCharacteristic, mod), r[kModulatorCharacteristic]);
    Write(Regs::Op(Regs::kAttackDecay, car), r[kCarrierAttackDecay]);
    Write(Regs::Op(Regs::kAttackDecay, mod), r[kModulatorAttackDecay]);
    Write(Regs::Op(Regs::kSustainRelease, car), r[kCarrierSustainRelease]);
    Write(Regs::Op(Regs::kSustainRelease, mod), r[kModulatorSustainRelease]);
    Write(Regs::Op(Regs::kWaveform, car), r[kCarrierWaveform]);
    Write(Regs::Op(Regs::kWaveform, mod), r[kModulatorWaveform]);
    SetCarrierLevel(p, c, CarrierLevel(r));
    SetModulatorLevel(p, c, ModulatorLevel(r));
}

// The channel's F-number to A0h and to bits 0-1 of B0h, key and block kept.
void WriteFrequency(Player& p, int c) {
    ChannelState& ch = p.channels[c];
    Write(Regs::Ch(Regs::kFrequencyLow, c), Regs::ChFrequencyLow(c).Bits(ch.frequency));
    ch.keyBlock = Regs::ChFrequencyHigh(c).Set(ch.keyBlock, ch.frequency >> 8);
    Write(Regs::Ch(Regs::kKeyBlock, c), ch.keyBlock);
}

// Moves the frequency once per row, not per tick. With a note in the cell nothing is written here:
// PlayNote computes the frequency afresh and adds `slide`, so the note starts already bent.
void Slide(Player& p, int c, int delta, bool withNote) {
    ChannelState& ch = p.channels[c];
    ch.frequency = static_cast<std::uint16_t>(ch.frequency + delta);
    ch.slide = static_cast<std::uint16_t>(ch.slide + delta);
    if (!withNote) WriteFrequency(p, c);
}

// A rhythm-mode change alters which modulators are heard; mid-fade their
// levels are written again so that the fade holds for them.
void SetRhythm(Player& p, bool on) {
    p.rhythm = on;
    if (p.fade == 0) return;
    for (int c = 7; c < kChannels; ++c) WriteModulatorLevel(p, c);
}

void ApplyEffect(Player& p, int c, Cell cell, bool& rowBreak) {
    const int x = EffectValue(cell);
    const Instrument r = InstrumentOf(p, c);
    switch (EffectKind(cell)) {
        case kEffectControl:
            switch (x) {
                case kControlPatternBreak: rowBreak = true; break;
                case kControlFadeIn: p.fadeIn = kFadeInStart; break;
                case kControlRhythmOn: SetRhythm(p, true); break;
                case kControlRhythmOff: SetRhythm(p, false); break;
                default: break;
            }
            break;
        case kEffectSlideUp: Slide(p, c, x, cell.note != kNoNote); break;
        case kEffectSlideDown: Slide(p, c, -x, cell.note != kNoNote); break;
        // The value joins the record's connection bit: 3 on an additive instrument writes 1 + (3
        // << 1) = 7. The record is left alone, so the next SetInstrument restores its own
        // feedback.
        case kEffectFeedback:
            Write(Regs::Ch(Regs::kFeedbackConnection, c),
                  // x is not cut to the field's 3 bits: 8-15 set bit 4 as well.
                  static_cast<std::uint8_t>((r[kFeedbackConnection] & Regs::ChAdditive(c).Mask()) +
                                            (x << Regs::ChFeedback(c).firstBit)));
            break;
        case kEffectCarrierLevel: SetCarrierLevel(p, c, WithAttenuation(CarrierLevel(r), 4 * x)); break;
        case kEffectModulatorLevel:
            SetModulatorLevel(p, c, WithAttenuation(ModulatorLevel(r), 4 * x));
            break;
        // The modulator follows only in an additive instrument, where it is a voice of its own;
        // otherwise the volume is the carrier's alone.
        case kEffectLevel:
            SetCarrierLevel(p, c, WithAttenuation(CarrierLevel(r), 4 * x));
            if (IsAdditive(r)) SetModulatorLevel(p, c, WithAttenuation(ModulatorLevel(r), 4 * x));
            break;
        case kEffectPositionJump:
            // PlayRow still adds one after the row, so value 3 goes on at position 4.
            p.position = static_cast<std::uint8_t>(x);
            rowBreak = true;
            break;
        // Takes effect when StepPlayer reloads its count after this row. Value 0 gives a row every
        // tick, value 15 one every 16 ticks.
        case kEffectSpeed: p.speed = static_cast<std::uint8_t>(x + 1); break;
        default: break;  // 5x (percussion instrument) and unused kinds
    }
}

// The attenuation replaces the instrument's own, overriding a level effect in the same cell. The
// cell with the 03 effect gets 2 * 31 = 62, the next row 60, and so on, as PlayRow counts down
// before each row.
void ApplyFadeIn(Player& p, int c) {
    const Instrument r = InstrumentOf(p, c);
    const int attenuation = 2 * p.fadeIn;
    SetCarrierLevel(p, c, WithAttenuation(CarrierLevel(r), attenuation));
    SetModulatorLevel(p, c,
                      IsAdditive(r) ? WithAttenuation(ModulatorLevel(r), attenuation) : ModulatorLevel(r));
}

// BDh bit of the drum that a rhythm-mode note on channel 6, 7 or 8 strikes.
constexpr std::array<std::uint8_t, 3> kDrumBit = {Regs::BassDrum().Mask(), Regs::HiHat().Mask(),
                                                  Regs::TopCymbal().Mask()};

// Splits n into octave and note: n = 40 is octave 3, note 4, F-number 458 (1CAh). Without fine
// tune or slide, A0h gets CAh and B0h gets 2Dh: key on, block 3, high bits 1.
void PlayNote(Player& p, int c, int n) {
    ChannelState& ch = p.channels[c];
    const int octave = n / kNotesPerOctave;
    if (n == kKeyOffNote - kFirstNote || octave >= kOctaves) {
        ch.keyBlock = Regs::ChKeyOn(c).Set(ch.keyBlock, 0);
        Write(Regs::Ch(Regs::kKeyBlock, c), ch.keyBlock);
        return;
    }
    ch.frequency = static_cast<std::uint16_t>(kNoteFrequency[n % kNotesPerOctave] +
                                              Extract(InstrumentOf(p, c), kFineTune) + ch.slide);
    const bool drum = p.rhythm && c >= 6;
    // The envelope restarts only when the key goes from off to on, so the key is released before
    // the new frequency is written.
    Write(Regs::Ch(Regs::kKeyBlock, c), 0);
    Write(Regs::Ch(Regs::kFrequencyLow, c), Regs::ChFrequencyLow(c).Bits(ch.frequency));
    ch.keyBlock = static_cast<std::uint8_t>(Regs::ChKeyOn(c).Bits(!drum) | Regs::ChBlock(c).Bits(octave) |
                                            Regs::ChFrequencyHigh(c).Bits(ch.frequency >> 8));
    Write(Regs::Ch(Regs::kKeyBlock, c), ch.keyBlock);
    // A drum is struck by its BDh bit, not by the channel's key bit, which stays 0. Its bit is
    // first written as 0 so that the write below makes a fresh strike; the other drums' bits are
    // kept.
    if (drum) {
        const std::uint8_t bit = kDrumBit[c - 6];
        Write(Regs::kRhythm, static_cast<std::uint8_t>(p.drums & ~bit));
        p.drums = static_cast<std::uint8_t>(p.drums | bit | Regs::RhythmMode().Mask());
    }
    if (p.rhythm) Write(Regs::kRhythm, p.drums);
}

// In an instrument cell the effect byte is the instrument number, so neither effect nor note
// follows. Otherwise the order matters: the old slide is dropped before the effect may set a new
// one, and the note comes last to pick it up.
void PlayCell(Player& p, int c, Cell cell, bool& rowBreak) {
    if (IsInstrumentSet(cell)) {
        SetInstrument(p, c, InstrumentNumber(cell));
        return;
    }
    if (cell.note != kNoNote) p.channels[c].slide = 0;
    ApplyEffect(p, c, cell, rowBreak);
    if (p.fadeIn > 0) ApplyFadeIn(p, c);
    if (cell.note != kNoNote) PlayNote(p, c, cell.note - kFirstNote);
}

void PlayRow(Player& p) {
    const OrderPlace at = ResolvePosition(p, p.position);
    p.position = at.position;
    // Held for the whole row, since a position jump in one channel changes p.position while the
    // remaining channels still have to be read from this pattern.
    const std::uint8_t pattern = at.pattern;
    if (p.fadeIn > 0) --p.fadeIn;
    bool rowBreak = false;
    for (int c = 0; c < kChannels; ++c) PlayCell(p, c, CellOf(p, pattern, c), rowBreak);
    // On a break the row count is not advanced but simply reset; without one, the pattern ends
    // after row 63.
    if (rowBreak || ++p.row == kRows) {
        p.row = 0;
        if (++p.position >= kSongPositions) p.position = 0;
    }
}

}  // namespace

// Follows jumps and end marks until a pattern entry turns up; entry 85h, for example, leads to
// position 5. The order list must reach a pattern, as the loop has no other exit.
OrderPlace ResolvePosition(const Player& player, std::uint8_t position) {
    for (;;) {
        const std::uint8_t entry = ModuleByte(player, kOrderOffset + position);
        if (IsPattern(entry)) return {position, entry};
        position = static_cast<std::uint8_t>(IsJump(entry) ? JumpTarget(entry) : 0);
    }
}

void SilenceChip() {
    for (int c = 0; c < kChannels; ++c) {
        const int ops[2] = {Regs::ModulatorOffset(c), Regs::CarrierOffset(c)};
        // Greatest attenuation, fastest release; the other fields 0.
        for (int op : ops) Write(Regs::Op(Regs::kLevel, op), Regs::OpTotalLevel(op).Mask());
        for (int op : ops) Write(Regs::Op(Regs::kSustainRelease, op), Regs::OpReleaseRate(op).Mask());
        // Level and release are already set, so the key off leaves no audible tail.
        Write(Regs::Ch(Regs::kKeyBlock, c), 0);
        Write(Regs::Ch(Regs::kFrequencyLow, c), 0);
        Write(Regs::Ch(Regs::kFeedbackConnection, c), 0);
        for (int op : ops) {
            Write(Regs::Op(Regs::kCharacteristic, op), 0);
            Write(Regs::Op(Regs::kAttackDecay, op), 0);
            Write(Regs::Op(Regs::kWaveform, op), 0);
        }
    }
    Write(Regs::kRhythm, 0);
}

void StartPlayer(Player& player, hw::FarPtr module) {
    player = Player{};
    player.module = module;
    // Without this bit the chip ignores the waveform registers that SetInstrument writes below.
    Write(Regs::kTest, Regs::WaveformSelectEnable().Bits(1));
    // CSM mode, as the module's start writes it; it does nothing while timer
    // 1 is stopped, which the player never starts.
    Write(Regs::kNoteSelect, Regs::CsmMode().Bits(1));
    Write(Regs::kRhythm, 0);
    // Channel c starts with instrument c, so notes can sound before the song sets an instrument.
    for (int c = 0; c < kChannels; ++c) SetInstrument(player, c, static_cast<std::uint8_t>(c));
}

// `wait` is the number of ticks until the next row, counting this one: at 1 the row plays now.
void StepPlayer(Player& player) {
    if (--player.wait != 0) return;
    PlayRow(player);
    player.wait = player.speed;
}

void SeekPlayer(Player& player, std::uint8_t position) {
    player.position = position;
    player.row = 0;
    player.wait = 1;
}

// Stops at level 63, after which further calls write nothing. Levels are rewritten at each step so
// that notes already sounding fade too, not only new ones.
void StepFade(Player& player) {
    if (player.fade >= fade::kMaxLevel) return;
    ++player.fade;
    for (int c = 0; c < kChannels; ++c) {
        WriteCarrierLevel(player, c);
        if (ModulatorHeard(player, c)) WriteModulatorLevel(player, c);
    }
}

}  // namespace platform::hsc
