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

// A foreground on a background. For a box (ui::Box, MessageBox) fg is its text and bg the box.
struct Colours {
  int fg;
  int bg;
};

constexpr Colours Reversed(Colours c) { return {c.bg, c.fg}; }

// The three colours of a grid dialog (file selector, directory picker): the text, the frame
// around the cells and the cells' field.
struct GridColours {
  int ink = colour::kBlack;
  int frame = colour::kRed;
  int field = colour::kLightGrey;
};

// What each colour pair on the screens is for. A role used by one screen alone is named here
// all the same, so that every pair has one home.
namespace palette {

// Text on the blue screen.
inline constexpr Colours kScreenText{colour::kLightGrey, colour::kBlue};  // the text of a blue screen
inline constexpr Colours kTitle{colour::kWhite, colour::kBlue};  // titles, and the names and figures they lead
inline constexpr Colours kValue{colour::kYellow, colour::kBlue};  // results, key hints and entry marks
inline constexpr Colours kDetail{colour::kLightCyan, colour::kBlue};  // references, paths and detail lines
inline constexpr Colours kWarning{colour::kLightRed, colour::kBlue};  // change marks, references that need more
inline constexpr Colours kUnused{colour::kDarkGrey, colour::kBlue};  // parameters a sound does not use
inline constexpr Colours kLit = Reversed(kScreenText);  // the highlighted line of a list on the blue screen

// The frame of the main screen, its menu bar and its pull-downs.
inline constexpr Colours kFrame{colour::kLightGrey, colour::kBlue};
inline constexpr Colours kMenuBar{colour::kBlack, colour::kLightGrey};
inline constexpr Colours kMenuText{colour::kBlack, colour::kLightGrey};
inline constexpr Colours kMenuFrame{colour::kRed, colour::kLightGrey};

// The bottom line, and the terminal's own colours the screen is cleared to and left in.
inline constexpr Colours kHelpLine{colour::kLightGrey, colour::kBlack};
inline constexpr Colours kHelpNote{colour::kYellow, colour::kBlack};  // a note in place of the help
inline constexpr Colours kTerminal{colour::kLightGrey, colour::kBlack};

// Grey panels and fields.
inline constexpr Colours kPanel{colour::kBlue, colour::kLightGrey};  // the text of a grey panel
inline constexpr Colours kPanelHeading{colour::kYellow, colour::kLightGrey};
inline constexpr Colours kPanelAccent{colour::kRed, colour::kLightGrey};  // rules, a subheading, the drive typed
inline constexpr Colours kField{colour::kBlack, colour::kLightGrey};  // entry fields, pop-up lists, credits
inline constexpr Colours kShadow{colour::kBlack, colour::kBlack};

// Boxes: the text's colour on the box's (the frame lines are black on it).
inline constexpr Colours kPromptBox{colour::kBlue, colour::kCyan};  // "Hit a key to continue"
inline constexpr Colours kPlainPromptBox{colour::kBlue, colour::kLightGrey};  // the prompt under a refusal
inline constexpr Colours kNoticeBox{colour::kYellow, colour::kCyan};  // notices, refusals, dialog headings
inline constexpr Colours kEntryBox{colour::kLightGrey, colour::kBlue};  // a question and its entry
inline constexpr Colours kResultBox{colour::kBlack, colour::kYellow};  // what a command did
inline constexpr Colours kErrorBox{colour::kYellow, colour::kRed};
inline constexpr Colours kFailureBox{colour::kWhite, colour::kRed};  // a failure's own words
inline constexpr Colours kListBox{colour::kBlack, colour::kLightGrey};  // the heading of a list to choose from
inline constexpr Colours kButton{colour::kLightGrey, colour::kBrown};
inline constexpr Colours kDriveBox{colour::kBlack, colour::kCyan};  // the current drive
inline constexpr Colours kNewDriveBox{colour::kLightGrey, colour::kRed};
inline constexpr Colours kPathEntryBox{colour::kYellow, colour::kLightGrey};  // the default path's field

// The grids.
inline constexpr GridColours kFileGrid{colour::kBlack, colour::kRed, colour::kLightGrey};
inline constexpr GridColours kFolderGrid{colour::kBlack, colour::kBrown, colour::kLightGrey};

}  // namespace palette

}  // namespace bw::ui
