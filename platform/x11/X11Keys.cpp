#include "platform/x11/X11Keys.h"

#include <array>
#include <utility>

#include "platform/HotkeyTap.h"

namespace orvane::X11Keys {

namespace {

constexpr std::uint64_t shift = 0x20000;
constexpr std::uint64_t control = 0x40000;
constexpr std::uint64_t option = 0x80000;
constexpr std::uint64_t command = 0x100000;

// {X key code, stored code}
constexpr std::pair<unsigned, std::uint16_t> table[] = {
    // letters
    {38, 0},
    {39, 1},
    {40, 2},
    {41, 3},
    {43, 4},
    {42, 5},
    {52, 6},
    {53, 7},
    {54, 8},
    {55, 9},
    {56, 11},
    {24, 12},
    {25, 13},
    {26, 14},
    {27, 15},
    {29, 16},
    {28, 17},
    {32, 31},
    {30, 32},
    {31, 34},
    {33, 35},
    {46, 37},
    {44, 38},
    {45, 40},
    {57, 45},
    {58, 46},
    // digits
    {10, 18},
    {11, 19},
    {12, 20},
    {13, 21},
    {15, 22},
    {14, 23},
    {18, 25},
    {16, 26},
    {17, 28},
    {19, 29},
    // punctuation
    {21, 24},
    {20, 27},
    {35, 30},
    {34, 33},
    {48, 39},
    {47, 41},
    {51, 42},
    {59, 43},
    {61, 44},
    {60, 47},
    {49, 50},
    // editing and navigation
    {36, 36},
    {23, 48},
    {65, 49},
    {22, 51},
    {9, 53},
    {119, 117},
    {110, 115},
    {112, 116},
    {115, 119},
    {117, 121},
    {113, 123},
    {114, 124},
    {116, 125},
    {111, 126},
    // modifiers
    {134, 54},
    {133, 55},
    {50, 56},
    {66, 57},
    {64, 58},
    {37, 59},
    {62, 60},
    {108, 61},
    {105, 62},
    // function keys
    {67, 122},
    {68, 120},
    {69, 99},
    {70, 118},
    {71, 96},
    {72, 97},
    {73, 98},
    {74, 100},
    {75, 101},
    {76, 109},
    {95, 103},
    {96, 111},
    {191, 105},
    {192, 107},
    {193, 113},
    {194, 106},
    {195, 64},
    {196, 79},
    {197, 80},
    {198, 90},
};

} // namespace

std::optional<std::uint16_t> storedCode(unsigned xKeyCode)
{
    for (const auto& [x, stored] : table)
        if (x == xKeyCode)
            return stored;
    return std::nullopt;
}

std::optional<unsigned> xKeyCode(std::uint16_t storedCode)
{
    for (const auto& [x, stored] : table)
        if (stored == storedCode)
            return x;
    return std::nullopt;
}

std::optional<Modifier> modifier(unsigned xKeyCode)
{
    switch (xKeyCode) {
    case 50: return Modifier{56, DeviceFlags::leftShift, shift};
    case 62: return Modifier{60, DeviceFlags::rightShift, shift};
    case 37: return Modifier{59, DeviceFlags::leftControl, control};
    case 105: return Modifier{62, DeviceFlags::rightControl, control};
    case 64: return Modifier{58, DeviceFlags::leftOption, option};
    case 108: return Modifier{61, DeviceFlags::rightOption, option};
    case 133: return Modifier{55, DeviceFlags::leftCommand, command};
    case 134: return Modifier{54, DeviceFlags::rightCommand, command};
    case 66: return Modifier{57, DeviceFlags::capsLock, 0};
    default: return std::nullopt;
    }
}

std::uint64_t flags(const std::set<unsigned>& downKeys)
{
    std::uint64_t out = 0;
    for (unsigned key : downKeys)
        if (const auto m = modifier(key))
            out |= m->deviceFlag | m->familyFlag;
    return out;
}

unsigned postingModifier(std::uint64_t familyFlag)
{
    switch (familyFlag) {
    case shift: return 50;
    case control: return 37;
    case option: return 64;
    case command: return 133;
    default: return 0;
    }
}

} // namespace orvane::X11Keys
