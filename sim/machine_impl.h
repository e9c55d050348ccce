// Inside of sim::Machine: the clock, the devices and how they are wired.
// Private to sim/.
//
// The clock advances only through Advance (and Step in the waits). Every
// event of the devices (frame complete, timer tick, key event) has its time;
// `nextEvent` is the earliest, so that a port access costs one comparison
// unless something falls due. Due events are handled in time order; ticks
// and key events then wait as pending interrupts until the interrupt flag is
// set and the current call is done.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim/bios/bios.h"
#include "sim/keyboard/keyboard.h"
#include "sim/machine.h"
#include "sim/opl2/opl2.h"
#include "sim/pic_timer/pic_timer.h"
#include "sim/vga/vga.h"

namespace sim {

struct Machine::Impl {
    explicit Impl(Options options);

    // ---- Clock ---------------------------------------------------------
    void Advance(Nanoseconds duration) {
        now += duration;
        if (now >= nextEvent) HandleDueEvents();
    }
    void HandleDueEvents();
    void UpdateNextEvent();
    // Pending interrupts, taken if the flag is set (between two calls).
    bool InterruptsWaiting() const { return pic.Waiting(); }
    void TakeInterrupts();
    // Time passes by `duration` of program work; interrupts are taken when
    // they fall.
    void Work(Nanoseconds duration);
    void WorkUntil(Nanoseconds time) { Work(time > now ? time - now : 0); }
    std::uint8_t PollStatus(std::uint8_t mask, std::uint8_t equals);

    // ---- Interrupts ----------------------------------------------------
    void ServiceTimer();
    void ServiceKeyboard(KeyEvent event);
    // Runs the code the vector points at, if any (else it is an iret).
    void RunVector(std::uint8_t vector, FarPtr returnAddress);

    // ---- Ports ---------------------------------------------------------
    std::uint8_t ReadPort(std::uint16_t port);
    void WritePort(std::uint16_t port, std::uint8_t value);

    // ---- BIOS and DOS (bios/) ------------------------------------------
    // int 16h 00h/10h and 01h/11h (`extended`): the next word as the
    // function gives it; the standard ones drop enhanced-only words first.
    void ReadKey(Registers& regs, bool extended);
    std::optional<std::uint16_t> PeekKey(bool extended);
    // The video BIOS's mode-3 set: the adapter and its record.
    void SetMode3(bool clear);
    // What a mode-3 set records, on a screen of `screen.rows` rows (the BIOS
    // itself always sets 25; taller screens come from a font load after it):
    // 80 columns of colour text in page 0, every page's cursor at the top
    // left, the default cursor shape.
    void RecordTextMode3(text::Screen screen);
    // int 10h 02h: the page's record; the adapter's cursor for the shown page.
    void SetCursorPosition(int page, std::uint8_t column, std::uint8_t row);
    // int 10h 0Eh in page 0, which DOS character output goes through too.
    void Teletype(std::uint8_t c);
    void SetCursorShape(std::uint16_t cx);
    void LoadPowerOnScreen();

    Options options;
    Nanoseconds now = 0;
    Nanoseconds nextEvent = 0;

    Vga vga;
    BiosData bios;
    Opl2 opl;
    std::vector<std::function<void(const Frame&)>> frameCallbacks;

    PicTimer pic;  // the tick schedule, pending interrupts, IF, in service

    std::multimap<Nanoseconds, KeyEvent> scheduledKeys;
    KeyboardBuffer keyBuffer;
    std::uint64_t beeps = 0;

    std::array<FarPtr, kVectors> vectors;
    std::unordered_map<std::uint32_t, Code> code;
    // MapData's blocks, at rising linear addresses.
    struct MappedData {
        std::uint32_t linear;
        std::span<const std::uint8_t> bytes;
    };
    std::vector<MappedData> mappedData;
    std::string dosOutput;
    bool exited = false;
    std::uint8_t exitCode = 0;
};

}  // namespace sim
