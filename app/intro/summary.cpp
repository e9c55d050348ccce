/*
 * Turns a stopped machine into a Summary, and a Summary into a JSON file. Observe fills in what
 * the machine itself can tell; the outcome, the error and any status other than the program's exit
 * code are for the caller to set before WriteSummary. ToJson builds the whole text in memory, so
 * the file is written in one call.
 */
#include "app/intro/summary.h"

#include <cstdio>

#include "app/common/output_file.h"

namespace app {
namespace {

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x80) {
            // DOS output is code page 437: bytes above 7Fh are kept as their code.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string_view OutcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Exited: return "exited";
    case Outcome::TimedOut: return "timed_out";
    case Outcome::Failed: return "failed";
    case Outcome::Interrupted: return "interrupted";
    }
    return "failed";
}

std::string_view Bool(bool value) { return value ? "true" : "false"; }

}  // namespace

Summary Observe(sim::Machine& machine) {
    Summary s;
    // For a program that has not exited, exitCode stays empty (null in the JSON) and status stays
    // 0.
    if (machine.Exited()) {
        s.exitCode = machine.ExitCode();
        s.status = machine.ExitCode();
    }
    s.virtualSeconds = static_cast<double>(machine.Now()) / static_cast<double>(sim::kSecond);
    s.frames = machine.FramesCompleted();
    s.ticks = machine.TicksDelivered();
    s.oplSilent = machine.Opl().Silent();
    s.interruptsEnabled = machine.InterruptFlag();
    s.keysLeft = machine.KeysWaiting();
    s.textMode = machine.InTextMode3();
    s.paletteDefault = machine.DacIsDefault();
    s.cursorVisible = machine.CursorVisible();
    s.dosOutput = machine.DosOutput();
    // Last: reading a vector is a DOS call, which costs virtual time.
    s.vectorsRestored = true;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the
    // loop.
    for (int v = 0; v < 256; ++v) {
        const auto vector = static_cast<std::uint8_t>(v);
        if (!(machine.GetVector(vector) == machine.VectorAtPowerOn(vector))) s.vectorsRestored = false;
    }
    return s;
}

std::string ToJson(const Summary& s) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.6f", s.virtualSeconds);
    std::string json = "{\n";
    // `value` goes in as it stands, so text must pass through Quoted first; `last` drops the
    // comma, which JSON does not allow before the closing brace.
    const auto field = [&json](std::string_view name, std::string_view value, bool last = false) {
        json += "  \"";
        json += name;
        json += "\": ";
        json += value;
        json += last ? "\n" : ",\n";
    };
    field("outcome", Quoted(OutcomeName(s.outcome)));
    field("exit_code", s.exitCode ? std::to_string(*s.exitCode) : "null");
    field("status", std::to_string(s.status));
    // The key is left out when there is no error, so readers must not count on it.
    if (!s.error.empty()) field("error", Quoted(s.error));
    field("virtual_seconds", seconds);
    field("frames", std::to_string(s.frames));
    field("ticks", std::to_string(s.ticks));
    field("vectors_restored", Bool(s.vectorsRestored));
    field("opl_silent", Bool(s.oplSilent));
    field("interrupts_enabled", Bool(s.interruptsEnabled));
    field("keys_left", std::to_string(s.keysLeft));
    field("text_mode", Bool(s.textMode));
    field("palette_default", Bool(s.paletteDefault));
    field("cursor_visible", Bool(s.cursorVisible));
    field("dos_output", Quoted(s.dosOutput), true);
    return json + "}\n";
}

void WriteSummary(const std::filesystem::path& path, const Summary& summary) {
    const std::string json = ToJson(summary);
    app_common::WriteWholeFile(path, std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
}

}  // namespace app
