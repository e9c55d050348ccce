// The interrupt controller (8259A) and the system timer (8254 counter 0) as
// the machine uses them: the counter's ports and when the next tick falls,
// the ticks and key events that have fallen and wait to be taken, the CPU's
// interrupt flag, and which handlers are running.
//
// Interrupts are taken only while the interrupt flag is set; what falls
// while it is clear is held, never lost. The timer (IRQ 0) comes before the
// keyboard (IRQ 1), and a source is not taken again while its own handler
// runs (its in-service bit is set until the end of interrupt).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "pit_counter.h"
#include "sim/scoped_flag.h"
#include "sim/types.h"

namespace sim {

class PicTimer {
public:
    enum class Irq : std::uint8_t { Timer, Keyboard };

    // A request the CPU takes; `key` is the keyboard's event.
    struct Request {
        Irq irq = Irq::Timer;
        KeyEvent key;
    };

    // ---- Timer ---------------------------------------------------------
    Nanoseconds NextTick() const { return nextTick_; }
    // The tick due at NextTick() fell.
    void TickFalls() {
        ++ticksSinceLoad_;
        ++ticksPending_;
        nextTick_ = counter_.RiseTime(ticksSinceLoad_ + 1);
    }
    std::uint64_t TicksDelivered() const { return ticksDelivered_; }  // timer interrupts taken

    // Counter 0's ports: 40h read and write, 43h write. A count loaded
    // moves NextTick() (true when it did).
    std::uint8_t ReadCounter(Nanoseconds now) { return counter_.Read(now); }
    void WriteControl(Nanoseconds now, std::uint8_t value) { counter_.WriteControl(now, value); }
    bool WriteCounter(Nanoseconds now, std::uint8_t value);

    // ---- Keyboard ------------------------------------------------------
    void KeyFalls(KeyEvent event) { heldKeys_.push_back(event); }

    // ---- The CPU's interrupt flag --------------------------------------
    bool InterruptFlag() const { return interruptFlag_; }
    void SetInterruptFlag(bool enabled) { interruptFlag_ = enabled; }
    // The flag at `enabled` for one scope (an interrupt clears it until its
    // iret, a BIOS wait sets it), put back also when a handler unwinds.
    [[nodiscard]] ScopedFlag ScopedInterruptFlag(bool enabled) { return ScopedFlag(interruptFlag_, enabled); }

    // ---- Taking interrupts ---------------------------------------------
    // Requests are waiting and the flag is set (the one thing a port access
    // checks; a request whose handler runs is still not taken).
    bool Waiting() const { return interruptFlag_ && (ticksPending_ > 0 || !heldKeys_.empty()); }
    // The request the CPU takes now, if any, by priority.
    std::optional<Request> Acknowledge();
    // The request's in-service bit, set for the scope of its handler: the
    // end of interrupt is the end of the scope.
    [[nodiscard]] ScopedFlag InService(Irq irq) {
        return ScopedFlag(irq == Irq::Timer ? timerInService_ : keyboardInService_, true);
    }

private:
    PitCounter counter_;
    std::uint64_t ticksSinceLoad_ = 0;
    Nanoseconds nextTick_ = counter_.RiseTime(1);
    std::uint64_t ticksPending_ = 0;
    std::uint64_t ticksDelivered_ = 0;
    std::deque<KeyEvent> heldKeys_;  // fallen while the keyboard interrupt could not be taken

    bool interruptFlag_ = true;
    bool timerInService_ = false;
    bool keyboardInService_ = false;
};

}  // namespace sim
