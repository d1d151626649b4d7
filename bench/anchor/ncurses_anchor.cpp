// The terminal benchmark's anchor: a small ncurses program that shows the same main screen as
// bankwright (its menu bar's text given as the first argument), opens the File menu on a left press over its title and closes it on the release,
// with the same inverted pointer cell; ESC ends it. It keeps an 80x25 model of DOS cells and
// lets ncurses find and send the differences, as an ordinary curses program does.
#include <curses.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

struct Cell {
  const char* glyph = " ";
  int fg = 7;
  int bg = 0;
};

Cell model[25][80];

void Put(int row, int column, const char* glyph, int fg, int bg) { model[row - 1][column - 1] = {glyph, fg, bg}; }

void Text(int row, int column, const char* text, int fg, int bg) {
  for (size_t i = 0; text[i]; ++i) {
    static char ascii[128][2];
    const auto c = static_cast<unsigned char>(text[i]);
    ascii[c][0] = static_cast<char>(c);
    Put(row, column + static_cast<int>(i), ascii[c], fg, bg);
  }
}

void Run(int row, int column, int count, const char* glyph, int fg, int bg) {
  for (int i = 0; i < count; ++i) Put(row, column + i, glyph, fg, bg);
}

// The menu bar's text; the benchmark passes the program's own as the first argument.
std::string barText = "File        Select      Configure   Library             Table     Note  F1=Info";

void MainScreen() {
  Run(1, 1, 80, " ", 0, 7);
  Text(1, 1, barText.substr(0, 80).c_str(), 0, 7);
  Put(2, 1, "┌", 7, 1);
  Run(2, 2, 78, "─", 7, 1);
  Put(2, 80, "┐", 7, 1);
  for (int row = 3; row <= 23; ++row) {
    Put(row, 1, "│", 7, 1);
    Run(row, 2, 78, " ", 7, 1);
    Put(row, 80, "│", 7, 1);
  }
  Text(23, 3, " Bankwright v.2.4 b", 14, 1);
  Text(23, 46, " Korg Wavestation A/D Utility ", 7, 1);
  Put(24, 1, "└", 7, 1);
  Run(24, 2, 78, "─", 7, 1);
  Put(24, 80, "┘", 7, 1);
  Run(25, 1, 80, " ", 7, 0);
}

void FileMenu() {
  static const char* items[] = {"Change Drive    ", "Change Directory", "Convert         ", "Analyse         ",
                                "Change MIDI CH  ", "Send SYSEX      ", "Delete          ", "Rename          ",
                                "Split           ", "Exit         ESC"};
  Put(2, 1, "╒", 4, 7);
  Run(2, 2, 16, "═", 4, 7);
  Put(2, 18, "╕", 4, 7);
  for (int i = 0; i < 10; ++i) {
    Put(3 + i, 1, "│", 4, 7);
    Text(3 + i, 2, items[i], 0, 7);
    Put(3 + i, 18, "│", 4, 7);
    Put(3 + i, 19, " ", 0, 0);
  }
  Put(13, 1, "╘", 4, 7);
  Run(13, 2, 16, "═", 4, 7);
  Put(13, 18, "╛", 4, 7);
  Put(13, 19, " ", 0, 0);
  Run(14, 2, 18, " ", 0, 0);
}

// DOS colour to curses colour: red and blue swap places; 8-15 are the bright ones.
short CursesColour(int dos) {
  const int c = dos & 15;
  return static_cast<short>((c & 0b1010) | ((c & 1) << 2) | ((c & 4) >> 2));
}

// Writes the model, with the pointer cell inverted as a mouse driver shows it, and refreshes.
void Show(int pointerRow, int pointerColumn) {
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      Cell cell = model[r][c];
      if (r + 1 == pointerRow && c + 1 == pointerColumn) cell = {cell.glyph, (cell.fg & 7) ^ 7, (cell.bg & 7) ^ 7};
      const short pair = static_cast<short>(1 + (cell.fg & 15) * 8 + (cell.bg & 7));
      init_pair(pair, CursesColour(cell.fg), CursesColour(cell.bg & 7));
      attrset(COLOR_PAIR(pair));
      mvaddstr(r, c, cell.glyph);
    }
  }
  refresh();
}

// Reads an SGR mouse report after ESC [ <: button;column;row and M (press) or m (release).
bool ReadReport(int& button, int& column, int& row, bool& press) {
  int values[3] = {0, 0, 0};
  int n = 0;
  for (;;) {
    const int c = getch();
    if (c >= '0' && c <= '9') {
      values[n] = values[n] * 10 + (c - '0');
    } else if (c == ';' && n < 2) {
      ++n;
    } else if ((c == 'M' || c == 'm') && n == 2) {
      button = values[0];
      column = values[1];
      row = values[2];
      press = c == 'M';
      return true;
    } else {
      return false;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) barText = argv[1];
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  curs_set(0);
  start_color();
  mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
  MainScreen();
  int pointerRow = 0, pointerColumn = 0;
  bool menuOpen = false;
  Show(pointerRow, pointerColumn);
  for (;;) {
    const int c = getch();
    if (c == ERR) break;
    if (c != 27) continue;
    timeout(50);
    const int next = getch();
    timeout(-1);
    if (next == ERR) break;  // a lone ESC
    int button = 0, column = 0, row = 0;
    bool press = false;
    if (next != '[' || getch() != '<' || !ReadReport(button, column, row, press)) continue;
    pointerRow = row;
    pointerColumn = column;
    const bool left = (button & 3) == 0 && (button & 32) == 0;
    if (press && left && row == 1 && column >= 1 && column <= 4 && !menuOpen) {
      menuOpen = true;
      FileMenu();
    } else if (!press && menuOpen) {
      menuOpen = false;
      MainScreen();
    }
    Show(pointerRow, pointerColumn);
  }
  endwin();
  return 0;
}
