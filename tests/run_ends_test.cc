// Every way a run can end is named: signals, a file-size limit, a device name as the
// menu, and a package directory that cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "boardgen/bench_board.h"
#include "menu_test_board.h"
#include "platform/program_end.h"

namespace tamzo {
namespace {

using boardgen::Board;
using testing::BoardUnderTest;
using testing::RunResult;

constexpr char kMenu[] = "C:\\PCB\\GEN\\CNFN";
constexpr char kLog[] = "C:\\PCB\\TAMZO.ERR";

Board SmallBoard() {
  Board board;
  board.menuConfigLines = {"0-99:Local"};
  board.menuConfigLines.insert(board.menuConfigLines.end(), testing::kUsualColourLines.begin(),
                               testing::kUsualColourLines.end());
  for (int n = 0; n < 5; ++n) board.AddConference(n, "Conf " + std::to_string(n)).Messages(n);
  return board;
}

TEST(RunEnds, AnInterruptedRunSaysBySignalOnScreenAndInTheLogThatTheOldMenuStays) {
  const struct {
    int status;
    const char* name;
  } cases[] = {{kStatusSigint, "SIGINT (Ctrl-C)"},
               {kStatusSigterm, "SIGTERM"},
               {kStatusSighup, "SIGHUP (hang-up)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoardUnderTest board(SmallBoard());
    ASSERT_EQ(board.Run({}).status, 0);
    const std::string oldMenu = board.Read(kMenu);
    board.Remove(kLog);
    RunResult result = board.Run({}, [&](FaultyFileSystem& fs) {
      fs.Arm(static_cast<unsigned>(FsOp::kWrite), 1, kOk, FaultSpan::kOnce, "CNFN");
      fs.OnFire([&] { NoteInterrupt(c.status); });
    });
    EXPECT_EQ(result.status, c.status);
    const std::string said = std::string("Run interrupted by ") + c.name;
    EXPECT_NE(result.screen.find(said + "; the previous menu was kept."), std::string::npos)
        << result.screen;
    const std::string log = board.Read(kLog);
    EXPECT_NE(log.find(" 0 \r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(said + "\r\n  The previous menu was kept.\r\n"), std::string::npos) << log;
    EXPECT_EQ(board.Read(kMenu), oldMenu);
  }
}

TEST(RunEnds, ADeviceNameAsTheMenuIsABadFileNameNamingIt) {
  for (const char* device : {"CON", "nul", "Com1.txt", "LPT3", "CLOCK$", "AUX.20", "prn"}) {
    SCOPED_TRACE(device);
    Board description = SmallBoard();
    const std::string menu = std::string("C:\\PCB\\GEN\\") + device;
    description.menuFile = menu;
    BoardUnderTest board(description);
    RunResult result = board.Run({});
    EXPECT_EQ(result.status, kBadFileName);
    EXPECT_TRUE(result.Showed("Bad file name")) << result.screen;
    EXPECT_TRUE(result.Showed(menu)) << result.screen;
    EXPECT_FALSE(board.Exists(menu));
  }
  // Names that only begin like a device are files like any other.
  for (const char* name : {"CONF", "NULL.TXT", "COM5", "LPT"}) {
    SCOPED_TRACE(name);
    Board description = SmallBoard();
    description.menuFile = std::string("C:\\PCB\\GEN\\") + name;
    EXPECT_EQ(BoardUnderTest(description).Run({}).status, 0);
  }
}

TEST(RunEnds, AFileSizeLimitIsADiskFullNamingTheFile) {
  BoardUnderTest board(boardgen::MakeBenchBoard(1200));
  ASSERT_EQ(board.Run({}).status, 0);
  const std::string oldMenu = board.Read(kMenu);
  ASSERT_GT(oldMenu.size(), 40000u);
  // In this process: the write past the limit fails instead of raising SIGXFSZ.
  struct sigaction ignore {
  }, saved{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &saved);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 30000;
  setrlimit(RLIMIT_FSIZE, &small);
  RunResult result = board.Run({});
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &saved, nullptr);
  EXPECT_EQ(result.status, kDiskFull);
  EXPECT_TRUE(result.Showed("Disk full")) << result.screen;
  EXPECT_TRUE(result.Showed("File: C:\\")) << result.screen;
  EXPECT_EQ(board.Read(kMenu), oldMenu);
  EXPECT_TRUE(board.TempFiles().empty());

  // The built program is not killed by the signal: it reports and logs the failure.
  board.Remove(kLog);
  const std::string binary = std::string(TAMZO_BINARY_DIR) + "/tamzo";
  const std::string cwd = board.Host("C:\\PCB").string();
  std::vector<std::string> env = board.Environment();
  pid_t child = fork();
  if (child == 0) {
    setrlimit(RLIMIT_FSIZE, &small);
    if (chdir(cwd.c_str()) != 0) _exit(99);
    for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "r", stdin)) _exit(97);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(98);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int raw = 0;
  bool ended = false;
  while (std::chrono::steady_clock::now() < deadline) {
    if (board.Read(kLog).find("Disk full") != std::string::npos) break;
    if ((ended = waitpid(child, &raw, WNOHANG) == child)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!ended) {
    kill(child, SIGTERM);  // rather than wait out the error box
    ASSERT_EQ(waitpid(child, &raw, 0), child);
  }
  EXPECT_TRUE(WIFEXITED(raw)) << "killed by signal " << WTERMSIG(raw);
  EXPECT_NE(board.Read(kLog).find("Disk full"), std::string::npos);
  EXPECT_EQ(board.Read(kMenu), oldMenu);
}

// Makes a file refuse opening for writing, as a read-only mount does; false where this
// process cannot (root ignores permissions, so the immutable flag stands in for them).
bool MakeUnwritable(const std::filesystem::path& file, bool on) {
  if (geteuid() != 0) return chmod(file.c_str(), on ? 0444 : 0644) == 0;
  int fd = open(file.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}

TEST(RunEnds, PackageFilesThatCannotBeWrittenAreReadOnly) {
  BoardUnderTest board(SmallBoard());
  const char* const files[] = {"C:\\KORVATH\\Korvath.dat", "C:\\KORVATH\\Korvath.opt",
                               "C:\\KORVATH\\Korvath.cfg"};
  int made = 0;
  for (const char* file : files) made += MakeUnwritable(board.Host(file), true);
  bool refused = open(board.Host(files[0]).c_str(), O_RDWR) < 0;
  RunResult result;
  if (made == 3 && refused) result = board.Run({});
  for (const char* file : files) MakeUnwritable(board.Host(file), false);
  if (made != 3 || !refused) GTEST_SKIP() << "this file system cannot make a file unwritable";
  EXPECT_EQ(result.status, 0) << result.screen;
  EXPECT_TRUE(board.Exists(kMenu));
}

}  // namespace
}  // namespace tamzo
