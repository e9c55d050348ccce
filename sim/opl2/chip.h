// The OPL2 (YM3812) behind ports 388h/389h: register select, data, status
// with the two timers, every write kept with its virtual time and fed at that
// time to an emulator core that makes 49716 samples a second (mono).
//
// Register map. `op` is an operator offset 00h-15h (channel c has its
// modulator at c / 3 * 8 + c % 3 and its carrier 3 above), `ch` a channel 0-8.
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
//            ---x---- Bass drum
//            ----x--- Snare drum
//            -----x-- Tom-tom
//            ------x- Top cymbal
//            -------x Hi-hat
//   C0-C8    ----xxx- Feedback
//            -------x Connection (1 additive, 0 frequency modulation)
//   E0-F5    ------xx Waveform (sine, half sine, abs sine, quarter sine);
//                     takes effect only while WSE is set, else sine
//
//   Status (read 388h)
//            x------- IRQ: a timer flag is set
//            -x------ Timer 1 expired
//            --x----- Timer 2 expired
//            -----xx- Always set on a YM3812: an idle chip reads 06h
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "sim/types.h"

namespace sim {

class Opl2Core;

// The register file as last written, one accessor per field.
struct Opl2Registers {
    std::array<std::uint8_t, 256> r{};

    bool waveform_select_enable() const { return r[0x01] & 0x20; }
    std::uint8_t timer1_preset() const { return r[0x02]; }
    std::uint8_t timer2_preset() const { return r[0x03]; }
    bool irq_reset() const { return r[0x04] & 0x80; }
    bool timer1_masked() const { return r[0x04] & 0x40; }
    bool timer2_masked() const { return r[0x04] & 0x20; }
    bool timer2_start() const { return r[0x04] & 0x02; }
    bool timer1_start() const { return r[0x04] & 0x01; }
    bool csm_mode() const { return r[0x08] & 0x80; }
    bool note_select() const { return r[0x08] & 0x40; }
    bool op_tremolo(int op) const { return r[0x20 + op] & 0x80; }
    bool op_vibrato(int op) const { return r[0x20 + op] & 0x40; }
    bool op_sustaining(int op) const { return r[0x20 + op] & 0x20; }
    bool op_key_scale_rate(int op) const { return r[0x20 + op] & 0x10; }
    std::uint8_t op_multiple(int op) const { return r[0x20 + op] & 0x0F; }
    std::uint8_t op_key_scale_level(int op) const { return r[0x40 + op] >> 6; }
    std::uint8_t op_total_level(int op) const { return r[0x40 + op] & 0x3F; }
    std::uint8_t op_attack_rate(int op) const { return r[0x60 + op] >> 4; }
    std::uint8_t op_decay_rate(int op) const { return r[0x60 + op] & 0x0F; }
    std::uint8_t op_sustain_level(int op) const { return r[0x80 + op] >> 4; }
    std::uint8_t op_release_rate(int op) const { return r[0x80 + op] & 0x0F; }
    std::uint8_t op_waveform(int op) const { return r[0xE0 + op] & 0x03; }
    int ch_fnumber(int ch) const { return (r[0xB0 + ch] & 0x03) << 8 | r[0xA0 + ch]; }
    bool ch_key_on(int ch) const { return r[0xB0 + ch] & 0x20; }
    std::uint8_t ch_block(int ch) const { return (r[0xB0 + ch] >> 2) & 0x07; }
    std::uint8_t ch_feedback(int ch) const { return (r[0xC0 + ch] >> 1) & 0x07; }
    bool ch_additive(int ch) const { return r[0xC0 + ch] & 0x01; }
    bool tremolo_depth() const { return r[0xBD] & 0x80; }
    bool vibrato_depth() const { return r[0xBD] & 0x40; }
    bool rhythm_mode() const { return r[0xBD] & 0x20; }
    std::uint8_t rhythm_drums() const { return r[0xBD] & 0x1F; }  // BD SD TT CY HH
};

class Opl2 {
public:
    enum class Core { Nuked, Fast };  // CNemuopl (accurate, stereo mixed to mono), CWemuopl
    static constexpr int kSampleRate = 49716;
    static constexpr int kChannels = 9;
    static constexpr int kOperators = 18;
    static constexpr int kRegisters = 256;
    static constexpr Nanoseconds kTimer1Count = 80 * kMicrosecond;
    static constexpr Nanoseconds kTimer2Count = 320 * kMicrosecond;
    static constexpr std::uint8_t kStatusIdle = 0x06;

    struct Write {
        Nanoseconds time = 0;
        std::uint8_t reg = 0;
        std::uint8_t value = 0;
        friend constexpr bool operator==(const Write&, const Write&) = default;
    };

    // Index of the sample that covers time t: floor(t * 49716 / 1e9).
    static constexpr std::uint64_t SampleAt(Nanoseconds t) {
        const auto ns = static_cast<std::uint64_t>(t < 0 ? 0 : t);
        constexpr std::uint64_t second = kSecond;
        return ns / second * kSampleRate + ns % second * kSampleRate / second;
    }

    // The first time covered by sample `index`: ceil(index * 1e9 / 49716).
    static constexpr Nanoseconds SampleStart(std::uint64_t index) {
        constexpr std::uint64_t second = kSecond;
        return static_cast<Nanoseconds>(index / kSampleRate * second +
                                        (index % kSampleRate * second + kSampleRate - 1) / kSampleRate);
    }

    Opl2(Core core, bool synthesize);
    // Synthesis through a given core (tests look at what reaches it).
    explicit Opl2(std::unique_ptr<Opl2Core> core);
    ~Opl2();
    Opl2(const Opl2&) = delete;
    Opl2& operator=(const Opl2&) = delete;

    // Port side, at virtual time `now` (non-decreasing; an earlier time is
    // taken as the latest one seen).
    void WriteIndex(Nanoseconds now, std::uint8_t index);  // 388h
    void WriteData(Nanoseconds now, std::uint8_t value);   // 389h
    std::uint8_t ReadStatus(Nanoseconds now);               // 388h

    // Produce the samples before `now`: SampleAt(now) of them in all. A write
    // at time t is applied before sample SampleAt(t), so it implies
    // RunUntil(t). Rendering goes on in the background; the samples depend
    // only on the writes and the RunUntil calls, never on thread timing.
    void RunUntil(Nanoseconds now);
    // How long TakeSamples waits for the background rendering: not at all
    // (what is ready), until at least one sample is ready (none only when
    // everything asked for has been taken), or for everything asked for.
    enum class Wait { None, Some, All };
    // The samples made so far and not yet taken (mono, 16-bit).
    std::vector<std::int16_t> TakeSamples(Wait wait = Wait::All);
    // All samples made since power-on, taken or not (0 without synthesis).
    std::uint64_t SamplesMade() const;

    // The writes kept: every one since power-on, unless KeepLog(false).
    const std::vector<Write>& Log() const;
    // Off: the log is dropped and no longer kept, so that memory stays flat
    // however long the machine runs.
    void KeepLog(bool keep);
    // Called with each write as it is made (after the log, the registers
    // and the synthesis have taken it); it must not call back into the
    // machine.
    void OnWrite(std::function<void(const Write&)> sink);
    std::uint8_t Register(std::uint8_t reg) const;  // last value written
    const Opl2Registers& RegisterFile() const;
    // No channel keyed on and no rhythm drum set: no note is playing (a
    // released note may still be fading).
    bool Silent() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim
