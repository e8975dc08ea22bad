#include "menu_test_board.h"

namespace tamzo::testing {

namespace fs = std::filesystem;

const std::vector<std::string> kUsualColourLines = {
    "BACKGROUND:1",   "HILIGHT:3",      "BORDER:1",   "CROSSLINES:3",
    "HEADERBAR:6:Y",  "CONFNUMBER:6:Y", "CONFNAME:7", "NETWORKNAME:2:Y",
    "ACTIVEMSGS:5:Y", "FILEAREAS:3",    "BLTS:4:Y",   "DOORS:6"};

BoardUnderTest::BoardUnderTest(const boardgen::Board& board)
    : written_(boardgen::WriteBoard(board, dir_.path() / "board")) {}

RunResult BoardUnderTest::Run(std::vector<std::string> args,
                              std::function<void(FaultyFileSystem&)> faults) const {
  RunSetup setup;
  setup.drives = written_.korvath_drives;
  setup.env = Environment();
  setup.args = std::move(args);
  setup.cwd = Host("C:\\PCB").string();
  setup.faults = std::move(faults);
  return RunInProcess(setup);
}

std::string BoardUnderTest::Read(std::string_view dosPath) const {
  return boardgen::ReadFileBytes(Host(dosPath));
}

bool BoardUnderTest::Exists(std::string_view dosPath) const {
  return fs::exists(Host(dosPath));
}

void BoardUnderTest::Write(std::string_view dosPath, const std::string& bytes) const {
  std::ofstream(Host(dosPath), std::ios::binary | std::ios::trunc) << bytes;
}

fs::path BoardUnderTest::Host(std::string_view dosPath) const {
  return written_.HostPath(dosPath);
}

std::map<std::string, std::string> BoardUnderTest::Snapshot() const {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(written_.root)) {
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), written_.root).string()] =
        boardgen::ReadFileBytes(entry.path());
  }
  return files;
}

std::vector<std::string> BoardUnderTest::TempFiles() const {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(written_.root)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with(".") && name.find(".tamzo-") != std::string::npos) {
      found.push_back(fs::relative(entry.path(), written_.root).string());
    }
  }
  return found;
}

std::vector<std::string> BoardUnderTest::Environment() const {
  return {"KORVATH=" + written_.korvath, "KORVATH_DRIVES=" + written_.korvath_drives};
}

std::string Golden(const std::string& name) {
  return boardgen::ReadFileBytes(fs::path(TAMZO_SOURCE_DIR) / "tests" / "golden" / name);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::vector<std::string>> Pages(const std::string& display) {
  std::vector<std::vector<std::string>> pages;
  for (const std::string& line : Lines(display)) {
    if (line == "@X0F@CLS@@POFF@" || pages.empty()) pages.emplace_back();
    pages.back().push_back(line);
  }
  return pages;
}

}  // namespace tamzo::testing
