// Every key code the program knows, in one place: the characters it reads as keys, and the scan
// codes of extended keys (a KeyPress with code 0).
#pragma once

#include <cstdint>

namespace bw::platform::keys {

// Characters.
constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;

// Scan codes.
constexpr uint8_t kShiftTab = 15;
constexpr uint8_t kF1 = 59;  // F2 to F10 follow it
constexpr uint8_t kF10 = 68;
constexpr uint8_t kHome = 71;
constexpr uint8_t kUp = 72;
constexpr uint8_t kPgUp = 73;
constexpr uint8_t kLeft = 75;
constexpr uint8_t kRight = 77;
constexpr uint8_t kEnd = 79;
constexpr uint8_t kDown = 80;
constexpr uint8_t kPgDn = 81;
constexpr uint8_t kInsert = 82;
constexpr uint8_t kDel = 83;
constexpr uint8_t kF11 = 133;
constexpr uint8_t kF12 = 134;

// Alt and a letter: the scan code of the letter's key.
constexpr uint8_t kAltT = 20;
constexpr uint8_t kAltS = 31;
constexpr uint8_t kAltF = 33;
constexpr uint8_t kAltL = 38;
constexpr uint8_t kAltC = 46;
constexpr uint8_t kAltN = 49;

}  // namespace bw::platform::keys
