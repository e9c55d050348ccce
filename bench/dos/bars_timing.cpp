// BARSTIME.EXE: the raster bars' frame loop as the intro runs it (DrawBars,
// the key test, ShowBars, with the music playing), timed on the PC it runs
// on. Prints to standard output, after the screen is handed back:
//   frames F dropped D (D1 with a timer tick served) slack min/median/max us
// A frame is dropped when ShowBars misses a retrace: the refresh shows the
// entry black. The slack is the time left between the end of the key test
// and the start of the retrace; ShowBars begins at the next frame's first
// line, so up to 37 lines (1.2 ms) after it.
#include <array>

#include "effects/palette.h"
#include "effects/raster_bars.h"
#include "intro/release.h"
#include "platform/console.h"
#include "platform/dos/far_memory.h"
#include "platform/hw.h"
#include "platform/music/music.h"
#include "platform/runtime.h"

namespace {

//   43h  PIT command: B4h = channel 2, low then high byte, mode 2, binary
//                     80h = latch channel 2
//   42h  channel 2 count
//   61h  bit 0: channel 2 gate, bit 1: speaker data (kept off)
enum Port : std::uint16_t { kChannel2 = 0x42, kPitCommand = 0x43, kSystemControl = 0x61 };
constexpr std::uint8_t kChannel2Mode2 = 0xB4;
constexpr std::uint8_t kLatchChannel2 = 0x80;

constexpr int kFrames = 700;  // 10 s at 70 Hz
// 1193182 Hz clocks from the start of a vertical retrace (line 412) to the
// blanking after line 349, where ShowBars returns: 386.8 lines of 31.78 us.
constexpr std::uint32_t kRetraceToLastLine = 14665;
constexpr std::uint32_t kFrameClocks = 17025;  // 14.27 ms

std::uint8_t InByte(std::uint16_t port) {
    std::uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}
void OutByte(std::uint16_t port, std::uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port)); }

// Channel 2 as a free-running 16-bit clock (mode 2 wraps every 54.9 ms).
void StartClock() {
    OutByte(kSystemControl, static_cast<std::uint8_t>((InByte(kSystemControl) & ~0x02) | 0x01));
    OutByte(kPitCommand, kChannel2Mode2);
    OutByte(kChannel2, 0);
    OutByte(kChannel2, 0);
}

std::uint16_t Now() {
    OutByte(kPitCommand, kLatchChannel2);
    const std::uint8_t low = InByte(kChannel2);
    const std::uint8_t high = InByte(kChannel2);
    return static_cast<std::uint16_t>(-(low | high << 8));  // counts down
}

std::uint8_t TickCount() {
    constexpr std::uint16_t kBiosDataSegment = 0x40, kTimerTicks = 0x6C;
    return hw::dos::ReadFarByte(kBiosDataSegment, kTimerTicks);
}

void Print(const char* text) {
    while (*text != '\0') hw::DosWriteChar(*text++);
}

void PrintNumber(std::int32_t value) {
    if (value < 0) {
        hw::DosWriteChar('-');
        value = -value;
    }
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) hw::DosWriteChar(digits[--n]);
}

std::int32_t Microseconds(std::int32_t clocks) { return clocks * 838 / 1000; }

struct Timing {
    std::array<std::int16_t, kFrames> slack{};  // clocks
    int dropped = 0;
    int droppedWithTick = 0;
};

Timing timing;

void Measure() {
    effects::SetTextMode();
    const intro::Release release = intro::LoadedRelease();
    platform::StartMusic(release.MusicModule);
    hw::CopyToVideo(0, release.TitlePicture);
    for (std::uint16_t cell = 0; cell < 2000; ++cell) hw::WriteVideo(static_cast<std::uint16_t>(2 * cell + 1), 7);

    effects::RasterBarsEffect bars{.BarColorIndex = 7};
    bars.BarPhase = {0, 25, 50};
    bars.BuildSineTable();
    StartClock();

    bars.DrawBars();
    bars.ShowBars();
    std::uint16_t shown = Now();
    for (int frame = 0; frame < kFrames; ++frame) {
        const std::uint8_t ticks = TickCount();
        bars.DrawBars();
        platform::KeyWaiting();
        const std::uint16_t workDone = Now();
        bars.ShowBars();
        const std::uint16_t next = Now();
        const auto interval = static_cast<std::uint16_t>(next - shown);
        const int refreshes = (interval + kFrameClocks / 2) / kFrameClocks;
        if (refreshes > 1) {
            timing.dropped += refreshes - 1;
            if (TickCount() != ticks) timing.droppedWithTick += refreshes - 1;
        }
        // When a retrace was missed the slack is negative: the work ended
        // after the retrace ShowBars should have caught.
        const std::int32_t wait = static_cast<std::uint16_t>(next - workDone);
        timing.slack[frame] = static_cast<std::int16_t>(wait - kRetraceToLastLine -
                                                        (refreshes > 1 ? (refreshes - 1) * kFrameClocks : 0));
        shown = next;
    }

    platform::StopMusic();
    effects::SetTextMode();

    // Median by counting: the slack values are small.
    std::int16_t least = timing.slack[0], most = timing.slack[0];
    for (const std::int16_t s : timing.slack) {
        if (s < least) least = s;
        if (s > most) most = s;
    }
    std::int16_t median = least;
    for (std::int32_t candidate = least; candidate <= most; ++candidate) {
        int below = 0;
        for (const std::int16_t s : timing.slack) below += s <= candidate;
        if (below * 2 >= kFrames) {
            median = static_cast<std::int16_t>(candidate);
            break;
        }
    }
    Print("frames ");
    PrintNumber(kFrames);
    Print(" dropped ");
    PrintNumber(timing.dropped);
    Print(" (");
    PrintNumber(timing.droppedWithTick);
    Print(" with a timer tick served) slack min/median/max us ");
    PrintNumber(Microseconds(least));
    Print("/");
    PrintNumber(Microseconds(median));
    Print("/");
    PrintNumber(Microseconds(most));
    Print("\r\n");
}

}  // namespace

// The music's start-up stops the music on every way out.
extern "C" [[noreturn]] void DosMain() {
    platform::RunProgram(platform::MusicStartup, Measure);
}
