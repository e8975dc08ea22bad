// SPDX-License-Identifier: MIT
#include "platform/written_record.h"

#include <gtest/gtest.h>

#include <cctype>
#include <utility>

namespace tamzo {
namespace {

// Checks the fingerprints and the record built on them. The first test compares a digest made in
// one go with one made piece by piece; the second sends a record through Format and Parse; the
// third feeds Parse damaged texts. The record is judged through WroteUnchanged, so a false answer
// may mean an unknown path or a different fingerprint.
TEST(Fingerprint, IsTheSizeAndTheSha256OfTheBytesHoweverTheyCome) {
  const Fingerprint abc = FingerprintOf("abc");
  EXPECT_EQ(abc.size, 3u);
  EXPECT_EQ(abc.Hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  FingerprintMaker maker;
  maker.Add("a");
  maker.Add("");
  maker.Add("bc");
  EXPECT_EQ(maker.Finish(), abc);
  EXPECT_EQ(maker.Finish(), FingerprintOf("")) << "a maker starts afresh";
}

TEST(WrittenRecord, ReadsBackWhatItWritesByTheWholePathInAnyCase) {
  WrittenRecord record;
  // Noted in lower case and looked up in capitals below, which exercises the upper-casing on both
  // sides.
  record.Note("c:\\pcb\\gen\\cnfn", FingerprintOf("menu"));
  record.Note("C:\\PCB\\GEN\\CNFN.TXT", FingerprintOf("text"));
  const std::string text = record.Format();
  const WrittenRecord read = WrittenRecord::Parse(text);
  EXPECT_TRUE(read.WroteUnchanged("C:\\PCB\\GEN\\CNFN", FingerprintOf("menu")));
  EXPECT_TRUE(read.WroteUnchanged("C:\\PCB\\GEN\\cnfn.txt", FingerprintOf("text")));
  // One added blank changes both size and digest, so the path is found but the answer is no.
  EXPECT_FALSE(read.WroteUnchanged("C:\\PCB\\GEN\\CNFN", FingerprintOf("menu ")));
  EXPECT_FALSE(read.WroteUnchanged("C:\\PCB\\GEN\\CNFN20", FingerprintOf("menu")));
  EXPECT_EQ(read.Format(), text);
}

// A record is data from disk: a line that is not whole and well formed names nothing,
// so its file counts as another's and is kept.
TEST(WrittenRecord, ALineThatIsNotWellFormedNamesNothing) {
  const std::string heading = "TAMZO WRITTEN FILES 1\n", hex = FingerprintOf("menu").Hex();
  std::string upper = hex;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string menu = hex + " 4 C:\\PCB\\GEN\\CNFN\n";
  // Apart from the second case, which shows that a bad line does not spoil the good one after it,
  // the failing cases each change one thing: the heading, the final newline, the case of the
  // digest, the size, the size's ending, the path or the digest's length. Size 5 is well formed;
  // it fails because the menu has 4 bytes.
  const std::pair<std::string, bool> cases[] = {
      {heading + menu, true},
      {heading + "not a line\n" + menu, true},
      {"TAMZO WRITTEN FILES 2\n" + menu, false},
      {heading + menu.substr(0, menu.size() - 1), false},
      {heading + upper + " 4 C:\\PCB\\GEN\\CNFN\n", false},
      {heading + hex + " 5 C:\\PCB\\GEN\\CNFN\n", false},
      {heading + hex + " 4x C:\\PCB\\GEN\\CNFN\n", false},
      {heading + hex + " 4 \n", false},
      {heading + hex.substr(1) + " 4 C:\\PCB\\GEN\\CNFN\n", false},
  };
  for (const auto& [text, known] : cases) {
    EXPECT_EQ(
        WrittenRecord::Parse(text).WroteUnchanged("C:\\PCB\\GEN\\CNFN", FingerprintOf("menu")),
        known)
        << text;
  }
}

}  // namespace
}  // namespace tamzo
