// The drive map, drive selection, directory changes, listings and file dates on real directories.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <ctime>
#include <set>
#include <stdexcept>
#include <system_error>

#include "platform/disk.h"
#include "support/tree.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using platform::Disk;
using platform::DriveMap;
using platform::ListedName;
using test::InDirectory;
using test::TempDir;

// Keeps the listing's own order and drops the shown form, so a caller comparing against a fixed
// list has to sort first.
std::vector<std::string> Names(const std::vector<ListedName>& list) {
  std::vector<std::string> out;
  for (const auto& n : list) out.push_back(n.name);
  return out;
}

std::string Cwd() { return fs::current_path().string(); }

// Drives D and E over two folders of a temporary tree; D/BANKS and E/SUB exist.
class Drives : public testing::Test {
 protected:
  // The members d and e are initialized before this body runs, so both paths already point into
  // the temporary tree.
  Drives() {
    fs::create_directories(d / "BANKS");
    fs::create_directories(e / "SUB");
  }
  // Names no C drive; the tests that start elsewhere still find one rooted at "/".
  DriveMap Map() const { return {{'D', d.string()}, {'E', e.string()}}; }

  // Must stay declared before d and e, whose initializers call tmp.Path(). Members are built in
  // declaration order.
  TempDir tmp;
  fs::path d = tmp.Path() / "d";
  fs::path e = tmp.Path() / "e";
};

TEST(DriveMapText, ParsesLettersAndAlwaysHasC) {
  EXPECT_EQ(platform::ParseDriveMap(""), (DriveMap{{'C', "/"}}));
  // Entries are split at colons, a lower-case letter is folded to upper case, and the colon at the
  // end adds no empty entry.
  EXPECT_EQ(platform::ParseDriveMap("D=/media/usb:e=/home/me/banks:"),
            (DriveMap{{'C', "/"}, {'D', "/media/usb"}, {'E', "/home/me/banks"}}));
  // In turn: no equals sign, a slash in its place, a digit as the letter, a relative path, an
  // attempt to remap C, the letter A, one letter given twice, and an empty path.
  for (const char* bad : {"D", "D/x", "1=/x", "D=relative", "C=/home", "A=/floppy", "D=/a:D=/b", "D="})
    EXPECT_THROW(platform::ParseDriveMap(bad), std::invalid_argument) << bad;
}

TEST_F(Drives, StartsOnTheDriveWithTheLongestMappedPrefix) {
  // F's root holds E's root: the process directory inside E belongs to E.
  InDirectory in(e / "SUB");
  // For a process directory of tmp/e/SUB the roots "/", tmp and tmp/e are all prefixes. The
  // longest, tmp/e, wins, so the answer is E and neither F nor C.
  Disk disk({{'D', d.string()}, {'E', e.string()}, {'F', tmp.Path().string()}});
  EXPECT_EQ(disk.CurrentDriveLetter(), 'E');
  EXPECT_EQ(disk.QueryCurrentDirectory().currentPath, (e / "SUB").string());
  EXPECT_FALSE(disk.QueryCurrentDirectory().atRoot);
  disk.ChangeToParent();
  EXPECT_EQ(disk.QueryCurrentDirectory().currentPath, e.string());
  EXPECT_TRUE(disk.QueryCurrentDirectory().atRoot);
}

TEST_F(Drives, ProcessDirectoryOutsideEveryMappedDriveIsOnC) {
  InDirectory in(tmp.Path());
  Disk disk(Map());
  // The temporary root lies above both d and e, so neither is a prefix of it and only C's "/" is
  // left.
  EXPECT_EQ(disk.CurrentDriveLetter(), 'C');
  EXPECT_EQ(disk.QueryCurrentDirectory().currentPath, tmp.Path().string());
  EXPECT_FALSE(disk.QueryCurrentDirectory().atRoot);
}

TEST_F(Drives, SelectDriveTakesExactlyOneLetterOfAMappedDrive) {
  InDirectory in(d / "BANKS");
  Disk disk(Map());
  // "DE" and "ee" have a valid first letter but are too long, "Q" and "z" are letters without a
  // drive, and "\xe9" is a single byte outside ASCII. Each refusal must leave both the drive
  // letter and the process directory alone.
  for (const char* text : {"1", "?", "", "DE", "ee", "Q", "z", "\xe9"}) {
    EXPECT_FALSE(disk.SelectDrive(text)) << text;
    EXPECT_EQ(disk.CurrentDriveLetter(), 'D') << text;
    EXPECT_EQ(Cwd(), (d / "BANKS").string()) << text;
  }
  EXPECT_TRUE(disk.SelectDrive("D"));  // the current drive stays current
  // Lower case works too. E has not been visited yet, so it opens at its root.
  EXPECT_TRUE(disk.SelectDrive("e"));
  EXPECT_EQ(disk.CurrentDriveLetter(), 'E');
  EXPECT_EQ(Cwd(), e.string());
  EXPECT_TRUE(disk.SelectDrive("c"));
  EXPECT_EQ(Cwd(), "/");
}

TEST_F(Drives, EachDriveKeepsItsOwnCurrentDirectory) {
  InDirectory in(d);
  Disk disk(Map());
  disk.ChangeInto("BANKS");
  ASSERT_TRUE(disk.SelectDrive("E"));
  disk.ChangeInto("SUB");
  ASSERT_TRUE(disk.SelectDrive("D"));
  // Selecting D again restores the directory it was left in, by moving the process directory
  // itself and not just a stored path.
  EXPECT_EQ(Cwd(), (d / "BANKS").string());
  ASSERT_TRUE(disk.SelectDrive("E"));
  EXPECT_EQ(Cwd(), (e / "SUB").string());
  // A remembered directory that has gone: the drive opens at its root.
  fs::remove(d / "BANKS");
  // BANKS was removed while E was current. The selection still succeeds and falls back to D's root
  // instead of failing on the stale path.
  ASSERT_TRUE(disk.SelectDrive("D"));
  EXPECT_EQ(disk.QueryCurrentDirectory().currentPath, d.string());
}

TEST_F(Drives, DirectoryChangesStayOnTheDriveAndFailuresChangeNothing) {
  // Starting two levels below D's root gives ChangeToParent one real step before ChangeToRoot and
  // the stop at the root are tried.
  fs::create_directories(d / "BANKS" / "NEW");
  InDirectory in(d / "BANKS" / "NEW");
  Disk disk(Map());
  disk.ChangeToParent();
  EXPECT_EQ(Cwd(), (d / "BANKS").string());
  disk.ChangeToRoot();
  EXPECT_EQ(Cwd(), d.string());
  disk.ChangeToParent();  // never above the drive's root
  EXPECT_EQ(Cwd(), d.string());
  EXPECT_TRUE(disk.QueryCurrentDirectory().atRoot);

  disk.ChangeInto("MISSING");
  // The folder d/../e does exist, so this is refused for leaving drive D, not for being missing.
  // Neither refusal throws.
  disk.ChangeInto("../e");
  EXPECT_EQ(Cwd(), d.string());
  // The hook makes the operation named "chdir" fail. BANKS and E's root both exist, so the hook
  // alone explains the failures below.
  disk.failHook = [](std::string_view op) { return op == "chdir"; };
  disk.ChangeInto("BANKS");
  EXPECT_EQ(Cwd(), d.string());
  // A failed switch has to keep the old letter as well; otherwise letter and process directory
  // would name different drives.
  EXPECT_FALSE(disk.SelectDrive("E"));
  EXPECT_EQ(disk.CurrentDriveLetter(), 'D');
  EXPECT_FALSE(disk.ChangeToPath(e.string()));
  disk.failHook = nullptr;
  // The same call succeeds once the hook is gone, so the earlier failures left no state behind
  // that blocks later changes.
  disk.ChangeInto("BANKS");
  EXPECT_EQ(disk.QueryCurrentDirectory().currentPath, (d / "BANKS").string());
}

TEST_F(Drives, ChangeToPathMakesTheDriveHoldingThePathCurrent) {
  InDirectory in(d);
  Disk disk(Map());
  ASSERT_TRUE(disk.ChangeToPath((e / "SUB").string()));
  EXPECT_EQ(disk.CurrentDriveLetter(), 'E');
  EXPECT_EQ(Cwd(), (e / "SUB").string());
  EXPECT_EQ(disk.QueryCurrentDirectory().currentPath, (e / "SUB").string());
  // A missing target returns false and E stays current.
  EXPECT_FALSE(disk.ChangeToPath((e / "NONE").string()));
  EXPECT_EQ(disk.CurrentDriveLetter(), 'E');
  // A directory change made behind the map's back is noticed.
  fs::current_path(d / "BANKS");
  // The query looks at the real process directory and works out the drive again, which is why it
  // comes before the letter is checked.
  EXPECT_EQ(disk.QueryCurrentDirectory().currentPath, (d / "BANKS").string());
  EXPECT_EQ(disk.CurrentDriveLetter(), 'D');
}

TEST_F(Drives, SymlinkedDirectoriesAreEnteredAndLeftByTheirNames) {
  fs::create_directory_symlink(e / "SUB", d / "LINK");
  // LOOP points at ".", the directory it lies in, so entering it leads back to D's root under a
  // longer name.
  fs::create_directory_symlink(".", d / "LOOP");
  InDirectory in(d);
  Disk disk(Map());
  // Links to directories are listed like real ones. The order is whatever the directory yields,
  // hence the sort.
  auto subdirs = Names(disk.ListSubdirectories());
  std::sort(subdirs.begin(), subdirs.end());
  EXPECT_EQ(subdirs, (std::vector<std::string>{"BANKS", "LINK", "LOOP"}));
  // Through the link the drive stays D, and the parent is the directory the link is in.
  disk.ChangeInto("LINK");
  EXPECT_EQ(disk.CurrentDriveLetter(), 'D');
  // The system's resolved path would be e/SUB, on drive E. The expected path keeps the name used
  // to get there, and the step to the parent relies on that.
  EXPECT_EQ(disk.QueryCurrentDirectory().currentPath, (d / "LINK").string());
  disk.ChangeToParent();
  EXPECT_EQ(disk.QueryCurrentDirectory().currentPath, d.string());
  // A link to itself is one more level per click; nothing recurses.
  for (int i = 0; i < 3; ++i) disk.ChangeInto("LOOP");
  // Physically this is still D's root, but by name it is three levels down, so atRoot is false.
  EXPECT_EQ(disk.QueryCurrentDirectory().currentPath, (d / "LOOP" / "LOOP" / "LOOP").string());
  EXPECT_FALSE(disk.QueryCurrentDirectory().atRoot);
  disk.ChangeToRoot();
  EXPECT_TRUE(disk.QueryCurrentDirectory().atRoot);
}

// Member order matters: the temporary directory is created, then made the process directory, and
// only then is the Disk built. With an empty map everything happens on C.
class Listing : public testing::Test {
 protected:
  TempDir tmp;
  InDirectory in{tmp.Path()};
  Disk disk{DriveMap{}};
};

TEST_F(Listing, FirstFiftyMatchingFilesInDirectoryOrder) {
  std::vector<std::string> made;
  // Makes BANK100.SYX to BANK159.SYX, ten more than a listing returns.
  for (int i = 0; i < 60; ++i) made.push_back("BANK" + std::to_string(100 + i) + ".SYX");
  test::Touch(tmp.Path(), made);
  test::Touch(tmp.Path(), {"OTHER.SX"});
  std::vector<std::string> expected;
  // The expected list takes the raw directory order and skips OTHER.SX before counting, so a file
  // that doesn't match must not use up one of the 50 places.
  for (const auto& n : test::ReaddirOrder(tmp.Path()))
    if (n != "OTHER.SX" && expected.size() < 50) expected.push_back(n);
  EXPECT_EQ(Names(disk.ListFiles(".syx")), expected);
}

TEST_F(Listing, ExtensionFiltersIgnoreCaseAndTakeWildcards) {
  test::Touch(tmp.Path(), {"A.SYX", "B.SX", "C.syx", "BANK.WPT", "BANK.WSQ", "BANK.W", "BANK.SYX", "WAVE", "x.sx.bak",
                           ".hidden.sx"});
  fs::create_directory(tmp.Path() / "X.SYX");
  fs::create_directory(tmp.Path() / "D.WDIR");
  auto sorted = [](std::vector<ListedName> list) {
    auto n = Names(list);
    std::sort(n.begin(), n.end());
    return n;
  };
  // X.SYX matches the pattern but is a directory, so it is left out here and appears among the
  // subdirectories.
  EXPECT_EQ(sorted(disk.ListFiles(".syx")), (std::vector<std::string>{"A.SYX", "BANK.SYX", "C.syx"}));
  // Only the last extension counts: x.sx.bak is out, and A.SYX is no match because ".sx" is not a
  // prefix pattern. A leading dot in the name does not hide a file.
  EXPECT_EQ(sorted(disk.ListFiles(".sx")), (std::vector<std::string>{".hidden.sx", "B.SX"}));
  // The star also stands for nothing, so BANK.W matches. WAVE has no dot and D.WDIR is a
  // directory.
  EXPECT_EQ(sorted(disk.ListFiles(".w*")), (std::vector<std::string>{"BANK.W", "BANK.WPT", "BANK.WSQ"}));
  EXPECT_TRUE(disk.ListFiles(".blk").empty());
  EXPECT_EQ(sorted(disk.ListSubdirectories()), (std::vector<std::string>{"D.WDIR", "X.SYX"}));
}

TEST_F(Listing, EverythingButDirectoriesIsAFileAndOnlyDirectoriesAreSubdirectories) {
  test::Touch(tmp.Path(), {"REAL.SYX"});
  fs::create_symlink(tmp.Path() / "REAL.SYX", tmp.Path() / "LINK.SYX");
  // The target never exists, so this entry can only be listed if a link that cannot be followed
  // still counts as a file.
  fs::create_symlink(tmp.Path() / "GONE.SYX", tmp.Path() / "DANGLING.SYX");
  ASSERT_EQ(::mkfifo((tmp.Path() / "PIPE.SYX").c_str(), 0600), 0);
  auto files = Names(disk.ListFiles(".syx"));
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"DANGLING.SYX", "LINK.SYX", "PIPE.SYX", "REAL.SYX"}));
  EXPECT_TRUE(disk.ListSubdirectories().empty());
}

TEST_F(Listing, LongAndUndisplayableNamesKeepTheFullNameAndShowTwelveScreenCodes) {
  test::Touch(tmp.Path(), {"A_LONG_NAME_OF_20.syx"});
  auto list = disk.ListFiles(".syx");
  ASSERT_EQ(list.size(), 1u);
  // The shown form is cut after twelve characters, extension included, while the name stays whole
  // for opening the file.
  EXPECT_EQ(list[0], (ListedName{"A_LONG_NAME_OF_20.syx", "A_LONG_NAME_"}));

  fs::remove(tmp.Path() / "A_LONG_NAME_OF_20.syx");
  // Shown, this is three question marks, "[2J", one code for é, one question mark for € and
  // ".syx": 3 + 3 + 1 + 1 + 4 = 12, so nothing is cut. Replacing the ESC byte also keeps the name
  // from clearing the terminal.
  test::Touch(tmp.Path(), {"\xff\x01\x1b[2J\xc3\xa9\xe2\x82\xac.syx"});
  list = disk.ListFiles(".syx");
  ASSERT_EQ(list.size(), 1u);
  // Invalid byte, control characters, é (code 130), € (no code page 437 form).
  EXPECT_EQ(list[0].shown, "???[2J\x82?.syx");
  EXPECT_EQ(list[0].name, "\xff\x01\x1b[2J\xc3\xa9\xe2\x82\xac.syx");
}

TEST_F(Listing, ListingLeavesTheDirectoryAsItWas) {
  // Existing files with these names must be neither overwritten nor removed by a listing; the name
  // set and the content are both checked below.
  test::Touch(tmp.Path(), {"lista.$$$", "direcur.$$$", "A.SYX"});
  disk.ListFiles(".syx");
  disk.ListSubdirectories();
  disk.QueryCurrentDirectory();
  auto names = test::ReaddirOrder(tmp.Path());
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{"lista.$$$", "direcur.$$$", "A.SYX"}));
  EXPECT_EQ(test::ReadFileText(tmp / "lista.$$$"), "x");
}

TEST_F(Listing, FailuresThrowWithTheOperation) {
  for (const char* op : {"list", "cwd"}) {
    // Fails just the operation under test. Both sides compare as text, not as pointers.
    disk.failHook = [op](std::string_view o) { return o == op; };
    if (std::string_view(op) == "list") {
      EXPECT_THROW(disk.ListFiles(".syx"), std::system_error);
      EXPECT_THROW(disk.ListSubdirectories(), std::system_error);
    } else {
      EXPECT_THROW(disk.QueryCurrentDirectory(), std::system_error);
    }
  }
}

// Sets a file's modification time to noon of a local calendar day.
void SetDate(const std::string& path, int year, int month, int day) {
  std::tm t{};
  // The tm year counts from 1900 and the month from 0, so 21 July 1998 is stored as 98, 6, 21.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  // A negative value lets mktime decide whether daylight saving applies on that day.
  t.tm_isdst = -1;
  const timeval times[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
  // A failed ASSERT leaves only this helper; the calling test would carry on.
  ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

TEST_F(Listing, FileDateThroughAHandle) {
  struct Case {
    int year, month, day;
    int wantYear;
  };
  // The year comes back as years since 1900, so 2005 gives 105 and not 5.
  for (const Case& c : {Case{1998, 7, 21, 98}, Case{2005, 1, 3, 105}, Case{1980, 1, 1, 80}}) {
    test::Touch(tmp.Path(), {"BANK.SYX"});
    SetDate(tmp / "BANK.SYX", c.year, c.month, c.day);
    for (bool readOnly : {false, true}) {
      const int handle = disk.OpenFileHandle("BANK.SYX", readOnly);
      ASSERT_GE(handle, 0);
      // Starting at -1 shows that all three values were really written.
      int year = -1, month = -1, day = -1;
      disk.GetFileDate(handle, year, month, day);
      EXPECT_EQ(year, c.wantYear);
      EXPECT_EQ(month, c.month);
      EXPECT_EQ(day, c.day);
      EXPECT_EQ(disk.CloseFileHandle(handle), 0);
      // The handle is already closed, so a second close reports failure.
      EXPECT_EQ(disk.CloseFileHandle(handle), -1);
    }
  }
}

TEST_F(Listing, FileDateFailuresGiveYearZeroAndKeepDayAndMonth) {
  fs::create_directory(tmp.Path() / "DIR.SYX");
  ASSERT_EQ(::mkfifo((tmp.Path() / "PIPE.SYX").c_str(), 0600), 0);  // opening it must not block
  for (const char* name : {"MISSING.SYX", "DIR.SYX", "PIPE.SYX"}) {
    // All three refuse with -1, and that value is then passed on to GetFileDate and
    // CloseFileHandle, which must cope with it.
    const int handle = disk.OpenFileHandle(name);
    EXPECT_EQ(handle, -1) << name;
    int year = 99, month = 7, day = 21;
    disk.GetFileDate(handle, year, month, day);
    EXPECT_EQ(year, 0);
    EXPECT_EQ(month, 7);
    EXPECT_EQ(day, 21);
    EXPECT_EQ(disk.CloseFileHandle(handle), -1);
  }
}

TEST_F(Listing, HandlesAreDistinctWhileOpenAndReusedAfterClosing) {
  test::Touch(tmp.Path(), {"A.SYX", "B.SYX"});
  const int a = disk.OpenFileHandle("A.SYX");
  const int b = disk.OpenFileHandle("B.SYX");
  EXPECT_NE(a, b);
  EXPECT_EQ(disk.CloseFileHandle(a), 0);
  // The freed number is handed out again, even though B.SYX is still open under b.
  EXPECT_EQ(disk.OpenFileHandle("B.SYX"), a);
}

}  // namespace
}  // namespace bw
