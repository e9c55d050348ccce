#!/usr/bin/env python3
"""Wrote the first version of assets/music.score.

The committed score is the source; this script only shows how its patterns
were laid out (chords, bass, drums, lead phrases). Running it overwrites the
score with that first version: python3 tools/score/compose.py > assets/music.score
"""

ROWS, CHANNELS, BAR = 64, 9, 16
LEAD, ECHO, BASS, PAD_LOW, PAD_HIGH, ARP, KICK, SNARE, HAT = range(9)
NAMES = ["C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"]
PITCH = {n: i for i, n in enumerate(["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"])}

# Chords as (root pitch class, chord tones as pitch classes).
CHORDS = {
    "Am": (9, [9, 0, 4]), "F": (5, [5, 9, 0]), "C": (0, [0, 4, 7]),
    "G": (7, [7, 11, 2]), "E": (4, [4, 8, 11]), "Dm": (2, [2, 5, 9]),
    "Em": (4, [4, 7, 11]),
}


def midi(name):  # "A4" -> semitone number, C-0 = 0
    return PITCH[name[:-1]] + 12 * int(name[-1])


def word(semitone):
    return NAMES[semitone % 12] + str(semitone // 12)


class Pattern:
    def __init__(self, number, title, chords):
        self.number, self.title, self.chords = number, title, chords
        self.cells = [[["...", ".."] for _ in range(CHANNELS)] for _ in range(ROWS)]

    def note(self, row, ch, note, effect=".."):
        self.cells[row][ch] = [note, effect]

    def effect(self, row, ch, effect):
        self.cells[row][ch][1] = effect

    def instrument(self, row, ch, number):
        self.cells[row][ch] = ["ins", str(number)]

    def text(self):
        out = [f"\npattern {self.number}   ; {self.title}: " + " | ".join(self.chords)]
        for r, row in enumerate(self.cells):
            cells = [f"{n} {e}".ljust(6) for n, e in row]
            line = f"{r:02d} | " + " | ".join(cells).rstrip()
            if r % BAR == 0:
                line += f"   ; bar {r // BAR + 1}: {self.chords[r // BAR]}"
            out.append(line)
        return "\n".join(out) + "\n"


def phrase(p, ch, text, start=0, echo=None):
    """Notes "A4/3 C5/2 r/4": name/length in rows; r rests (key off)."""
    row = start
    for item in text.split():
        name, length = item.split("/")
        if row < ROWS:
            p.note(row, ch, "===" if name == "r" else word(midi(name)))
            if echo is not None and row + 3 < ROWS and p.cells[row + 3][echo][0] == "...":
                p.note(row + 3, echo, "===" if name == "r" else word(midi(name)))
        row += int(length)
    assert row == ROWS or start, (p.number, ch, row)


def bass(p, style="drive"):
    for bar, chord in enumerate(p.chords):
        root = 24 + CHORDS[chord][0]  # octave 2
        if root > 24 + 7:
            root -= 12
        base = bar * BAR
        if style == "whole":
            p.note(base, BASS, word(root))
            continue
        steps = [root, root, root + 12, root, root, root + 12, root, root + 7]
        if style == "intro":
            steps = [root, None, root + 12, None, root, None, root + 12, root + 7]
        for i, s in enumerate(steps):
            if s is not None:
                p.note(base + 2 * i, BASS, word(s))


# Pad voicings: the chord's third and fifth (E: third and seventh, for the
# pull of G#-D into A-C) placed around D-5.
VOICINGS = {"Am": ("C5", "E5"), "F": ("A4", "C5"), "C": ("G4", "E5"),
            "G": ("B4", "D5"), "E": ("G#4", "D5"), "Dm": ("A4", "F5"),
            "Em": ("B4", "G5")}


def pads(p):
    previous = None
    for bar, chord in enumerate(p.chords):
        voicing = VOICINGS[chord]
        for ch, name in zip((PAD_LOW, PAD_HIGH), voicing):
            if previous is None or previous[ch - PAD_LOW] != name:
                p.note(bar * BAR, ch, word(midi(name)))
        previous = voicing


def arp(p, pattern="up"):
    for bar, chord in enumerate(p.chords):
        tones = sorted(CHORDS[chord][1], key=lambda t: (t - CHORDS[chord][0]) % 12)
        root = 48 + CHORDS[chord][0]  # octave 4
        line = [root + (t - CHORDS[chord][0]) % 12 for t in tones]
        cycle = line + [root + 12, line[1] + 12, root + 12, line[2], line[1]]
        for i in range(BAR):
            p.note(bar * BAR + i, ARP, word(cycle[i % len(cycle)]))


def drums(p, kick="four", snare=True, hats=True, bars=range(4)):
    for bar in bars:
        base = bar * BAR
        kicks = {"four": [0, 4, 8, 12], "half": [0, 8], "break": [0, 8, 10]}[kick]
        for r in kicks:
            p.note(base + r, KICK, "C-2")
        if snare:
            for r in (4, 12):
                p.note(base + r, SNARE, "C-4")
        if hats:
            for r in range(0, BAR, 2):
                p.note(base + r, HAT, "C-6", "A1" if r % 4 == 2 else "A4")


def tom_fill(p):
    """Last bar: toms replace the kick, snare in sixteenths."""
    for r in range(48, 64):
        p.cells[r][KICK] = ["...", ".."]
        p.note(r, SNARE, "C-4") if r % 2 == 0 or r >= 56 else None
    p.instrument(47, KICK, 13)
    for r, n in zip(range(48, 62, 2), ["F-3", "D-3", "C-3", "A-2", "G-2", "F-2", "D-2"]):
        p.note(r, KICK, n)
    p.instrument(63, KICK, 6)


def snare_fill(p):
    for r in range(56, 64):
        p.note(r, SNARE, "C-4")


def crash_next(p):
    p.instrument(63, HAT, 11)


def crash_here(p):
    p.note(0, HAT, "C-6", "A0")
    p.instrument(1, HAT, 8)


INSTRUMENTS = """\
; Instruments 0-8 are the channels' sounds from the start (channel c gets
; instrument c); 11-13 are changed to in the patterns.
; Operator fields: mult (0 = x1/2), atten (0 loudest .. 63, 0.75 dB steps),
; ksl (dB per octave), attack/decay/sustain/release (0-15, higher = faster,
; sustain 0 loudest), wave 0-3; flags am, vib, sustained (hold to key off),
; ksr. Channel: feedback 0-7, connection fm|additive, finetune (F-number +).

instrument 0 lead          ; bright FM lead, a little vibrato
  carrier   mult=1 atten=0  ksl=0 attack=15 decay=2 sustain=3 release=6 wave=0 vib sustained
  modulator mult=1 atten=26 ksl=0 attack=13 decay=3 sustain=5 release=5 wave=1 sustained
  channel   feedback=5 connection=fm finetune=0

instrument 1 echo          ; the lead, softer and darker, three rows late
  carrier   mult=1 atten=12 ksl=0 attack=15 decay=2 sustain=3 release=6 wave=0 vib sustained
  modulator mult=1 atten=32 ksl=0 attack=13 decay=3 sustain=5 release=5 wave=1 sustained
  channel   feedback=4 connection=fm finetune=1

instrument 2 bass          ; plucked FM bass
  carrier   mult=1 atten=0  ksl=0 attack=15 decay=3 sustain=4 release=8 wave=0 sustained
  modulator mult=1 atten=16 ksl=0 attack=15 decay=5 sustain=7 release=8 wave=0 sustained
  channel   feedback=6 connection=fm finetune=0

instrument 3 pad           ; slow soft pad
  carrier   mult=1 atten=10 ksl=0 attack=5 decay=1 sustain=2 release=4 wave=0 vib sustained
  modulator mult=2 atten=30 ksl=0 attack=4 decay=2 sustain=3 release=4 wave=0 sustained
  channel   feedback=3 connection=fm finetune=0

instrument 4 pad2          ; the pad, detuned a touch
  carrier   mult=1 atten=10 ksl=0 attack=5 decay=1 sustain=2 release=4 wave=0 vib sustained
  modulator mult=2 atten=30 ksl=0 attack=4 decay=2 sustain=3 release=4 wave=0 sustained
  channel   feedback=3 connection=fm finetune=2

instrument 5 arp           ; short bright pluck for the arpeggio
  carrier   mult=2 atten=5  ksl=1.5 attack=15 decay=6 sustain=9 release=7 wave=0
  modulator mult=4 atten=28 ksl=0 attack=15 decay=6 sustain=8 release=7 wave=0
  channel   feedback=4 connection=fm finetune=0

instrument 6 kick          ; low thump: modulation that dies at once
  carrier   mult=1 atten=0  ksl=0 attack=15 decay=7 sustain=15 release=7 wave=0
  modulator mult=1 atten=10 ksl=0 attack=15 decay=10 sustain=15 release=10 wave=0
  channel   feedback=2 connection=fm finetune=0

instrument 7 snare         ; noise from a self-modulating modulator
  carrier   mult=2 atten=2  ksl=0 attack=15 decay=7 sustain=15 release=7 wave=0
  modulator mult=7 atten=0  ksl=0 attack=15 decay=7 sustain=15 release=7 wave=0
  channel   feedback=7 connection=fm finetune=0

instrument 8 hihat         ; very short high noise
  carrier   mult=5 atten=4  ksl=0 attack=15 decay=9 sustain=15 release=9 wave=0
  modulator mult=15 atten=0 ksl=0 attack=15 decay=9 sustain=15 release=9 wave=0
  channel   feedback=7 connection=fm finetune=0

instrument 11 crash        ; the hi-hat noise, ringing longer
  carrier   mult=10 atten=2 ksl=0 attack=15 decay=5 sustain=15 release=5 wave=0
  modulator mult=15 atten=0 ksl=0 attack=15 decay=4 sustain=15 release=4 wave=0
  channel   feedback=7 connection=fm finetune=0

instrument 12 brass        ; swelling counter voice of the bridge
  carrier   mult=1 atten=6  ksl=0 attack=10 decay=2 sustain=2 release=5 wave=0 vib sustained
  modulator mult=1 atten=22 ksl=0 attack=9 decay=2 sustain=2 release=5 wave=0 sustained
  channel   feedback=6 connection=fm finetune=0

instrument 13 tom          ; tuned drum for the fills
  carrier   mult=1 atten=0  ksl=0 attack=15 decay=6 sustain=15 release=6 wave=0
  modulator mult=1 atten=14 ksl=0 attack=15 decay=8 sustain=15 release=8 wave=0
  channel   feedback=3 connection=fm finetune=0
"""

ORDER = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 7, 8, 9, 10, 11, 12, 11, 12,
         7, 8, 9, 10, 7, 8, 9, 10, 11, 12, 11, 12, 13, 14, 15]

THEME = {
    7: "A4/3 C5/3 E5/2 A5/4 G5/2 E5/2  F5/6 E5/2 C5/4 A4/4  "
       "G4/2 C5/2 E5/2 G5/4 F5/2 E5/2 D5/2  D5/8 B4/4 G4/4",
    8: "A4/3 C5/3 E5/2 A5/4 B5/2 C6/2  C6/4 A5/4 F5/4 A5/2 G5/2  "
       "G5/3 E5/3 C5/2 E5/2 G5/2 C6/4  B5/6 G#5/2 E5/4 r/4",
    9: "A5/4 C6/4 A5/2 G5/2 F5/4  G5/4 B5/4 D6/4 B5/2 G5/2  "
       "E5/6 G5/2 B5/4 A5/2 G5/2  A5/12 r/4",
    10: "D5/2 F5/2 A5/4 D6/4 C6/2 A5/2  C6/6 A5/2 F5/4 A5/4  "
        "G#5/4 B5/4 E6/4 D6/2 B5/2  G#5/8 E5/4 B4/4",
}


def main():
    patterns = []

    def make(number, title, chords):
        p = Pattern(number, title, chords)
        patterns.append(p)
        return p

    intro = ["Am", "F", "C", "G"]
    p = make(0, "intro: kick, hi-hat and bass", intro)
    p.effect(0, LEAD, "F1")  # speed 2: a row every two ticks
    drums(p, kick="half", snare=False)
    bass(p, "intro")

    p = make(1, "intro: the snare joins, the bass drives", intro)
    drums(p, kick="break")
    bass(p)

    p = make(2, "intro: pads", intro)
    drums(p, kick="break")
    bass(p)
    pads(p)

    p = make(3, "intro: arpeggio", intro)
    drums(p)
    bass(p)
    pads(p)
    arp(p)

    p = make(4, "intro: first lead phrase, with echo", intro)
    drums(p)
    bass(p)
    pads(p)
    arp(p)
    phrase(p, LEAD, "E5/8 A5/4 G5/4  F5/8 C5/8  E5/8 G5/4 E5/4  D5/12 r/4", echo=ECHO)

    p = make(5, "intro: second lead phrase", intro)
    drums(p)
    bass(p)
    pads(p)
    arp(p)
    phrase(p, LEAD, "C6/8 B5/4 A5/4  A5/8 F5/4 A5/4  G5/8 E5/4 G5/4  D6/8 B5/4 G5/4", echo=ECHO)

    p = make(6, "intro: rising line and tom fill into the theme", ["Am", "F", "G", "E"])
    drums(p)
    bass(p)
    pads(p)
    arp(p)
    phrase(p, LEAD, "A5/4 E5/4 A5/4 C6/4  C6/4 A5/4 F5/4 A5/4  "
                    "B5/4 G5/4 D5/4 G5/4  G#5/4 B5/4 E6/8", echo=ECHO)
    tom_fill(p)
    crash_next(p)

    theme_chords = {7: ["Am", "F", "C", "G"], 8: ["Am", "F", "C", "E"],
                    9: ["F", "G", "Em", "Am"], 10: ["Dm", "F", "E", "E"]}
    for n in (7, 8, 9, 10):
        p = make(n, "main theme", theme_chords[n])
        drums(p)
        bass(p)
        pads(p)
        arp(p)
        if n == 7:
            p.instrument(0, ECHO, 1)
            crash_here(p)
        phrase(p, LEAD, THEME[n], echo=ECHO)
        if n == 10:
            snare_fill(p)
            crash_next(p)

    bridge = {11: (["F", "G", "C", "Am"],
                   "C5/8 A4/4 C5/4  D5/8 B4/4 D5/4  E5/8 G5/4 E5/4  A5/12 G5/2 E5/2",
                   "A4/14 B4/16 G4/16 A4/16"),
              12: (["Dm", "Em", "F", "E"],
                   "F5/8 E5/4 D5/4  E5/8 D5/4 B4/4  C5/6 D5/2 E5/4 F5/4  E5/8 G#5/4 B5/4",
                   "A4/14 G4/16 A4/16 G#4/16")}
    for n, (chords, lead, counter) in bridge.items():
        p = make(n, "bridge: brass counter voice", chords)
        drums(p, kick="break")
        bass(p)
        pads(p)
        phrase(p, LEAD, lead)
        p.instrument(0, ECHO, 12)
        phrase(p, ECHO, counter, start=2)
        if n == 11:
            crash_here(p)
        else:
            snare_fill(p)
            crash_next(p)

    p = make(13, "ending: the theme falls", ["Am", "F", "Dm", "E"])
    crash_here(p)
    drums(p)
    p.cells[0][HAT] = ["C-6", "A0"]
    bass(p)
    pads(p)
    arp(p)
    p.instrument(0, ECHO, 1)
    phrase(p, LEAD, "E6/4 C6/4 A5/8  C6/4 A5/4 F5/8  F5/4 D5/4 A4/8  B4/4 G#4/4 E4/8", echo=ECHO)

    p = make(14, "ending: breakdown without drums", ["F", "G", "Am", "Am"])
    bass(p, "whole")
    pads(p)
    arp(p)
    phrase(p, LEAD, "A5/16 B5/16 C6/16 E5/12 r/4", echo=ECHO)

    p = make(15, "ending: drums return and lead back to the start", ["Dm", "E", "Am", "E"])
    drums(p, bars=range(3))
    bass(p)
    pads(p)
    arp(p)
    phrase(p, LEAD, "D5/8 F5/8  E5/8 G#5/8  A5/16  B5/8 r/8", echo=ECHO)
    tom_fill(p)
    for ch in (PAD_LOW, PAD_HIGH, ARP):
        p.note(60, ch, "===")
    p.note(62, BASS, "===")

    print("; Music of the intro: an HSC-Tracker module as a text score.")
    print("; A minor, 4/4, speed 2 (a row every two timer ticks, about 136 beats a")
    print("; minute), 16 rows a bar, 4 bars a pattern. Channels: 0 lead, 1 echo /")
    print("; counter voice, 2 bass, 3-4 pad, 5 arpeggio, 6 kick (toms in fills),")
    print("; 7 snare, 8 hi-hat (crash at section starts).")
    print(";")
    print("; Cells: note (C-4, C#4, === key off, ... none) and effect (hex, .. none),")
    print("; or \"ins N\" to change the channel's instrument. Effects used: F1 speed 2,")
    print("; Ax carrier attenuation 4x (hi-hat accents).")
    print(";")
    print("; First laid out by tools/score/compose.py; this file is the source now.")
    print()
    print(INSTRUMENTS)
    print("; Song positions 0-33; end marks at 34-36 send the song back to 0.")
    print("order " + " ".join(map(str, ORDER)) + " end end end")
    for p in sorted(patterns, key=lambda p: p.number):
        print(p.text(), end="")


main()
