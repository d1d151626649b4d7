// The sixteen text colours by name, as the screen's foreground and background numbers, and the
// roles the screens give pairs of them.
#pragma once

namespace bw::ui::colour {

inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kLightGrey = 7;
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;

}  // namespace bw::ui::colour

namespace bw::ui {

// A foreground on a background.
struct Colours {
  int fg;
  int bg;
};

namespace palette {

inline constexpr Colours kScreenText{colour::kLightGrey, colour::kBlue};  // the text of a blue screen
inline constexpr Colours kTitle{colour::kWhite, colour::kBlue};  // titles, and the names and figures they lead
inline constexpr Colours kValue{colour::kYellow, colour::kBlue};  // results, key hints and entry marks

}  // namespace palette

}  // namespace bw::ui
