// The OPL2 (YM3812) register map. `op` is an operator offset 00h-15h
// (channel c has its modulator at ModulatorOffset(c) and its carrier
// kCarrierDistance above), `ch` a channel 0-8.
//
//   01       --x----- Waveform select enable (WSE)
//   02       xxxxxxxx Timer 1 preset (80 us a count, counts up to 256)
//   03       xxxxxxxx Timer 2 preset (320 us a count, counts up to 256)
//   04       x------- IRQ reset: clears both flags, other bits ignored
//            -x------ Timer 1 mask
//            --x----- Timer 2 mask
//            ------x- Timer 2 start
//            -------x Timer 1 start
//   08       x------- CSM speech synthesis mode
//            -x------ Note select (keyboard split)
//   20-35    x------- Tremolo (amplitude modulation)
//            -x------ Vibrato
//            --x----- Sustaining envelope
//            ---x---- Key scale rate
//            ----xxxx Frequency multiple
//   40-55    xx------ Key scale level
//            --xxxxxx Total level (attenuation, 0.75 dB a step)
//   60-75    xxxx---- Attack rate
//            ----xxxx Decay rate
//   80-95    xxxx---- Sustain level
//            ----xxxx Release rate
//   A0-A8    xxxxxxxx F-number, low 8 bits
//   B0-B8    --x----- Key on
//            ---xxx-- Block
//            ------xx F-number, high 2 bits
//   BD       x------- Tremolo depth
//            -x------ Vibrato depth
//            --x----- Rhythm mode
//            ---x---- Bass drum     (channel 6)
//            ----x--- Snare drum    (channel 7 carrier)
//            -----x-- Tom-tom       (channel 8 modulator)
//            ------x- Top cymbal    (channel 8 carrier)
//            -------x Hi-hat        (channel 7 modulator)
//   C0-C8    ----xxx- Feedback
//            -------x Connection (1 additive: both operators heard; 0
//                     frequency modulation)
//   E0-F5    ------xx Waveform (sine, half sine, abs sine, quarter sine);
//                     takes effect only while WSE is set, else sine
//
//   Status (read 388h)
//            x------- IRQ: a timer flag is set
//            -x------ Timer 1 expired
//            --x----- Timer 2 expired
//            -----xx- Always set on a YM3812: an idle chip reads 06h
//
// Header-only and freestanding: the simulated chip, the music component on
// both targets and the score tools read it.
#pragma once

#include <array>
#include <cstdint>

#include "formats/byte_field.h"

namespace formats {

class Opl2Registers {
public:
    static constexpr int kChannels = 9;
    static constexpr int kOperators = 18;
    static constexpr int kRegisters = 256;
    static constexpr int kCarrierDistance = 3;

    // Modulator offset of each channel; its carrier is kCarrierDistance on.
    static constexpr std::array<std::uint8_t, kChannels> kModulatorOffset = {
        0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

    static constexpr std::uint8_t ModulatorOffset(int ch) { return kModulatorOffset[ch]; }
    static constexpr std::uint8_t CarrierOffset(int ch) {
        return static_cast<std::uint8_t>(kModulatorOffset[ch] + kCarrierDistance);
    }
    // Offset of operator n (0-17) in the chip's order: 00h-05h, 08h-0Dh,
    // 10h-15h, each group of six the modulators, then the carriers, of
    // three channels.
    static constexpr std::uint8_t OperatorOffset(int n) {
        const int ch = n / 6 * 3 + n % 3;
        return n % 6 < 3 ? ModulatorOffset(ch) : CarrierOffset(ch);
    }

    // Register indexes; the operator registers are a base plus the operator
    // offset, the channel registers a base plus the channel.
    enum Register : std::uint8_t {
        kTest = 0x01,
        kTimer1Preset = 0x02,
        kTimer2Preset = 0x03,
        kTimerControl = 0x04,
        kNoteSelect = 0x08,
        kCharacteristic = 0x20,  // + op
        kLevel = 0x40,           // + op
        kAttackDecay = 0x60,     // + op
        kSustainRelease = 0x80,  // + op
        kFrequencyLow = 0xA0,    // + ch
        kKeyBlock = 0xB0,        // + ch
        kRhythm = 0xBD,
        kFeedbackConnection = 0xC0,  // + ch
        kWaveform = 0xE0,            // + op
    };
    static constexpr std::uint8_t Op(Register base, int op) { return static_cast<std::uint8_t>(base + op); }
    static constexpr std::uint8_t Ch(Register base, int ch) { return static_cast<std::uint8_t>(base + ch); }
    // The last register of an operator or channel block.
    static constexpr std::uint8_t LastOp(Register base) { return Op(base, OperatorOffset(kOperators - 1)); }
    static constexpr std::uint8_t LastCh(Register base) { return Ch(base, kChannels - 1); }

    // The fields, as drawn above; those nothing reads or writes (note select,
    // the two depths, snare drum, tom-tom) have none.
    static constexpr ByteField WaveformSelectEnable() { return {kTest, 5, 1}; }
    static constexpr ByteField Timer1Preset() { return {kTimer1Preset, 0, 8}; }
    static constexpr ByteField Timer2Preset() { return {kTimer2Preset, 0, 8}; }
    static constexpr ByteField IrqReset() { return {kTimerControl, 7, 1}; }
    static constexpr ByteField Timer1Masked() { return {kTimerControl, 6, 1}; }
    static constexpr ByteField Timer2Masked() { return {kTimerControl, 5, 1}; }
    static constexpr ByteField Timer2Start() { return {kTimerControl, 1, 1}; }
    static constexpr ByteField Timer1Start() { return {kTimerControl, 0, 1}; }
    static constexpr ByteField CsmMode() { return {kNoteSelect, 7, 1}; }
    static constexpr ByteField OpTremolo(int op) { return {Op(kCharacteristic, op), 7, 1}; }
    static constexpr ByteField OpVibrato(int op) { return {Op(kCharacteristic, op), 6, 1}; }
    static constexpr ByteField OpSustaining(int op) { return {Op(kCharacteristic, op), 5, 1}; }
    static constexpr ByteField OpKeyScaleRate(int op) { return {Op(kCharacteristic, op), 4, 1}; }
    static constexpr ByteField OpMultiple(int op) { return {Op(kCharacteristic, op), 0, 4}; }
    static constexpr ByteField OpKeyScaleLevel(int op) { return {Op(kLevel, op), 6, 2}; }
    static constexpr ByteField OpTotalLevel(int op) { return {Op(kLevel, op), 0, 6}; }
    static constexpr ByteField OpAttackRate(int op) { return {Op(kAttackDecay, op), 4, 4}; }
    static constexpr ByteField OpDecayRate(int op) { return {Op(kAttackDecay, op), 0, 4}; }
    static constexpr ByteField OpSustainLevel(int op) { return {Op(kSustainRelease, op), 4, 4}; }
    static constexpr ByteField OpReleaseRate(int op) { return {Op(kSustainRelease, op), 0, 4}; }
    static constexpr ByteField ChFrequencyLow(int ch) { return {Ch(kFrequencyLow, ch), 0, 8}; }
    static constexpr ByteField ChKeyOn(int ch) { return {Ch(kKeyBlock, ch), 5, 1}; }
    static constexpr ByteField ChBlock(int ch) { return {Ch(kKeyBlock, ch), 2, 3}; }
    static constexpr ByteField ChFrequencyHigh(int ch) { return {Ch(kKeyBlock, ch), 0, 2}; }
    static constexpr ByteField RhythmMode() { return {kRhythm, 5, 1}; }
    static constexpr ByteField BassDrum() { return {kRhythm, 4, 1}; }
    static constexpr ByteField SnareDrum() { return {kRhythm, 3, 1}; }
    static constexpr ByteField TomTom() { return {kRhythm, 2, 1}; }
    static constexpr ByteField TopCymbal() { return {kRhythm, 1, 1}; }
    static constexpr ByteField HiHat() { return {kRhythm, 0, 1}; }
    static constexpr ByteField RhythmDrums() { return {kRhythm, 0, 5}; }  // BD SD TT CY HH
    static constexpr ByteField ChFeedback(int ch) { return {Ch(kFeedbackConnection, ch), 1, 3}; }
    static constexpr ByteField ChAdditive(int ch) { return {Ch(kFeedbackConnection, ch), 0, 1}; }
    static constexpr ByteField OpWaveform(int op) { return {Op(kWaveform, op), 0, 2}; }

    // The status byte.
    static constexpr std::uint8_t kStatusIrq = 0x80;
    static constexpr std::uint8_t kStatusTimer1Expired = 0x40;
    static constexpr std::uint8_t kStatusTimer2Expired = 0x20;
    static constexpr std::uint8_t kStatusIdle = 0x06;
};

static_assert(Opl2Registers::OperatorOffset(3) == 0x03 && Opl2Registers::OperatorOffset(6) == 0x08 &&
              Opl2Registers::OperatorOffset(17) == 0x15);

}  // namespace formats
