// The machine's clock, events, interrupts and port wiring, and what the
// program does to it (ports, memory, the interrupt flag).
#include <algorithm>
#include <stdexcept>

#include "formats/bios.h"
#include "formats/io_ports.h"
#include "sim/bios/bios.h"
#include "sim/machine_impl.h"
#include "sim/scoped_flag.h"

namespace sim {
namespace {

using formats::Port;
using formats::PortNumber;

// What ReadPort answers for a port with nothing to read behind it: OplData, TimerControl and port
// numbers outside the Port enum.
constexpr std::uint8_t kOpenBus = 0xFF;

// Where the program is when a hardware interrupt is taken.
constexpr FarPtr kInterruptedAt{0x0000, Machine::kProgramSegment};

// A lookup key for the code map, not a physical address: 0800:0010 gives 08000010h and 0801:0000
// gives 08010000h, two keys for the same byte of real-mode memory. A vector must therefore hold
// the same segment and offset that InstallCode was given.
constexpr std::uint32_t Linear(FarPtr p) { return std::uint32_t{p.segment} << 16 | p.offset; }

}  // namespace

// The devices are built from the member `options`, since `o` has already been moved from. Members
// initialize in declaration order, so `options` must stay declared ahead of `vga` and `opl`.
Machine::Impl::Impl(Options o)
    : options(std::move(o)),
      vga(options.render),
      opl(options.oplCore, options.synthesize),
      vectors(kPowerOnVectors) {
    // Throws std::invalid_argument for an unsupported Options::textRows, so such a Machine is
    // never constructed.
    LoadPowerOnScreen();
    UpdateNextEvent();
}

// ---- Clock -----------------------------------------------------------------

void Machine::Impl::UpdateNextEvent() {
    // nextEvent caches the earliest of the next frame, the next timer tick and the first scheduled
    // key. The other calls compare `now` with this value alone, so whatever moves one of the three
    // sources must call this again, or the event is handled at the wrong time.
    nextEvent = std::min(vga.FrameCompleteTime(), pic.NextTick());
    if (!scheduledKeys.empty()) nextEvent = std::min(nextEvent, scheduledKeys.begin()->first);
}

// Out of line, as are the interrupts below: port accesses inline only the
// comparison that finds nothing due.
[[gnu::noinline]] void Machine::Impl::HandleDueEvents() {
    // One step of the clock can pass several events; they are handled in time order until the next
    // one lies after `now`. At equal times a frame goes first, then the tick, then a key.
    while (nextEvent <= now) {
        const Nanoseconds frameAt = vga.FrameCompleteTime();
        if (frameAt <= nextEvent) {
            const Frame& frame = vga.CompleteFrame();
            // The sound is brought up to the frame's own completion time, not to `now`, and before
            // the callbacks, so they find the samples that belong to the frame.
            if (options.synthesize) opl.RunUntil(frameAt);
            // The callbacks may observe the machine and schedule keys, so nextEvent must already
            // be past this frame when they run.
            UpdateNextEvent();
            for (const auto& callback : frameCallbacks) callback(frame);
        } else if (pic.NextTick() <= nextEvent) {
            // This and KeyFalls below only raise a request. The service routines run later, from
            // TakeInterrupts, so a tick or key that falls while interrupts are disabled waits
            // there.
            pic.TickFalls();
        } else {
            const auto first = scheduledKeys.begin();
            pic.KeyFalls(first->second);
            scheduledKeys.erase(first);
        }
        UpdateNextEvent();
    }
}

// Serves requests until the controller has none to give. Servicing takes time itself, so a request
// that arises meanwhile can be picked up by the same loop. The in-service mark is held for one
// pass, until that interrupt's handler has returned.
[[gnu::noinline]] void Machine::Impl::TakeInterrupts() {
    while (const auto request = pic.Acknowledge()) {
        const ScopedFlag inService = pic.InService(request->irq);
        switch (request->irq) {
            case PicTimer::Irq::Timer: ServiceTimer(); break;
            case PicTimer::Irq::Keyboard: ServiceKeyboard(request->key); break;
        }
    }
}

// Lets time pass in steps that end at each event, so a handler runs when its event falls and not
// after the whole duration. With 5000 ns to spend and an event 2000 ns ahead, the first step is
// 2000 and 3000 remain. Time used by interrupt service moves `now` but is not taken off
// `duration`: it comes on top.
void Machine::Impl::Work(Nanoseconds duration) {
    if (now >= nextEvent) HandleDueEvents();
    if (InterruptsWaiting()) TakeInterrupts();
    while (duration > 0) {
        const Nanoseconds step = std::min(duration, nextEvent - now);
        now += step;
        duration -= step;
        if (now >= nextEvent) HandleDueEvents();
        if (InterruptsWaiting()) TakeInterrupts();
    }
}

std::uint8_t Machine::Impl::PollStatus(std::uint8_t mask, std::uint8_t equals) {
    // The reads of the loop sample 3DAh at now, now + 1 us, ...; only the
    // first differing one matters, unless an event falls before it: then the
    // loop stops at the end of the read during which it falls, the event is
    // handled (and interrupts taken), and the loop goes on from there.
    const Nanoseconds limit = now + kPollLimit;
    while (true) {
        const Nanoseconds start = now;
        // Asked again on each pass, because a handled event or an interrupt handler may have moved
        // the clock or changed the device. The limit stays the one set on entry, so events do not
        // extend it.
        const Nanoseconds change = vga.NextStatusChange(start, mask, equals);
        if (change > limit) throw std::runtime_error("program hang: polling 3DAh for a status that never comes");
        // Unsigned: the change is never before the start.
        const auto reads = static_cast<Nanoseconds>((static_cast<std::uint64_t>(change - start) + kPortAccessTime - 1) /
                                                     kPortAccessTime);
        // Rounds the change up to the next read. A change 2500 ns after the start gives (2500 +
        // 999) / 1000 = 3, so the read at start + 3000 sees it; a change at the start itself gives
        // 0 and the first read sees it.
        const Nanoseconds sampleAt = start + reads * kPortAccessTime;
        if (nextEvent <= sampleAt) {
            // Rounds up to the end of the read in progress: an event 1200 ns after the start gives
            // 2 reads, so it is handled at start + 2000. An event exactly at the start would give
            // 0, hence the minimum of one read below.
            const Nanoseconds readsBefore = (nextEvent - start + kPortAccessTime - 1) / kPortAccessTime;
            now = start + std::max<Nanoseconds>(readsBefore, 1) * kPortAccessTime;
            HandleDueEvents();
            if (InterruptsWaiting()) TakeInterrupts();
            continue;
        }
        const std::uint8_t value = vga.StatusAt(sampleAt);
        // The read that ends the loop costs a port access too. Its value was sampled before that
        // time passed, so interrupts taken afterwards do not alter the answer.
        now = sampleAt;
        Advance(kPortAccessTime);
        if (InterruptsWaiting()) TakeInterrupts();
        if ((value & mask) != equals) return value;
    }
}

// ---- Interrupts -------------------------------------------------------------

void Machine::Impl::RunVector(std::uint8_t vector, FarPtr returnAddress) {
    // The vector is looked up at each interrupt, so a SetVector call counts from the next one on.
    // A vector whose address has no installed code does nothing and takes no time here.
    const auto found = code.find(Linear(vectors[vector]));
    if (found == code.end()) return;
    const Code handler = found->second;  // the handler may install other code
    InterruptFrame frame{0, returnAddress};
    // As on a real CPU, the handler starts with interrupts disabled, and the flag is put back when
    // it returns. A handler that calls SetInterruptFlag(true) lets other interrupts nest inside
    // it. What it writes to `frame` is not read back.
    const ScopedFlag flags = pic.ScopedInterruptFlag(false);
    handler(frame);
}

void Machine::Impl::ServiceTimer() {
    // The service time passes before the program's handler runs, so the handler sees a clock 5 us
    // past the moment the interrupt was taken.
    Advance(kTimerServiceTime);
    RunVector(formats::kUserTick, kInterruptedAt);
}

void Machine::Impl::ServiceKeyboard(KeyEvent event) {
    Advance(kKeyboardServiceTime);
    if (event.ctrlBreak) {
        // Typed-ahead keys are dropped before the handler runs. Control then goes on to the Put
        // below, so the buffer also receives the Ctrl-Break word, 0000h.
        keyBuffer.Clear();
        RunVector(formats::kCtrlBreak, kInterruptedAt);
    }
    // Put fails on a full buffer: the key is lost and counted as a beep.
    if (!keyBuffer.Put(event.word)) ++beeps;
}

// ---- Ports ------------------------------------------------------------------

std::uint8_t Machine::Impl::ReadPort(std::uint16_t port) {
    // There is no default case: unlisted ports leave the switch and read as open bus. The DAC read
    // index port differs by direction: reading it gives the DAC state, writing it sets the read
    // index.
    switch (static_cast<Port>(port)) {
        case Port::InputStatus1: return vga.ReadStatus(now);
        case Port::DacData: return vga.ReadDacData();
        case Port::DacReadIndex: return vga.ReadDacState();
        case Port::DacWriteIndex: return vga.ReadDacWriteIndex();
        case Port::OplIndex: return opl.ReadStatus(now);
        case Port::OplData: break;
        case Port::TimerCounter0: return pic.ReadCounter(now);
        case Port::TimerControl: break;
    }
    return kOpenBus;
}

void Machine::Impl::WritePort(std::uint16_t port, std::uint8_t value) {
    // Raster effects write the DAC's data port several times a scan line.
    if (port == PortNumber(Port::DacData)) [[likely]] {
        vga.WriteDacData(now, value);
        return;
    }
    switch (static_cast<Port>(port)) {
        case Port::DacData: vga.WriteDacData(now, value); return;
        case Port::DacWriteIndex: vga.WriteDacWriteIndex(value); return;
        case Port::DacReadIndex: vga.WriteDacReadIndex(value); return;
        case Port::OplIndex: opl.WriteIndex(now, value); return;
        case Port::OplData: opl.WriteData(now, value); return;
        case Port::InputStatus1: return;
        case Port::TimerCounter0:
            // A write that changes the tick's timing moves one of the sources of nextEvent, which
            // must then be recomputed.
            if (pic.WriteCounter(now, value)) UpdateNextEvent();
            return;
        case Port::TimerControl: pic.WriteControl(now, value); return;
    }
}

// ---- Machine: CPU side ------------------------------------------------------

Machine::Machine(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}
// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
Machine::~Machine() = default;

// The order shared by most CPU-side calls: due events first, then the access at the present time,
// then its cost, then interrupts. The value is sampled before the interrupts, so a handler cannot
// change what this read returns.
std::uint8_t Machine::In(std::uint16_t port) {
    Impl& m = *impl_;
    if (m.now >= m.nextEvent) m.HandleDueEvents();
    const std::uint8_t value = m.ReadPort(port);
    m.Advance(kPortAccessTime);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
    return value;
}

void Machine::Out(std::uint16_t port, std::uint8_t value) {
    Impl& m = *impl_;
    if (m.now >= m.nextEvent) m.HandleDueEvents();
    m.WritePort(port, value);
    m.Advance(kPortAccessTime);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
}

std::uint8_t Machine::PollWhile(std::uint16_t port, std::uint8_t mask, std::uint8_t equals) {
    Impl& m = *impl_;
    if (m.now >= m.nextEvent) m.HandleDueEvents();
    if (m.InterruptsWaiting()) m.TakeInterrupts();
    if (port == PortNumber(Port::InputStatus1)) [[likely]] return m.PollStatus(mask, equals);
    return PollPort(port, mask, equals);
}

// The limit is tested after the value, so a read that differs is returned even when it comes late.
// At 1 us a read, a hang takes up to about 60 million passes to show, which PollStatus avoids for
// 3DAh.
std::uint8_t Machine::PollPort(std::uint16_t port, std::uint8_t mask, std::uint8_t equals) {
    const Nanoseconds limit = impl_->now + kPollLimit;
    while (true) {
        const std::uint8_t value = In(port);
        if ((value & mask) != equals) return value;
        if (impl_->now > limit) throw std::runtime_error("program hang: polling a port whose value does not change");
    }
}

std::uint8_t Machine::ReadVideo(std::uint32_t offset) {
    Impl& m = *impl_;
    if (m.now >= m.nextEvent) m.HandleDueEvents();
    const std::uint8_t value = m.vga.ReadText(offset);
    m.Advance(kVideoAccessTime);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
    return value;
}

void Machine::WriteVideo(std::uint32_t offset, std::uint8_t value) {
    Impl& m = *impl_;
    if (m.now >= m.nextEvent) m.HandleDueEvents();
    // The write is stamped with the time before its cost, so the display can tell which part of
    // the frame it precedes.
    m.vga.WriteText(m.now, offset, value);
    m.Advance(kVideoAccessTime);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
}

std::uint8_t Machine::ReadBiosData(std::uint16_t offset) {
    Impl& m = *impl_;
    if (m.now >= m.nextEvent) m.HandleDueEvents();
    const std::uint8_t value = offset < BiosData::kBytes ? m.bios.bytes[offset] : 0;
    m.Advance(kMemoryAccessTime);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
    return value;
}

void Machine::WriteBiosData(std::uint16_t offset, std::uint8_t value) {
    Impl& m = *impl_;
    if (m.now >= m.nextEvent) m.HandleDueEvents();
    if (offset < BiosData::kBytes) m.bios.bytes[offset] = value;
    m.Advance(kMemoryAccessTime);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
}

// Takes no time. Requests held back while the flag was clear are served before this returns when
// it is set.
void Machine::SetInterruptFlag(bool enabled) {
    Impl& m = *impl_;
    if (m.now >= m.nextEvent) m.HandleDueEvents();
    m.pic.SetInterruptFlag(enabled);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
}

bool Machine::InterruptFlag() const { return impl_->pic.InterruptFlag(); }

void Machine::Spend(Nanoseconds duration) { impl_->Work(duration); }

namespace {

constexpr std::uint32_t kParagraph = 16;
// The first mapped block: right above the program's own 64 KiB segment.
constexpr std::uint32_t kFirstDataLinear = (std::uint32_t{Machine::kProgramSegment} + 0x1000) * kParagraph;

// The physical real-mode address, unlike Linear above: 1800:0000 gives 18000h, which is also where
// the first mapped block goes.
constexpr std::uint32_t LinearAddress(FarPtr p) { return std::uint32_t{p.segment} * kParagraph + p.offset; }

}  // namespace

FarPtr Machine::MapData(std::span<const std::uint8_t> bytes) {
    Impl& m = *impl_;
    std::uint32_t linear = kFirstDataLinear;
    for (const Impl::MappedData& block : m.mappedData) {
        // The same bytes means the same pointer and length; equal contents elsewhere get a block
        // of their own.
        if (block.bytes.data() == bytes.data() && block.bytes.size() == bytes.size()) {
            return {0, static_cast<std::uint16_t>(block.linear / kParagraph)};
        }
        // Rounds the block up to whole paragraphs, so the next one can start at offset 0 of a
        // segment: 20 bytes at 18000h occupy 32, and the next block gets 1802:0000.
        linear = block.linear + static_cast<std::uint32_t>((block.bytes.size() + kParagraph - 1) / kParagraph * kParagraph);
    }
    // Real mode reaches 1 MiB; a block must fit below it.
    if (linear + bytes.size() > 0x100000) throw std::length_error("MapData: no room below 1 MiB");
    m.mappedData.push_back({linear, bytes});
    return {0, static_cast<std::uint16_t>(linear / kParagraph)};
}

void Machine::ReadData(FarPtr address, std::uint16_t offset, std::span<std::uint8_t> out) const {
    // The sum is made in 32 bits, so an offset does not wrap at 64 KiB as it would within a
    // segment.
    const std::uint32_t at = LinearAddress(address) + offset;
    for (const Impl::MappedData& block : impl_->mappedData) {
        if (at < block.linear || at - block.linear > block.bytes.size()) continue;
        const std::size_t first = at - block.linear;
        // A read must fit in the block it starts in. The check precedes the copy, so `out` is
        // untouched when this throws.
        if (out.size() > block.bytes.size() - first) break;
        std::copy_n(block.bytes.begin() + static_cast<std::ptrdiff_t>(first), out.size(), out.begin());
        return;
    }
    throw std::out_of_range("ReadData: " + std::to_string(out.size()) + " bytes at linear address " +
                            std::to_string(at) + " lie outside the program's mapped data");
}

// Replaces whatever was installed at the address. The code runs when a vector holding exactly this
// segment and offset is used.
void Machine::InstallCode(FarPtr address, Code code) { impl_->code[Linear(address)] = std::move(code); }

void Machine::RaiseException(std::uint8_t vector, FarPtr faultAddress) {
    Impl& m = *impl_;
    if (m.now >= m.nextEvent) m.HandleDueEvents();
    // Goes straight to the vector without asking the interrupt controller, so an exception runs
    // its handler even while the interrupt flag is clear.
    m.RunVector(vector, faultAddress);
    if (m.InterruptsWaiting()) m.TakeInterrupts();
}

// ---- Machine: outside world -------------------------------------------------

void Machine::ScheduleKey(Nanoseconds at, std::uint16_t keyWord) {
    // A time at or before `now` is accepted: the key is then due at once, and the next call that
    // handles events delivers it.
    impl_->scheduledKeys.emplace(at, KeyEvent{false, keyWord});
    impl_->UpdateNextEvent();
}

void Machine::ScheduleCtrlBreak(Nanoseconds at) {
    impl_->scheduledKeys.emplace(at, KeyEvent{true, 0x0000});
    impl_->UpdateNextEvent();
}

void Machine::OnFrame(std::function<void(const Frame&)> callback) {
    // Callbacks run in the order they were added. One must not add another while it runs, since
    // HandleDueEvents is then walking this container.
    impl_->frameCallbacks.push_back(std::move(callback));
}

}  // namespace sim
