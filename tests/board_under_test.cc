// SPDX-License-Identifier: MIT
#include "board_under_test.h"

#include <fstream>

namespace tamzo::testing {

namespace fs = std::filesystem;

// dir_ is declared before written_, so the scratch directory exists by the time WriteBoard fills
// it, and it is destroyed after written_. Swapping the two members would use dir_ before its
// construction.
BoardUnderTest::BoardUnderTest(const boardgen::Board& board)
    : written_(boardgen::WriteBoard(board, dir_.Path() / "board")) {}

RunResult BoardUnderTest::Run(std::vector<std::string> args,
                              std::function<void(FaultyFileSystem&)> faults,
                              Screens screens) const {
  // The lambda may capture by reference and move faults out, since RunAdjusted calls it once,
  // before it returns.
  return RunAdjusted(std::move(args), [&](RunSetup& setup) {
    setup.faults = std::move(faults);
    setup.snapshotEveryRefresh = screens == Screens::kEveryRefresh;
  });
}

RunResult BoardUnderTest::RunAdjusted(std::vector<std::string> args,
                                      const std::function<void(RunSetup&)>& adjust) const {
  RunSetup setup;
  setup.drives = written_.korvathDrives;
  setup.env = Environment();
  setup.args = std::move(args);
  setup.cwd = Host("C:\\PCB").string();
  // The adjustment comes after the defaults, so it can replace any of them: drives, environment,
  // arguments or directory.
  adjust(setup);
  return RunInProcess(setup);
}

fs::path BoardUnderTest::Host(std::string_view dosPath) const {
  return written_.HostPath(dosPath);
}

std::string BoardUnderTest::Read(std::string_view dosPath) const {
  // An empty result stands for a missing file as well as an empty one; Exists tells them apart.
  return ReadFileBytes(Host(dosPath));
}

void BoardUnderTest::Write(std::string_view dosPath, const std::string& bytes) const {
  fs::path host = Host(dosPath);
  // A test may name a file in a directory that the board does not have yet.
  fs::create_directories(host.parent_path());
  // The stream is a temporary, closed at the end of this statement, so a run started next reads
  // the new bytes. Binary mode keeps them unchanged.
  std::ofstream(host, std::ios::binary | std::ios::trunc) << bytes;
}

bool BoardUnderTest::Exists(std::string_view dosPath) const {
  return fs::exists(Host(dosPath));
}

void BoardUnderTest::Remove(std::string_view dosPath) const {
  // Removing a file that is not there is no error; a directory that still has entries throws.
  fs::remove(Host(dosPath));
}

std::map<std::string, std::string> BoardUnderTest::Snapshot() const {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(written_.root)) {
    if (!entry.is_regular_file()) continue;
    // Keys are relative host paths such as "c/PCB/TAMZO.ERR", so snapshots of one board compare
    // directly. Directories are skipped above, so an empty one leaves no trace here.
    files[fs::relative(entry.path(), written_.root).string()] = ReadFileBytes(entry.path());
  }
  return files;
}

std::vector<std::string> BoardUnderTest::TempFiles() const {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(written_.root)) {
    std::string name = entry.path().filename().string();
    // Both conditions must hold: ".notes.tamzo-1" is listed, "notes.tamzo-1" is not.
    if (name.starts_with(".") && name.find(".tamzo-") != std::string::npos) {
      found.push_back(fs::relative(entry.path(), written_.root).string());
    }
  }
  return found;
}

std::vector<std::string> BoardUnderTest::Environment() const {
  return {"KORVATH=" + written_.korvath, "KORVATH_DRIVES=" + written_.korvathDrives};
}

}  // namespace tamzo::testing
