// The profile-file layer and the integer reading of settings values.
#include "ProcessRunner.h"
#include "platform/IniFiles.h"
#include "platform/Messages.h"
#include "platform/ProfileFile.h"
#include "platform/SysUtils.h"
#include "settings/StoredOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TIntCase {
    const char* Name;
    const char* Text;
    bool Accepted;
    int Value;
};

// Expected values from the settings reading rules and their edge cases.
const TIntCase IntCases[] = {
    {"Decimal", "7", true, 7},
    {"Negative", "-5", true, -5},
    {"Plus", "+5", true, 5},
    {"LeadingSpaces", "   12", true, 12},
    {"LeadingZeros", "0012", true, 12},
    {"MinusZero", "-0", true, 0},
    {"HexLowerX", "0x2", true, 2},
    {"HexUpperX", "0X2", true, 2},
    {"Dollar", "$2", true, 2},
    {"DollarAllOnes", "$FFFFFFFF", true, -1},
    {"HexAllOnes", "0xFFFFFFFF", true, -1},
    {"HexLowest", "0x80000000", true, INT32_MIN},
    {"HexLowerDigits", "$7fffffff", true, INT32_MAX},
    {"HexLeadingZerosFree", "$000000000001", true, 1},
    {"HexThreeChars", "0x1", true, 1},
    {"SpacesBeforeDollar", "  $A", true, 10},
    {"Largest", "2147483647", true, INT32_MAX},
    {"Smallest", "-2147483648", true, INT32_MIN},
    {"TooLarge", "2147483648", false, 0},
    {"TooSmall", "-2147483649", false, 0},
    {"HexOver32Bits", "$100000000", false, 0},
    {"JustZeroX", "0x", false, 0},
    {"MinusDollar", "-$1", false, 0},
    {"DollarMinus", "$-1", false, 0},
    {"ZeroXMinus", "0x-1", false, 0},
    {"Empty", "", false, 0},
    {"SpacesOnly", "   ", false, 0},
    {"SignOnly", "-", false, 0},
    {"DollarOnly", "$", false, 0},
    {"TrailingSpace", "5 ", false, 0},
    {"TabBefore", "\t5", false, 0},
    {"SpaceBeforeZeroX", " 0x5", false, 0},
    {"Word", "kaputt", false, 0},
    {"DigitsThenWord", "12ab", false, 0},
    {"HexDigitOutOfRange", "$G", false, 0},
    {"HugeDecimal", "99999999999999999999999", false, 0},
};

void PrintTo(const TIntCase& C, std::ostream* Out) {
    *Out << C.Name;
}

class IntegerReading : public testing::TestWithParam<TIntCase> {};

TEST_P(IntegerReading, AcceptsOnlyItsGrammar) {
    const TIntCase& C = GetParam();
    int Value = 12345;
    EXPECT_EQ(TryStrToInt(C.Text, Value), C.Accepted);
    if (C.Accepted) {
        EXPECT_EQ(Value, C.Value);
    }
    EXPECT_EQ(StrToIntDef(C.Text, -77), C.Accepted ? C.Value : -77);
}

INSTANTIATE_TEST_SUITE_P(Settings, IntegerReading, testing::ValuesIn(IntCases),
                         [](const testing::TestParamInfo<TIntCase>& I) { return I.param.Name; });

// The names in a folder, sorted.
std::vector<std::string> EntriesOf(const std::string& Folder) {
    std::vector<std::string> Names;
    if (DIR* D = opendir(Folder.c_str())) {
        while (dirent* E = readdir(D))
            if (E->d_name[0] != '.')
                Names.emplace_back(E->d_name);
        closedir(D);
    }
    std::sort(Names.begin(), Names.end());
    return Names;
}

long MicrosecondsSince(std::chrono::steady_clock::time_point Start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::steady_clock::now() - Start)
                                 .count());
}

long MillisecondsSince(std::chrono::steady_clock::time_point Start) {
    return MicrosecondsSince(Start) / 1000;
}

constexpr uid_t Nobody = 65534;

// The exit code of a child, once it ended; -1 where it did not exit.
int ExitCodeOf(pid_t Child) {
    int Status = 0;
    if (Child < 0 || ::waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status))
        return -1;
    return WEXITSTATUS(Status);
}

// Runs Body in a child process as the unprivileged user nobody.
int AsNobody(const std::function<int()>& Body) {
    const pid_t Child = ::fork();
    if (Child == 0) {
        if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(100);
        ::_exit(Body());
    }
    return ExitCodeOf(Child);
}

// A child that holds a lock until the guard ends: Take runs in the child
// and says whether it holds it.
class THolder {
public:
    explicit THolder(const std::function<bool()>& Take) {
        int Ready[2];
        if (::pipe(Ready) != 0 || ::pipe(Release) != 0)
            return;
        Child = ::fork();
        if (Child == 0) {
            ::close(Release[1]); // so that the parent's end alone keeps it open
            const char Held = Take() ? 'y' : 'n';
            (void)!::write(Ready[1], &Held, 1);
            char Byte;
            (void)!::read(Release[0], &Byte, 1);
            ::_exit(0);
        }
        char Answer = 'n';
        (void)!::read(Ready[0], &Answer, 1);
        Holds = Answer == 'y';
        ::close(Ready[0]);
        ::close(Ready[1]);
    }
    ~THolder() {
        ::close(Release[1]);
        ::close(Release[0]);
        if (Child > 0)
            ::waitpid(Child, nullptr, 0);
    }
    THolder(const THolder&) = delete;
    THolder& operator=(const THolder&) = delete;
    bool Holds = false;

private:
    int Release[2] = {-1, -1};
    pid_t Child = -1;
};

class Profile : public testing::Test {
protected:
    TTempDir Dir;
    std::string Path = Dir.File("Quorvel.ini");

    std::vector<std::string> Entries() const { return EntriesOf(Dir.Path()); }
};

TEST_F(Profile, MissingFileSectionOrKeyReadsEmpty) {
    EXPECT_EQ(ReadProfileString("tabelle", "inhalt", Path), "");
    Dir.Write("Quorvel.ini", "[tabelle]\ninhalt=1\n[rahmen]\nbutton2=1\n");
    EXPECT_EQ(ReadProfileString("fehlt", "inhalt", Path), "");
    EXPECT_EQ(ReadProfileString("tabelle", "fehlt", Path), "");
    EXPECT_EQ(ReadProfileString("tabelle", "button2", Path), ""); // in another section
    EXPECT_EQ(ReadProfileString("rahmen", "inhalt", Path), "");
}

TEST_F(Profile, ReadingMatchesNamesAndTrimsBlanks) {
    Dir.Write("Quorvel.ini", "; inhalt=9\r\n  [ TABELLE ]  \r\n\r\n  Inhalt  =  \t-5 \t\r\n"
                             ";ausrichtung=1\r\n[tabelle]\r\nausrichtung=2\r\n[x]\r\nempty=\r\n");
    EXPECT_EQ(ReadProfileString("tabelle", "INHALT", Path), "-5");
    EXPECT_EQ(ReadProfileString("Tabelle", "inhalt", Path), "-5");
    // Only the first section of a name counts, and comments are no keys.
    EXPECT_EQ(ReadProfileString("tabelle", "ausrichtung", Path), "");
    EXPECT_EQ(ReadProfileString("x", "empty", Path), "");
}

TEST_F(Profile, OverlongValueIsCut) {
    Dir.Write("Quorvel.ini", "[s]\nk=" + std::string(5000, '7') + "\n");
    EXPECT_EQ(ReadProfileString("s", "k", Path), std::string(MaxProfileValue, '7'));
    EXPECT_EQ(StrToIntDef(ReadProfileString("s", "k", Path), 3), 3);
}

TEST_F(Profile, WritesCreateSectionsAndKeys) {
    ASSERT_TRUE(WriteProfileString("tabelle", "inhalt", "1", Path));
    ASSERT_TRUE(WriteProfileString("tabelle", "ausrichtung", "-1", Path));
    ASSERT_TRUE(WriteProfileString("rahmen", "button2", "0", Path));
    EXPECT_EQ(Dir.Read("Quorvel.ini"),
              "[tabelle]\ninhalt=1\nausrichtung=-1\n[rahmen]\nbutton2=0\n");
    EXPECT_EQ(ReadProfileString("tabelle", "ausrichtung", Path), "-1");
}

struct TWriteCase {
    const char* Name;
    std::string Before;
    const char* Section;
    const char* Key;
    const char* Value;
    std::string After;
};

const TWriteCase WriteCases[] = {
    {"ReplacedInPlaceKeepingCrLf", "; mine\r\n[Tabelle]\r\n INHALT = 7 \r\nx=1\r\n[y]\r\n",
     "tabelle", "inhalt", "2", "; mine\r\n[Tabelle]\r\ninhalt=2\r\nx=1\r\n[y]\r\n"},
    {"AddedAtEndOfItsSection", "[a]\nk=1\n\n[b]\nz=2\n", "a", "neu", "5",
     "[a]\nk=1\nneu=5\n\n[b]\nz=2\n"},
    {"AddedToLastSectionWithoutFinalBreak", "[a]\nk=1", "a", "neu", "5", "[a]\nk=1\nneu=5\n"},
    {"SectionAddedAtEnd", "# fremd\n[x]\ny=z", "rahmen", "button2", "1",
     "# fremd\n[x]\ny=z\n[rahmen]\nbutton2=1\n"},
    {"SectionAddedInFilesLineBreaks", "[x]\r\ny=z\r\n", "rahmen", "button2", "1",
     "[x]\r\ny=z\r\n[rahmen]\r\nbutton2=1\r\n"},
    {"OnlyFirstSectionTouched", "[a]\nk=1\n[a]\nk=2\n", "A", "K", "3", "[a]\nK=3\n[a]\nk=2\n"},
    {"BinaryBytesElsewhereKept", std::string("\xFF\0junk\n[a]\nk=1\n", 14), "a", "k", "0",
     std::string("\xFF\0junk\n[a]\nk=0\n", 14)},
};

void PrintTo(const TWriteCase& C, std::ostream* Out) {
    *Out << C.Name;
}

class ProfileWrite : public Profile, public testing::WithParamInterface<TWriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyItsKey) {
    const TWriteCase& C = GetParam();
    Dir.Write("Quorvel.ini", C.Before);
    ASSERT_TRUE(WriteProfileString(C.Section, C.Key, C.Value, Path));
    EXPECT_EQ(Dir.Read("Quorvel.ini"), C.After);
    EXPECT_EQ(ReadProfileString(C.Section, C.Key, Path), C.Value);
    // No temporary file left; the lock file stays for the next save.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Quorvel.ini", "Quorvel.ini.lock"}));
}

INSTANTIATE_TEST_SUITE_P(Profile, ProfileWrite, testing::ValuesIn(WriteCases),
                         [](const testing::TestParamInfo<TWriteCase>& I) { return I.param.Name; });

TEST_F(Profile, RefusesWhatWouldNotReadBack) {
    EXPECT_FALSE(WriteProfileString("a]b", "k", "1", Path));
    EXPECT_FALSE(WriteProfileString("a", "k=x", "1", Path));
    EXPECT_FALSE(WriteProfileString("a", "", "1", Path));
    EXPECT_FALSE(WriteProfileString("a", "k", "1\nb=2", Path));
    EXPECT_FALSE(WriteProfileString("a\n[b", "k", "1", Path));
    EXPECT_FALSE(WriteProfileString("a", " k", "1", Path));
    EXPECT_FALSE(WriteProfileString("a", ";k", "1", Path));
    EXPECT_TRUE(Entries().empty());
}

TEST_F(Profile, ReadOnlyFileAndMissingDirectoryRefused) {
    Dir.Write("Quorvel.ini", "[a]\nk=1\n");
    chmod(Path.c_str(), 0444);
    EXPECT_FALSE(WriteProfileString("a", "k", "2", Path)); // even for root
    EXPECT_EQ(Dir.Read("Quorvel.ini"), "[a]\nk=1\n");
    EXPECT_FALSE(WriteProfileString("a", "k", "2", Dir.File("fehlt/Quorvel.ini")));

    TIniFile Ini(Path);
    try {
        Ini.WriteInteger("a", "k", 2);
        Ini.UpdateFile();
        FAIL() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "nach " + Path + " kann nicht geschrieben werden");
    }
}

TEST_F(Profile, RewriteKeepsFileMode) {
    Dir.Write("Quorvel.ini", "[a]\nk=1\n");
    chmod(Path.c_str(), 0640);
    ASSERT_TRUE(WriteProfileString("a", "k", "2", Path));
    struct stat Info;
    ASSERT_EQ(stat(Path.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0640u);
}

TEST_F(Profile, IniFileReadsWithDefaults) {
    Dir.Write("Quorvel.ini", "[rahmen]\nbutton2=2\nbutton3=kaputt\nbutton4=0x\nbutton5=-1\n");
    const TIniFile Ini(Path);
    EXPECT_TRUE(Ini.ReadBool("rahmen", "button2", false));
    EXPECT_FALSE(Ini.ReadBool("rahmen", "button3", false));
    EXPECT_TRUE(Ini.ReadBool("rahmen", "button3", true));
    EXPECT_TRUE(Ini.ReadBool("rahmen", "button4", true));
    EXPECT_TRUE(Ini.ReadBool("rahmen", "button5", false));
    EXPECT_EQ(Ini.ReadInteger("tabelle", "inhalt", 1), 1);
    TIniFile Writer(Path);
    Writer.WriteInteger("tabelle", "inhalt", -1);
    Writer.WriteBool("rahmen", "button3", true);
    EXPECT_EQ(Writer.ReadInteger("tabelle", "inhalt", 1), -1); // before the save too
    Writer.UpdateFile();
    EXPECT_EQ(ReadProfileString("rahmen", "button3", Path), "1");
    // Read once, when it was made.
    EXPECT_EQ(Ini.ReadInteger("tabelle", "inhalt", 1), 1);
    EXPECT_EQ(TIniFile(Path).ReadInteger("tabelle", "inhalt", 1), -1);
}

// The nine values of a save reach the file together or not at all.
TEST_F(Profile, RefusedSaveWritesNoValue) {
    Dir.Write("Quorvel.ini", "[a]\nk=1\n");
    chmod(Path.c_str(), 0444);
    TIniFile Ini(Path);
    Ini.WriteString("a", "neu", "5");
    Ini.WriteString("a", "k", "2");
    EXPECT_THROW(Ini.UpdateFile(), Exception);
    EXPECT_EQ(Dir.Read("Quorvel.ini"), "[a]\nk=1\n");
    chmod(Path.c_str(), 0644);
    Ini.WriteString("a", "k", "3"); // the same key again: one line
    Ini.UpdateFile();
    EXPECT_EQ(Dir.Read("Quorvel.ini"), "[a]\nk=3\nneu=5\n");
}

// Each refused file reads at once as empty, so every key gets its default,
// says why, and is not replaced by a save.
struct TRefusedCase {
    const char* Name;
    void (*Make)(const std::string& Path);
    TProfileProblem Problem;
};

void PrintTo(const TRefusedCase& C, std::ostream* Out) {
    *Out << C.Name;
}

const TRefusedCase RefusedCases[] = {
    // A FIFO blocked the start until something wrote into it.
    {"Fifo", [](const std::string& P) { ASSERT_EQ(::mkfifo(P.c_str(), 0644), 0); }, ppNotRegular},
    // /dev/zero was read until memory ran out.
    {"DevZero", [](const std::string& P) { ASSERT_EQ(::symlink("/dev/zero", P.c_str()), 0); },
     ppNotRegular},
    {"Directory", [](const std::string& P) { ASSERT_EQ(::mkdir(P.c_str(), 0755), 0); },
     ppNotRegular},
    {"TwoMegabytes",
     [](const std::string& P) {
         WriteFileBytes(P, "[tabelle]\ninhalt=0\n" + std::string(2 << 20, '\n'));
     },
     ppTooLarge},
    {"OneByteTooLarge",
     [](const std::string& P) {
         WriteFileBytes(P, "[tabelle]\ninhalt=0\n" + std::string(MaxProfileFile - 18, ';'));
     },
     ppTooLarge},
};

class RefusedSettingsFile : public Profile, public testing::WithParamInterface<TRefusedCase> {};

TEST_P(RefusedSettingsFile, DefaultsAtOnce) {
    const TRefusedCase& C = GetParam();
    C.Make(Path);
    struct stat Before;
    ASSERT_EQ(::lstat(Path.c_str(), &Before), 0);
    const auto Start = std::chrono::steady_clock::now();
    TIniFile Ini(Path);
    EXPECT_LT(MillisecondsSince(Start), 1000); // the old reading never ended, or ran out of memory
    EXPECT_EQ(Ini.Problem(), C.Problem);
    EXPECT_EQ(Ini.ReadInteger("tabelle", "inhalt", 1), 1);
    EXPECT_EQ(ReadProfileString("tabelle", "inhalt", Path), "");
    Ini.WriteInteger("tabelle", "inhalt", 2);
    EXPECT_THROW(Ini.UpdateFile(), Exception);
    struct stat After;
    ASSERT_EQ(::lstat(Path.c_str(), &After), 0);
    EXPECT_EQ(After.st_ino, Before.st_ino);
}

INSTANTIATE_TEST_SUITE_P(Profile, RefusedSettingsFile, testing::ValuesIn(RefusedCases),
                         [](const testing::TestParamInfo<TRefusedCase>& I) {
                             return I.param.Name;
                         });

TEST_F(Profile, FileOfTheLargestSizeIsRead) {
    const std::string Tail = "[tabelle]\ninhalt=0\n";
    Dir.Write("Quorvel.ini", std::string(MaxProfileFile - Tail.size(), '\n') + Tail);
    const TIniFile Ini(Path);
    EXPECT_EQ(Ini.Problem(), ppNone);
    EXPECT_EQ(Ini.ReadInteger("tabelle", "inhalt", 1), 0);
}

// Another process's save holds the lock: a save waits about two seconds,
// then gives up with the message, and saves once the lock is free.
TEST_F(Profile, SaveGivesUpOnAHeldLock) {
    Dir.Write("Quorvel.ini", "[a]\nk=1\n");
    TIniFile Ini(Path);
    Ini.WriteString("a", "k", "2");
    {
        // Kept until the child ends.
        const THolder Other([this] { return (new TProfileWriteLock(Path))->Held(); });
        ASSERT_TRUE(Other.Holds);
        const auto Start = std::chrono::steady_clock::now();
        try {
            Ini.UpdateFile();
            FAIL() << "no exception";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), "nach " + Path +
                                       " kann nicht geschrieben werden, solange ein anderes "
                                       "Programm die Sperre " +
                                       Path + ".lock hält");
        }
        const long Waited = MillisecondsSince(Start);
        EXPECT_GE(Waited, LockPatienceMs - 50);
        EXPECT_LT(Waited, LockPatienceMs + 3000);
        EXPECT_EQ(Dir.Read("Quorvel.ini"), "[a]\nk=1\n");
    }
    Ini.UpdateFile();
    EXPECT_EQ(Dir.Read("Quorvel.ini"), "[a]\nk=2\n");
}

// Holding the settings folder, as "flock -x ~/.config/quorvel sleep 90"
// did to freeze the window's close, no longer holds a save up.
TEST_F(Profile, FolderLockHoldsNoSaveUp) {
    const THolder Other([this] {
        const int Fd = ::open(Dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
        return Fd >= 0 && ::flock(Fd, LOCK_EX) == 0;
    });
    ASSERT_TRUE(Other.Holds);
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_TRUE(WriteProfileString("a", "k", "1", Path));
    EXPECT_LT(MillisecondsSince(Start), LockPatienceMs);
}

// In a folder that others may open (0755, as mkdir -p makes it), another
// user can neither open the lock file nor take the lock.
TEST_F(Profile, LockFileIsItsOwnersAlone) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    ASSERT_EQ(::chmod(Dir.Path().c_str(), 0755), 0);
    ASSERT_TRUE(WriteProfileString("a", "k", "1", Path));
    const std::string Lock = Path + ".lock";
    struct stat Info;
    ASSERT_EQ(::stat(Lock.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0600u);
    EXPECT_EQ(AsNobody([&] {
                  if (::open(Lock.c_str(), O_RDONLY) >= 0 || errno != EACCES)
                      return 1;
                  const TProfileWriteLock Taken(Path);
                  return Taken.Held() || Taken.Busy() ? 2 : 0;
              }),
              0)
        << "1 opened, 2 taken or waited for";
}

// A lock file that another user made in the owner's folder, and holds, is
// replaced by the owner's own: the save goes on at once.
TEST_F(Profile, LockFileOfAnotherUserReplaced) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    ASSERT_EQ(::chmod(Dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chown(Dir.Path().c_str(), Nobody, Nobody), 0);
    const std::string Lock = Path + ".lock";
    const THolder Other([&] {
        const int Fd = ::open(Lock.c_str(), O_RDWR | O_CREAT, 0644);
        return Fd >= 0 && ::flock(Fd, LOCK_EX) == 0;
    });
    ASSERT_TRUE(Other.Holds);
    EXPECT_EQ(AsNobody([&] {
                  const auto Start = std::chrono::steady_clock::now();
                  if (!WriteProfileString("a", "k", "1", Path))
                      return 1;
                  return MillisecondsSince(Start) < LockPatienceMs ? 0 : 2;
              }),
              0)
        << "1 refused, 2 waited";
    struct stat Info;
    ASSERT_EQ(::stat(Lock.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_uid, Nobody);
    EXPECT_EQ(Info.st_mode & 0777, 0600u);
}

// What saves killed between naming their temporary file and the rename
// left, by this version or an earlier one, goes with the next save; names
// that are the user's stay.
TEST_F(Profile, LeftoversOfKilledSavesRemoved) {
    for (const char* Name : {"Quorvel.ini.a1B2c3", "Quorvel.ini.QX7Z0A", "Quorvel.ini.backup",
                             "Quorvel.ini.bak", "Quorvel.ini.a1B2c3d", "Anders.ini.a1B2c3"})
        Dir.Write(Name, "[a]\nk=0\n");
    ASSERT_TRUE(WriteProfileString("a", "k", "1", Path));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Anders.ini.a1B2c3", "Quorvel.ini",
                                                   "Quorvel.ini.a1B2c3d", "Quorvel.ini.backup",
                                                   "Quorvel.ini.bak", "Quorvel.ini.lock"}));
}

const std::pair<const char*, const char*> SavedKeys[] = {
    {"tabelle", "inhalt"}, {"tabelle", "ausrichtung"}, {"rahmen", "button2"},
    {"rahmen", "button3"}, {"rahmen", "button4"},      {"rahmen", "button5"},
    {"rahmen", "button6"}, {"rahmen", "button7"},      {"rahmen", "button8"},
};

// The nine writes of a save, saved in one go.
void SaveAll(const TProfileLocation& Location, const std::string& Value) {
    TIniFile Ini(Location);
    for (const auto& [Section, Key] : SavedKeys)
        Ini.WriteString(Section, Key, Value);
    Ini.UpdateFile();
}

struct TKillCase {
    const char* Name;
    bool PerUser; // a system-wide install, saved by an unprivileged user
};

void PrintTo(const TKillCase& C, std::ostream* Out) {
    *Out << C.Name;
}

// In memory where the system has a tmpfs there: what a kill leaves does
// not depend on the fsyncs, which take milliseconds on a disk.
std::string InMemory() {
    return ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "";
}

class KilledSave : public testing::TestWithParam<TKillCase> {
protected:
    TTempDir Dir{InMemory()};
    std::string Path = Dir.File("Quorvel.ini");
};

// A save killed at any moment leaves the old file or the new one, whole,
// with all old or all new values (each key was a save of its own, and a
// third of the kills left a mix). A temporary file that a kill found named
// for the rename goes with the next save, so none piles up.
TEST_P(KilledSave, LeavesAllOldOrAllNewValues) {
    const bool PerUser = GetParam().PerUser;
    if (PerUser && ::getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    TProfileLocation Location(Path);
    if (PerUser) {
        ASSERT_EQ(::chmod(Dir.Path().c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(Dir.File("usr-bin").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(Dir.File("home").c_str(), 0755), 0);
        ASSERT_EQ(::chown(Dir.File("home").c_str(), Nobody, Nobody), 0);
        Dir.Write("usr-bin/Quorvel.ini", "; vom Verwalter\n[fremd]\nx=y\n");
        Location = TProfileLocation(Dir.File("usr-bin/Quorvel.ini"),
                                    Dir.File("home/.config/quorvel/Quorvel.ini"));
    }
    const std::string Saved = PerUser ? Location.PerUser : Path;
    const std::string Folder = Saved.substr(0, Saved.rfind('/'));
    // A child that saves, as the user of the case, the value 0 once, or
    // 1, 0, 1, ... until it is killed.
    const auto Saver = [&](bool Once) {
        const pid_t Child = ::fork();
        if (Child == 0) {
            if (PerUser && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
                ::_exit(100);
            for (int I = Once ? 0 : 1;; ++I) {
                SaveAll(Location, std::to_string(I % 2));
                if (Once)
                    ::_exit(0);
            }
        }
        return Child;
    };
    // Kills from the child's start to a few saves later, however long a
    // save takes here: the fastest of a few, on a machine that others share.
    long SaveMicroseconds = 1000000;
    for (int Try = 0; Try < 3; ++Try) {
        const auto Start = std::chrono::steady_clock::now();
        ASSERT_EQ(ExitCodeOf(Saver(true)), 0);
        SaveMicroseconds = std::min(SaveMicroseconds, MicrosecondsSince(Start));
    }

    std::mt19937 Random(5);
    std::uniform_int_distribution<long> Delay(0, 3 * SaveMicroseconds);
    constexpr int Kills = 200;
    int Changes = 0, Temporaries = 0;
    std::string Last = "0";
    for (int Round = 0; Round < Kills; ++Round) {
        const pid_t Child = Saver(false);
        usleep(static_cast<useconds_t>(Delay(Random)));
        kill(Child, SIGKILL);
        waitpid(Child, nullptr, 0);
        const std::string Text = ReadFileBytes(Saved);
        ASSERT_FALSE(Text.empty()) << "round " << Round;
        ASSERT_EQ(Text.back(), '\n') << "round " << Round;
        const std::string First = ProfileValue(Text, "tabelle", "inhalt");
        ASSERT_TRUE(First == "0" || First == "1") << "round " << Round << ": " << Text;
        for (const auto& [Section, Key] : SavedKeys)
            ASSERT_EQ(ProfileValue(Text, Section, Key), First) << "round " << Round << ": " << Text;
        Changes += First != Last;
        Last = First;
        const std::vector<std::string> Names = EntriesOf(Folder);
        ASSERT_GE(Names.size(), 2u); // the file and its lock file
        ASSERT_LE(Names.size(), 3u) << "round " << Round << ": temporary files pile up";
        Temporaries += static_cast<int>(Names.size()) - 2;
    }
    ASSERT_EQ(ExitCodeOf(Saver(true)), 0);
    EXPECT_EQ(EntriesOf(Folder), (std::vector<std::string>{"Quorvel.ini", "Quorvel.ini.lock"}));
    if (PerUser) {
        EXPECT_EQ(ReadFileBytes(Saved).rfind("; vom Verwalter\n[fremd]\nx=y\n", 0), 0u);
    }
    EXPECT_GT(Changes, 0); // the kills fell between saves, not all before the first
    std::printf("[          ] %d kills within %ld us of a save's start: %d between saves with new "
                "values, %d found a temporary file named\n",
                Kills, 3 * SaveMicroseconds, Changes, Temporaries);
}

const TKillCase KillCases[] = {
    {"Beside", false},
    {"PerUserAsNobody", true},
};

INSTANTIATE_TEST_SUITE_P(Profile, KilledSave, testing::ValuesIn(KillCases),
                         [](const testing::TestParamInfo<TKillCase>& I) { return I.param.Name; });

// Two copies closing at the same moment: the file is whole and holds all
// nine values of one of them.
TEST_F(Profile, SimultaneousSavesDoNotInterleave) {
    for (int Round = 0; Round < 30; ++Round) {
        int Gate[2];
        ASSERT_EQ(pipe(Gate), 0);
        pid_t Copies[2];
        for (int C = 0; C < 2; ++C) {
            Copies[C] = fork();
            if (Copies[C] == 0) {
                ::close(Gate[1]);
                char Byte;
                (void)!::read(Gate[0], &Byte, 1); // both start when the gate closes
                SaveAll(Path, C == 0 ? "0" : "1");
                _exit(0);
            }
        }
        ::close(Gate[0]);
        ::close(Gate[1]);
        for (pid_t P : Copies)
            waitpid(P, nullptr, 0);
        const std::string First = ReadProfileString("tabelle", "inhalt", Path);
        ASSERT_TRUE(First == "0" || First == "1");
        for (const auto& [Section, Key] : SavedKeys)
            ASSERT_EQ(ReadProfileString(Section, Key, Path), First)
                << "round " << Round << ": " << Dir.Read("Quorvel.ini");
    }
}

// The lock of a whole save is the process's own: its writes inside do not
// wait for it, and other processes' writes do.
TEST_F(Profile, WriteLockIsReentrantForItsOwnWrites) {
    const TProfileWriteLock Outer(Path);
    const TProfileWriteLock Inner(Path);
    EXPECT_TRUE(WriteProfileString("a", "k", "1", Path));
}

} // namespace

namespace {

// Where the settings of a program installed system-wide go: each case lays
// out a folder for the program and a home, then reads and writes as an
// unprivileged user (a child process, so that its user and environment go
// with it), since root may write any folder.
enum TXdg { xdgUnset, xdgSet, xdgEmpty, xdgRelative };
enum TWhere { wBeside, wPerUser, wRefused };

struct TLocationCase {
    const char* Name;
    bool PerUserExists;
    bool BesideExists;
    bool BesideFolderWritable;
    bool BesideFileReadOnly;
    bool HomeWritable;
    TXdg Xdg;
    TWhere Read;
    TWhere Write;
};

void PrintTo(const TLocationCase& C, std::ostream* Out) {
    *Out << C.Name;
}

const TLocationCase LocationCases[] = {
    // As before: a program in a folder of its own keeps the file beside it.
    {"BesideWritable", false, true, true, false, true, xdgUnset, wBeside, wBeside},
    {"BesideWritableNoFile", false, false, true, false, true, xdgUnset, wBeside, wBeside},
    {"ReadOnlyFileInWritableFolderRefused", false, true, true, true, true, xdgUnset, wBeside,
     wRefused},
    // A system-wide install: the per-user copy.
    {"SystemFolderCopiesToPerUser", false, true, false, false, true, xdgUnset, wBeside, wPerUser},
    {"SystemFolderNoFile", false, false, false, false, true, xdgUnset, wBeside, wPerUser},
    {"PerUserWinsOnceItExists", true, true, false, false, true, xdgUnset, wPerUser, wPerUser},
    {"PerUserWinsInAWritableFolderToo", true, true, true, false, true, xdgUnset, wPerUser,
     wPerUser},
    {"XdgConfigHomeSet", false, true, false, false, true, xdgSet, wBeside, wPerUser},
    {"XdgConfigHomeEmpty", false, true, false, false, true, xdgEmpty, wBeside, wPerUser},
    {"XdgConfigHomeRelative", true, true, false, false, true, xdgRelative, wPerUser, wPerUser},
    {"NeitherWritableRefused", false, true, false, false, false, xdgUnset, wBeside, wRefused},
};

class ProfileLocation : public testing::TestWithParam<TLocationCase> {};

TEST_P(ProfileLocation, ChoosesTheFile) {
    const TLocationCase& C = GetParam();
    TTempDir Dir;
    const std::string Program = Dir.File("usr-bin"), Home = Dir.File("home");
    const std::string Config = C.Xdg == xdgSet ? Dir.File("xdg") : Home + "/.config";
    const std::string Beside = Program + "/Quorvel.ini";
    const std::string PerUser = Config + "/quorvel/Quorvel.ini";
    const std::string Admin = "; vom Verwalter\n[tabelle]\ninhalt=0\n[fremd]\nx=y\n";
    ASSERT_EQ(::chmod(Dir.Path().c_str(), 0755), 0);
    for (const std::string& D : {Program, Home, Dir.File("xdg")})
        ASSERT_EQ(::mkdir(D.c_str(), 0755), 0);
    if (C.BesideExists)
        WriteFileBytes(Beside, Admin);
    if (C.BesideFileReadOnly) {
        ASSERT_EQ(::chmod(Beside.c_str(), 0444), 0);
    }
    const bool Root = ::getuid() == 0;
    if (Root) { // the program's folder stays root's, as a package installs it
        for (const std::string& D : {Home, Dir.File("xdg")})
            ASSERT_EQ(::chown(D.c_str(), Nobody, Nobody), 0);
    }
    if (C.PerUserExists) {
        ASSERT_EQ(::mkdir(Config.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((Config + "/quorvel").c_str(), 0700), 0);
        WriteFileBytes(PerUser, "[tabelle]\ninhalt=2\n");
        if (Root) {
            for (const std::string& P : {Config, Config + "/quorvel", PerUser})
                ASSERT_EQ(::chown(P.c_str(), Nobody, Nobody), 0);
        }
    }
    if (Root && C.BesideFolderWritable) { // a folder of the user's own
        ASSERT_EQ(::chown(Program.c_str(), Nobody, Nobody), 0);
        if (C.BesideExists) {
            ASSERT_EQ(::chown(Beside.c_str(), Nobody, Nobody), 0);
        }
    }
    if (!C.BesideFolderWritable) {
        ASSERT_EQ(::chmod(Program.c_str(), 0555), 0);
    }
    if (!C.HomeWritable) {
        ASSERT_EQ(::chmod(Home.c_str(), 0555), 0);
    }

    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        if (Root && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
            ::_exit(10);
        ::setenv("HOME", Home.c_str(), 1);
        if (C.Xdg == xdgUnset)
            ::unsetenv("XDG_CONFIG_HOME");
        else
            ::setenv("XDG_CONFIG_HOME",
                     C.Xdg == xdgSet     ? Config.c_str()
                     : C.Xdg == xdgEmpty ? ""
                                         : "rel/xdg",
                     1);
        const TProfileLocation Location(Beside, PerUserProfilePath("quorvel", "Quorvel.ini"));
        if (Location.PerUser != PerUser)
            ::_exit(11);
        if (ProfileReadPath(Location) != (C.Read == wPerUser ? PerUser : Beside))
            ::_exit(12);
        TIniFile Ini(Location);
        try {
            Ini.WriteString("rahmen", "button2", "1");
            Ini.UpdateFile();
        } catch (const Exception& E) {
            const std::string Named =
                C.Write == wRefused && C.BesideFolderWritable ? Beside : PerUser;
            ::_exit(C.Write == wRefused && E.Message().find(Named) != std::string::npos ? 0 : 13);
        }
        ::_exit(C.Write == wRefused ? 14 : 0);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status));
    ASSERT_EQ(WEXITSTATUS(Status), 0) << "10 setuid, 11 per-user path, 12 read path, 13 refusal "
                                         "message, 14 not refused";

    const std::string Written = ReadFileBytes(C.Write == wPerUser ? PerUser : Beside);
    if (C.Write == wRefused) {
        EXPECT_EQ(ReadFileBytes(Beside), C.BesideExists ? Admin : "");
        return;
    }
    EXPECT_NE(Written.find("button2=1"), std::string::npos) << Written;
    if (C.Write == wPerUser && !C.PerUserExists) {
        // The copy keeps every line of the administrator's file.
        EXPECT_EQ(Written,
                  C.BesideExists ? Admin + "[rahmen]\nbutton2=1\n" : "[rahmen]\nbutton2=1\n");
        struct stat Folder;
        ASSERT_EQ(::stat((Config + "/quorvel").c_str(), &Folder), 0);
        EXPECT_EQ(Folder.st_mode & 0777, 0700u);
        EXPECT_EQ(ReadFileBytes(Beside), C.BesideExists ? Admin : "");
    }
    ::chmod(Program.c_str(), 0755);
    ::chmod(Home.c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Profile, ProfileLocation, testing::ValuesIn(LocationCases),
                         [](const testing::TestParamInfo<TLocationCase>& I) {
                             return I.param.Name;
                         });

} // namespace

namespace {

struct TFoldersCase {
    const char* Name;
    const char* ConfigDirs;
    std::vector<std::string> Folders;
};

void PrintTo(const TFoldersCase& C, std::ostream* Out) {
    *Out << C.Name;
}

// The base directory rules: /etc/xdg where the variable is unset or empty,
// relative entries ignored.
const TFoldersCase FoldersCases[] = {
    {"Unset", nullptr, {"/etc/xdg"}},
    {"Empty", "", {"/etc/xdg"}},
    {"InOrder", "/opt/site/xdg:/etc/xdg", {"/opt/site/xdg", "/etc/xdg"}},
    {"TrailingSlashes", "/etc/xdg//", {"/etc/xdg"}},
    {"RelativeAndEmptyIgnored", "rel/xdg::/etc/xdg:", {"/etc/xdg"}},
    {"OnlyRelative", "rel/xdg", {}},
    {"Root", "/", {"/"}},
};

class SystemFolders : public testing::TestWithParam<TFoldersCase> {};

TEST_P(SystemFolders, FollowTheBaseDirectoryRules) {
    EXPECT_EQ(SystemConfigFolders(GetParam().ConfigDirs), GetParam().Folders);
}

INSTANTIATE_TEST_SUITE_P(Settings, SystemFolders, testing::ValuesIn(FoldersCases),
                         [](const testing::TestParamInfo<TFoldersCase>& I) {
                             return I.param.Name;
                         });

// Where the settings go, by the facts the place depends on, laid out in a
// temporary folder: a bin folder that the build installs into, two folders
// of $XDG_CONFIG_DIRS and a home. The bin folder that root may write is a
// writable one here, so that the cases run as any user.
enum TProgramIn { piInstalledBin, piLinkToInstalledBin, piOwnFolder };
enum TSettingsFile { sfNone, sfDefaults, sfSiteDefaults, sfPerUser, sfBeside };

struct TPlaceCase {
    const char* Name;
    TProgramIn Program;
    bool BinWritable; // as root finds /usr/bin
    std::vector<TSettingsFile> Present;
    TSettingsFile Read;
    TSettingsFile Written;
};

void PrintTo(const TPlaceCase& C, std::ostream* Out) {
    *Out << C.Name;
}

const TPlaceCase PlaceCases[] = {
    {"InstalledAsUser", piInstalledBin, false, {}, sfNone, sfPerUser},
    {"InstalledAsRoot", piInstalledBin, true, {}, sfNone, sfPerUser},
    {"InstalledAsUserStartsFromDefaults",
     piInstalledBin,
     false,
     {sfDefaults},
     sfDefaults,
     sfPerUser},
    {"InstalledAsRootStartsFromDefaults",
     piInstalledBin,
     true,
     {sfDefaults},
     sfDefaults,
     sfPerUser},
    {"FirstDefaultsOfTheListWin",
     piInstalledBin,
     true,
     {sfSiteDefaults, sfDefaults},
     sfSiteDefaults,
     sfPerUser},
    {"PerUserOverDefaults", piInstalledBin, true, {sfDefaults, sfPerUser}, sfPerUser, sfPerUser},
    {"InstalledIgnoresAFileBeside", piInstalledBin, true, {sfBeside}, sfNone, sfPerUser},
    {"InstalledBinNamedThroughALink", piLinkToInstalledBin, true, {}, sfNone, sfPerUser},
    // Today's rules elsewhere: a copy in a folder of its own.
    {"OwnFolderKeepsItsFileBeside", piOwnFolder, true, {sfBeside, sfDefaults}, sfBeside, sfBeside},
    {"OwnFolderNoFileYet", piOwnFolder, true, {sfDefaults}, sfNone, sfBeside},
};

class SettingsPlace : public testing::TestWithParam<TPlaceCase> {
protected:
    void TearDown() override { ::chmod(Dir.File("usr/bin").c_str(), 0755); }
    TTempDir Dir;
};

TEST_P(SettingsPlace, FollowsWhereTheProgramIs) {
    const TPlaceCase& C = GetParam();
    for (const char* D : {"usr", "usr/bin", "own", "site", "etc-xdg", "site/quorvel",
                          "etc-xdg/quorvel", "home", "home/quorvel"})
        ASSERT_EQ(::mkdir(Dir.File(D).c_str(), 0755), 0) << D;
    ASSERT_EQ(::symlink("usr/bin", Dir.File("bin").c_str()), 0);
    const std::string Bin = C.Program == piOwnFolder ? Dir.File("own") : Dir.File("usr/bin");
    const std::map<TSettingsFile, std::string> Files = {
        {sfDefaults, Dir.File("etc-xdg/quorvel/Quorvel.ini")},
        {sfSiteDefaults, Dir.File("site/quorvel/Quorvel.ini")},
        {sfPerUser, Dir.File("home/quorvel/Quorvel.ini")},
        {sfBeside, Bin + "/Quorvel.ini"},
    };
    const auto Text = [](TSettingsFile F) {
        return "; " + std::to_string(F) + "\n[tabelle]\ninhalt=" + std::to_string(F) + "\n";
    };
    for (TSettingsFile F : C.Present)
        WriteFileBytes(Files.at(F), Text(F));
    if (!C.BinWritable) {
        ASSERT_EQ(::chmod(Dir.File("usr/bin").c_str(), 0555), 0);
    }
    const auto Snapshot = [&] {
        std::vector<std::string> All;
        for (const char* D : {"usr/bin", "own", "site/quorvel", "etc-xdg/quorvel"})
            for (const std::string& Name : EntriesOf(Dir.File(D)))
                All.push_back(std::string(D) + "/" + Name + ":" +
                              ReadFileBytes(Dir.File(D) + "/" + Name));
        return All;
    };
    const std::vector<std::string> Before = Snapshot();

    TSettingsFacts Facts;
    Facts.Executable = Bin + "/quorvel";
    Facts.InstalledBins = {
        C.Program == piLinkToInstalledBin ? Dir.File("bin") : Dir.File("usr/bin"), ""};
    const std::string ConfigDirs = Dir.File("site") + ":" + Dir.File("etc-xdg");
    Facts.ConfigDirs = ConfigDirs.c_str();
    Facts.PerUser = Files.at(sfPerUser);
    TIniFile Ini(SettingsLocationOf(Facts));
    EXPECT_EQ(Ini.ReadInteger("tabelle", "inhalt", 9), C.Read == sfNone ? 9 : C.Read);
    Ini.WriteString("rahmen", "button2", "1");
    Ini.UpdateFile();

    const std::string Written = ReadFileBytes(Files.at(C.Written));
    EXPECT_EQ(Written, (C.Read == sfNone ? std::string() : Text(C.Read)) + "[rahmen]\nbutton2=1\n");
    if (C.Written == sfPerUser) {
        // Nothing written anywhere but in the home, not even a lock file.
        EXPECT_EQ(Snapshot(), Before);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsPlace, testing::ValuesIn(PlaceCases),
                         [](const testing::TestParamInfo<TPlaceCase>& I) { return I.param.Name; });

} // namespace
