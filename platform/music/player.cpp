#include "platform/music/player.h"

#include "platform/music/fade.h"
#include "platform/music/opl2.h"

namespace platform::hsc {
namespace {

using opl2::Write;

constexpr std::uint8_t Reg(std::uint8_t base, int offset) {
    return static_cast<std::uint8_t>(base + offset);
}

Instrument InstrumentOf(const Player& p, int c) {
    return InstrumentAt(p.module, p.channels[c].instrument);
}

// The modulator reaches the output itself: an additive instrument, or the
// hi-hat and tom-tom (modulators of channels 7 and 8) in rhythm mode.
bool ModulatorHeard(const Player& p, int c) {
    return IsAdditive(InstrumentOf(p, c)) || (p.rhythm && c >= 7);
}

void WriteCarrierLevel(const Player& p, int c) {
    Write(Reg(opl2::kLevel, opl2::CarrierOffset(c)), fade::Level(p.channels[c].carrierLevel, p.fade));
}

void WriteModulatorLevel(const Player& p, int c) {
    const std::uint8_t level = p.channels[c].modulatorLevel;
    Write(Reg(opl2::kLevel, opl2::ModulatorOffset(c)),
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

std::uint8_t WithAttenuation(std::uint8_t level, int attenuation) {
    return static_cast<std::uint8_t>((level & opl2::kKeyScaleLevelBits) | attenuation);
}

void SetInstrument(Player& p, int c, std::uint8_t number) {
    ChannelState& ch = p.channels[c];
    ch.instrument = number;
    const Instrument r = InstrumentAt(p.module, number);
    const int car = opl2::CarrierOffset(c);
    const int mod = opl2::ModulatorOffset(c);
    // Key off on the chip only: the channel keeps its last B0h value, which
    // a later slide or key off writes again.
    Write(Reg(opl2::kKeyBlock, c), 0);
    Write(Reg(opl2::kFeedbackConnection, c), FeedbackConnection(r));
    Write(Reg(opl2::kCharacteristic, car), CarrierCharacteristic(r));
    Write(Reg(opl2::kCharacteristic, mod), ModulatorCharacteristic(r));
    Write(Reg(opl2::kAttackDecay, car), CarrierAttackDecay(r));
    Write(Reg(opl2::kAttackDecay, mod), ModulatorAttackDecay(r));
    Write(Reg(opl2::kSustainRelease, car), CarrierSustainRelease(r));
    Write(Reg(opl2::kSustainRelease, mod), ModulatorSustainRelease(r));
    Write(Reg(opl2::kWaveform, car), CarrierWaveform(r));
    Write(Reg(opl2::kWaveform, mod), ModulatorWaveform(r));
    SetCarrierLevel(p, c, CarrierLevel(r));
    SetModulatorLevel(p, c, ModulatorLevel(r));
}

// The channel's F-number to A0h and to bits 0-1 of B0h, key and block kept.
void WriteFrequency(Player& p, int c) {
    ChannelState& ch = p.channels[c];
    Write(Reg(opl2::kFrequencyLow, c), static_cast<std::uint8_t>(ch.frequency));
    ch.keyBlock = static_cast<std::uint8_t>((ch.keyBlock & ~opl2::kFrequencyHighBits) |
                                            ((ch.frequency >> 8) & opl2::kFrequencyHighBits));
    Write(Reg(opl2::kKeyBlock, c), ch.keyBlock);
}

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
        case kEffectSlideUp: Slide(p, c, x, cell.note != 0); break;
        case kEffectSlideDown: Slide(p, c, -x, cell.note != 0); break;
        case kEffectFeedback:
            Write(Reg(opl2::kFeedbackConnection, c),
                  static_cast<std::uint8_t>((FeedbackConnection(r) & opl2::kAdditive) + (x << 1)));
            break;
        case kEffectCarrierLevel: SetCarrierLevel(p, c, WithAttenuation(CarrierLevel(r), 4 * x)); break;
        case kEffectModulatorLevel:
            SetModulatorLevel(p, c, WithAttenuation(ModulatorLevel(r), 4 * x));
            break;
        case kEffectLevel:
            SetCarrierLevel(p, c, WithAttenuation(CarrierLevel(r), 4 * x));
            if (IsAdditive(r)) SetModulatorLevel(p, c, WithAttenuation(ModulatorLevel(r), 4 * x));
            break;
        case kEffectPositionJump:
            p.position = static_cast<std::uint8_t>(x);
            rowBreak = true;
            break;
        case kEffectSpeed: p.speed = static_cast<std::uint8_t>(x + 1); break;
        default: break;  // 5x (percussion instrument) and unused kinds
    }
}

void ApplyFadeIn(Player& p, int c) {
    const Instrument r = InstrumentOf(p, c);
    const int attenuation = 2 * p.fadeIn;
    SetCarrierLevel(p, c, WithAttenuation(CarrierLevel(r), attenuation));
    SetModulatorLevel(p, c,
                      IsAdditive(r) ? WithAttenuation(ModulatorLevel(r), attenuation) : ModulatorLevel(r));
}

// BDh bit of the drum that a rhythm-mode note on channel 6, 7 or 8 strikes.
constexpr std::array<std::uint8_t, 3> kDrumBit = {opl2::kBassDrum, opl2::kHiHat, opl2::kTopCymbal};

void PlayNote(Player& p, int c, int n) {
    ChannelState& ch = p.channels[c];
    const int octave = n / kNotesPerOctave;
    if (n == kKeyOffNote || octave > kHighestOctave) {
        ch.keyBlock = static_cast<std::uint8_t>(ch.keyBlock & ~opl2::kKeyOn);
        Write(Reg(opl2::kKeyBlock, c), ch.keyBlock);
        return;
    }
    ch.frequency = static_cast<std::uint16_t>(kNoteFrequency[n % kNotesPerOctave] +
                                              FineTune(InstrumentOf(p, c)) + ch.slide);
    const bool drum = p.rhythm && c >= 6;
    Write(Reg(opl2::kKeyBlock, c), 0);
    Write(Reg(opl2::kFrequencyLow, c), static_cast<std::uint8_t>(ch.frequency));
    ch.keyBlock = static_cast<std::uint8_t>((drum ? 0 : opl2::kKeyOn) | (octave << 2) |
                                            ((ch.frequency >> 8) & opl2::kFrequencyHighBits));
    Write(Reg(opl2::kKeyBlock, c), ch.keyBlock);
    if (drum) {
        const std::uint8_t bit = kDrumBit[c - 6];
        Write(opl2::kRhythm, static_cast<std::uint8_t>(p.drums & ~bit));
        p.drums = static_cast<std::uint8_t>(p.drums | bit | opl2::kRhythmMode);
    }
    if (p.rhythm) Write(opl2::kRhythm, p.drums);
}

void PlayCell(Player& p, int c, Cell cell, bool& rowBreak) {
    if (IsInstrumentSet(cell)) {
        SetInstrument(p, c, cell.effect & kInstrumentNumberBits);
        return;
    }
    if (cell.note != 0) p.channels[c].slide = 0;
    ApplyEffect(p, c, cell, rowBreak);
    if (p.fadeIn > 0) ApplyFadeIn(p, c);
    if (cell.note != 0) PlayNote(p, c, cell.note - 1);
}

// The pattern at the current song position, after jumps and the end mark.
std::uint8_t CurrentPattern(Player& p) {
    for (;;) {
        const std::uint8_t entry = OrderEntry(p.module, p.position);
        if (IsPattern(entry)) return entry;
        p.position = static_cast<std::uint8_t>(IsJump(entry) ? JumpTarget(entry) : 0);
    }
}

void PlayRow(Player& p) {
    const std::uint8_t pattern = CurrentPattern(p);
    if (p.fadeIn > 0) --p.fadeIn;
    bool rowBreak = false;
    for (int c = 0; c < kChannels; ++c) PlayCell(p, c, CellAt(p.module, pattern, p.row, c), rowBreak);
    if (rowBreak || ++p.row == kRows) {
        p.row = 0;
        if (++p.position >= kSongPositions) p.position = 0;
    }
}

}  // namespace

void SilenceChip() {
    for (int c = 0; c < kChannels; ++c) {
        const int ops[2] = {opl2::ModulatorOffset(c), opl2::CarrierOffset(c)};
        for (int op : ops) Write(Reg(opl2::kLevel, op), opl2::kMaxAttenuation);
        for (int op : ops) Write(Reg(opl2::kSustainRelease, op), opl2::kFastestRelease);
        Write(Reg(opl2::kKeyBlock, c), 0);
        Write(Reg(opl2::kFrequencyLow, c), 0);
        Write(Reg(opl2::kFeedbackConnection, c), 0);
        for (int op : ops) {
            Write(Reg(opl2::kCharacteristic, op), 0);
            Write(Reg(opl2::kAttackDecay, op), 0);
            Write(Reg(opl2::kWaveform, op), 0);
        }
    }
    Write(opl2::kRhythm, 0);
}

void StartPlayer(Player& player, const std::uint8_t* module) {
    player = Player{};
    player.module = module;
    Write(opl2::kTest, opl2::kWaveformSelectEnable);
    Write(opl2::kNoteSelect, opl2::kCsmMode);
    Write(opl2::kRhythm, 0);
    for (int c = 0; c < kChannels; ++c) SetInstrument(player, c, static_cast<std::uint8_t>(c));
}

void StepPlayer(Player& player) {
    if (--player.wait != 0) return;
    PlayRow(player);
    player.wait = player.speed;
}

void StepFade(Player& player) {
    if (player.fade >= fade::kMaxLevel) return;
    ++player.fade;
    for (int c = 0; c < kChannels; ++c) {
        WriteCarrierLevel(player, c);
        if (ModulatorHeard(player, c)) WriteModulatorLevel(player, c);
    }
}

}  // namespace platform::hsc
