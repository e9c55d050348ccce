// The simulated PC: a 386 with VGA (mode 3), timer tick, keyboard, DOS and
// an OPL2, in virtual time. It knows nothing of the program it runs: the
// program is host code that calls the CPU-side operations below (what its
// instructions would do to the hardware), and its interrupt handlers are
// host functions placed at far addresses with InstallCode.
//
// Deterministic: the same calls and the same scheduled input give the same
// frames, samples and logs, bit for bit. It never reads the wall clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/frame.h"
#include "sim/opl2/opl2.h"
#include "sim/types.h"

namespace sim {

class Machine {
public:
    struct Options {
        Opl2::Core oplCore = Opl2::Core::Nuked;
        bool render = true;       // draw frames (otherwise timing and state only)
        bool synthesize = true;   // produce samples from the OPL2 writes
        std::string commandTail;  // PSP 80h contents, without the length byte
        std::uint16_t stackBytes = 16384;  // the program's stack
        // Rows of the DOS screen the program starts from: 25, 43 or 50
        // (others throw std::invalid_argument). Frames show its first 25.
        int textRows = 25;
    };

    // Cost of one port access, as on the ISA bus.
    static constexpr Nanoseconds kPortAccessTime = 1000;
    // Cost of one byte of video memory read or written (a 16-bit ISA VGA
    // with a few wait states).
    static constexpr Nanoseconds kVideoAccessTime = 200;
    // Cost of one byte of system memory read or written.
    static constexpr Nanoseconds kMemoryAccessTime = 100;
    // BIOS and DOS services, taken as fixed times.
    static constexpr Nanoseconds kBiosCallTime = 10 * kMicrosecond;
    static constexpr Nanoseconds kModeSetTime = 1 * kMillisecond;
    static constexpr Nanoseconds kDosCallTime = 20 * kMicrosecond;
    // The BIOS timer interrupt (count the tick, int 1Ch, end of interrupt)
    // and keyboard interrupt (read and translate the key, store it), outside
    // the program's own handlers.
    static constexpr Nanoseconds kTimerServiceTime = 5 * kMicrosecond;
    static constexpr Nanoseconds kKeyboardServiceTime = 15 * kMicrosecond;
    // int 16h 00h with no key scheduled waits for frame callbacks to
    // schedule one for this long before it takes the program as hung.
    static constexpr Nanoseconds kKeyWaitLimit = 10 * 60 * kSecond;
    // A poll whose value cannot change, or has not for this long, is a hang.
    static constexpr Nanoseconds kPollLimit = 60 * kSecond;

    explicit Machine(Options options);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // ---- CPU side: what the program does -------------------------------
    // Every call first brings the devices up to "now", does its work (and
    // its time cost), then takes pending interrupts if the interrupt flag is
    // set, as a CPU does between instructions.
    std::uint8_t In(std::uint16_t port);
    void Out(std::uint16_t port, std::uint8_t value);
    // Exactly what a loop of In(port) does while (value & mask) == equals:
    // one read per kPortAccessTime, interrupts taken between reads; returns
    // the first read that differs. Computed without iterating where the
    // device can tell when its value changes (3DAh).
    std::uint8_t PollWhile(std::uint16_t port, std::uint8_t mask, std::uint8_t equals);
    std::uint8_t ReadVideo(std::uint32_t offset);  // offset into B800h
    void WriteVideo(std::uint32_t offset, std::uint8_t value);
    // The BIOS data area, segment 40h (sim/bios/data_area.h); offsets past its
    // 256 bytes read 0 and take no writes.
    std::uint8_t ReadBiosData(std::uint16_t offset);
    void WriteBiosData(std::uint16_t offset, std::uint8_t value);
    // int 10h: 00h mode set (AL = 03h; bit 7 keeps the memory; other modes
    // are only recorded), 01h cursor shape, 02h/03h set/get cursor position
    // (pages 0-7; page 0 is shown), 0Eh teletype (page 0: the character at
    // the cursor, controls 07h/08h/0Ah/0Dh, scrolling), 0Fh get mode. The
    // BIOS data area holds what they set and answer.
    void VideoBios(Registers& regs);
    // int 16h: 00h read key (waits; throws std::runtime_error when no key
    // can ever come), 01h key waiting; 10h and 11h the same for the
    // enhanced keyboard's words, which 00h and 01h translate or skip
    // (sim/keyboard/key_table.h).
    void KeyboardBios(Registers& regs);
    FarPtr GetVector(std::uint8_t vector);          // DOS 35h
    void SetVector(std::uint8_t vector, FarPtr v);  // DOS 25h
    void SetInterruptFlag(bool enabled);            // sti / cli
    bool InterruptFlag() const;
    void Spend(Nanoseconds duration);  // busy work: time passes, interrupts are taken
    std::string_view CommandTail() const;
    // The program's memory outside the text page, as DOS holds a loaded
    // program and its data: MapData gives `bytes` a far address in
    // paragraphs of their own above the program's 64 KiB (the same bytes
    // mapped again keep theirs); they are read in place, so they must
    // outlive the reads. ReadData copies `out.size()` bytes from `offset`
    // past `address`: the program reading its own memory, which takes no
    // time. A read beyond what was mapped throws std::out_of_range.
    FarPtr MapData(std::span<const std::uint8_t> bytes);
    void ReadData(FarPtr address, std::uint16_t offset, std::span<std::uint8_t> out) const;
    void DosWriteChar(char c);         // DOS 02h
    void Exit(std::uint8_t exitCode);  // DOS 4Ch: records the end; the caller unwinds

    // Code of the program at a far address: what runs when an interrupt
    // whose vector holds that address is taken.
    using Code = std::function<void(InterruptFrame&)>;
    void InstallCode(FarPtr address, Code code);
    // A CPU exception (e.g. divide error, vector 00h) raised by the
    // instruction at `faultAddress`: runs the handler on that vector now.
    void RaiseException(std::uint8_t vector, FarPtr faultAddress);
    // The address the program is at when an interrupt is taken (its CS:IP
    // in the frame); the program image starts at segment kProgramSegment.
    static constexpr std::uint16_t kProgramSegment = 0x0800;

    // ---- Outside world: input events -----------------------------------
    // Key words as the keyboard interrupt stores them
    // (sim/keyboard/key_table.h): scan code high, character low.
    void ScheduleKey(Nanoseconds at, std::uint16_t keyWord);
    void ScheduleCtrlBreak(Nanoseconds at);

    // ---- Observation ---------------------------------------------------
    Nanoseconds Now() const;
    bool Exited() const;
    std::uint8_t ExitCode() const;
    const std::string& DosOutput() const;            // DOS 02h output, also shown at the cursor
    std::span<const std::uint8_t> TextMemory() const;  // 32 KiB at B800h
    DacColor Dac(std::uint8_t entry) const;
    bool DacIsDefault() const;           // all 256 entries as at power-on (sim/vga/default_palette.h)
    bool InTextMode3() const;            // mode 3 set (by BIOS call or at power-on)
    bool CursorVisible() const;          // cursor shape not hidden (CH bit 5 clear)
    std::uint16_t CursorShape() const;   // CX of the last int 10h 01h (40:60h)
    std::uint8_t CursorColumn() const;   // BIOS cursor position, page 0 (40:50h)
    std::uint8_t CursorRow() const;
    std::uint64_t TicksDelivered() const;  // timer interrupts taken
    std::uint64_t FramesCompleted() const;
    int KeysWaiting() const;             // words in the BIOS keyboard buffer
    std::uint64_t Beeps() const;         // speaker beeps: keys dropped on a full buffer, int 10h 0Eh bells
    std::uint8_t VideoMode() const;      // of the last int 10h 00h (40:49h)
    FarPtr VectorAtPowerOn(std::uint8_t vector) const;
    std::uint16_t StackBytes() const;

    // Frames: called at the start of each vertical retrace, in order, for
    // every frame, with the frame just drawn (its pixels only when
    // rendering). A callback may observe the machine and schedule input
    // (ScheduleKey, ScheduleCtrlBreak at Now() or later); it must not make
    // CPU-side calls.
    void OnFrame(std::function<void(const Frame&)> callback);
    // The DAC colour each of the 400 visible scan lines of the last frame
    // was drawn with, for entry `entry` (available also without rendering).
    DacColor LineColor(int scanLine, std::uint8_t entry) const;
    // The frame being drawn right now rendered up to "now" (rest: previous).
    // Its pixels stay valid until the next call on the machine.
    const Frame& LastFrame() const;
    // Rendering on or off (Options::render at first) from the next frame on;
    // called from a frame callback, for the frame after the one just
    // completed. A frame drawn after frames that were not shows exactly
    // what it would have shown had they been.
    void RenderFrames(bool on);
    bool RenderingFrames() const;
    // When the frame being drawn (or the next one, in a frame callback)
    // will be complete.
    Nanoseconds NextFrameAt() const;

    // The OPL2 behind 388h/389h; with synthesis on, its samples are made
    // up to each frame's completion.
    Opl2& Opl();
    const Opl2& Opl() const;

private:
    // PollWhile on a port other than 3DAh, one read at a time.
    [[gnu::noinline]] std::uint8_t PollPort(std::uint16_t port, std::uint8_t mask, std::uint8_t equals);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim
