#!/usr/bin/env python3
"""Writes Utf8DecodeTable.h: the UTF-16 that Python's UTF-8 decoder (errors="replace", one U+FFFD per
maximal ill-formed subpart) gives for the inputs Utf8DifferentialTest.cpp checks. Run once by hand
(python3 MakeUtf8DecodeTable.py) and commit the result; the tests never run Python.

The enumerated sets, which the test walks as well: every 1-byte and every 2-byte string, and every lead
byte E0..FF with every continuation byte, completed to its length with 80 or BF. Only the inputs of
those sets whose decoding is not that of their bytes one by one are written, as runs; the named cases
(overlong forms, encoded surrogates, values past U+10FFFF, truncated sequences) are all written."""

import os


def utf16(text):
    units = []
    for char in text:
        code = ord(char)
        if code > 0xFFFF:
            code -= 0x10000
            units += [0xD800 + (code >> 10), 0xDC00 + (code & 0x3FF)]
        else:
            units.append(code)
    return units


def decode(data):
    return utf16(bytes(data).decode("utf-8", errors="replace"))


def encode_long(code, length):
    """code in a form of length bytes, overlong or beyond U+10FFFF as asked."""
    if length == 1:
        return [code]
    lead_bits = {2: 0xC0, 3: 0xE0, 4: 0xF0, 5: 0xF8, 6: 0xFC}[length]
    trail = []
    for _ in range(length - 1):
        trail.insert(0, 0x80 | (code & 0x3F))
        code >>= 6
    return [lead_bits | code] + trail


def named_cases():
    cases = []
    for code, length in [(0, 2), (0x2F, 2), (0x7F, 2), (0, 3), (0x2F, 3), (0x7FF, 3), (0, 4), (0x7FF, 4),
                         (0xFFFF, 4), (0, 5), (0x10FFFF, 5), (0, 6), (0x7FFFFFFF, 6)]:
        cases.append(encode_long(code, length))  # overlong forms, and five- and six-byte forms
    for code in [0xD800, 0xDBFF, 0xDC00, 0xDFFF]:
        cases.append(encode_long(code, 3))  # encoded surrogates
    cases.append(encode_long(0xD83D, 3) + encode_long(0xDE00, 3))  # an encoded surrogate pair
    for code in [0x110000, 0x13FFFF, 0x140000, 0x1FFFFF]:
        cases.append(encode_long(code, 4))  # values past U+10FFFF
    valid = [0x80, 0x7FF, 0x800, 0x20AC, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF]
    for code in valid:
        full = list(chr(code).encode("utf-8"))
        cases.append(full)
        for cut in range(1, len(full)):  # truncated: at the end, before ASCII, before another sequence
            cases += [full[:cut], full[:cut] + [0x41], full[:cut] + full, [0x41] + full[:cut]]
    cases += [[0x61, 0x80, 0x62], [0x80, 0x80, 0x80], [0xC0, 0xAF, 0xE0, 0x80, 0xBF, 0xF0, 0x81, 0x82, 0x41],
              [0xED, 0xA0, 0x80, 0x41], [0xF4, 0x90, 0x80, 0x80, 0x41], [0xE1, 0x80, 0xE2, 0xF0, 0x91, 0x92, 0xF1, 0xBF, 0x41]]
    return cases


def enumerated_sets():
    """(fixed bytes before, varying byte values, fixed bytes after) per run of inputs the test walks."""
    sets = []
    for lead in range(256):
        sets.append(([lead], range(256), []))
    for lead in range(0xE0, 0x100):
        for pad in (0x80, 0xBF):
            sets.append(([lead], range(0x80, 0xC0), [pad] * (1 if lead < 0xF0 else 2)))
    return sets


def runs_of(prefix, values, suffix, keep):
    """Groups consecutive kept inputs whose decodings differ in one unit by a constant step."""
    rows = []
    current = None
    for value in values:
        data = prefix + [value] + suffix
        units = decode(data)
        if not keep(data, units):
            current = None
            continue
        if current is not None:
            first_value, first_units, count, varying, step = current
            previous = decode(prefix + [first_value + count - 1] + suffix)
            differ = [i for i in range(len(units)) if len(units) == len(previous) and units[i] != previous[i]]
            if len(units) == len(previous) and len(differ) <= 1:
                new_varying = differ[0] if differ else -1
                new_step = units[new_varying] - previous[new_varying] if differ else 0
                if count == 1 or (new_varying, new_step) == (varying, step):
                    current[2:] = [count + 1, new_varying, new_step]
                    continue
        current = [value, units, 1, -1, 0]
        rows.append((prefix, len(prefix), suffix, current))
    return [(prefix + [row[0]] + suffix, index, row[2], row[1], row[3], row[4]) for prefix, index, suffix, row in rows]


def main():
    single = {byte: decode([byte]) for byte in range(256)}
    rows = runs_of([], range(256), [], lambda data, units: True)
    for prefix, values, suffix in enumerated_sets():
        rows += runs_of(prefix, values, suffix,
                        lambda data, units: units != sum((single[byte] for byte in data), []))
    for data in named_cases():
        rows.append((data, 0, 1, decode(data), -1, 0))

    lines = []
    for data, varying_byte, count, units, varying_unit, step in rows:
        for offset in range(count):  # the runs say what the decoder says
            moved = list(units)
            if varying_unit >= 0:
                moved[varying_unit] += offset * step
            varied = list(data)
            varied[varying_byte] += offset
            assert decode(varied) == moved, varied
        assert len(data) <= 9 and len(units) <= 9
        byte_list = ",".join("0x%02X" % byte for byte in data)
        unit_list = ",".join("0x%04X" % unit for unit in units)
        lines.append("    {{%s}, %d, %d, %d, {%s}, %d, %d, %d}," % (byte_list, len(data), varying_byte, count, unit_list,
                                                                len(units), varying_unit, step))
    header = """// Generated by MakeUtf8DecodeTable.py from Python's UTF-8 decoder (errors="replace"); do not edit.
// Each run is its first input, the byte of it that counts up through the run and how many inputs the run
// has, then the UTF-16 of the first input and how it moves along: the unit VaryingUnit grows by Step from
// one input to the next (VaryingUnit -1: all inputs of the run decode alike).
#pragma once

#include "CoreTypes.h"

struct FUtf8DecodeRun
{
    uint8 Bytes[9];
    uint8 ByteCount;
    uint8 VaryingByte;
    uint16 Inputs;
    char16_t Units[9];
    uint8 UnitCount;
    int8 VaryingUnit;
    int16 Step;
};

// clang-format off
inline const FUtf8DecodeRun Utf8DecodeRuns[] = {
%s
};
// clang-format on
""" % "\n".join(lines)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Utf8DecodeTable.h")
    with open(path, "w") as out:
        out.write(header)


main()
