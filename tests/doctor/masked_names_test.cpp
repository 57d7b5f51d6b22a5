// No name of the user's reaches a report unless asked: homes whose titles, folders, account and
// address occur nowhere else are reported with a link to every item, and no such name, nor any
// piece of one five characters long, may be in the text. With --show-names they are.

#include <gtest/gtest.h>

#include <functional>

#include "tests/doctor/doctor_home.h"

namespace quillane::testing {
namespace {

// Every item of the homes of doctor_home.h, by its identifier.
const std::vector<std::string> kLinks = {
    "root",          "0AMyDriveRootId", "1FolderAId", "tessaline://open?id=1DocId",
    "1SheetId",      "1ShortcutId",     "1TrashedId", "1WithMeId",
    "0ATeamDriveId", "1MirroredId",
};

// The first piece of a private name, five characters or more, that `report` holds, or "".
std::string leakedPiece(const std::string& report) {
  constexpr size_t kPiece = 5;
  for (const std::string& name : kPrivateNames) {
    for (size_t start = 0; start + kPiece <= name.size(); ++start) {
      const std::string piece = name.substr(start, kPiece);
      if (report.find(piece) != std::string::npos) {
        return piece + " (of " + name + ")";
      }
    }
  }
  return "";
}

TEST(DoctorMaskedNames, NoNameOfTheUsersLeaksFromAnyLayout) {
  const struct {
    const char* layout;
    std::function<void(const ScratchDir&)> make;
    std::vector<std::string> shownNames;  // what --show-names must then show
  } homes[] = {
      {"real layout",
       [](const ScratchDir& home) { makeRealLayoutHome(home); },
       {"424242424242424242424", "zorvex.quilmar@example.com", "Xylqvorn Projects",
        "Brumqaxel Plan", "Quodrifal Budget.gsheet", "Vantrelik Team", "Plenthoric Withme",
        "Krevaldine Clients"}},
      {"WAL",
       [](const ScratchDir& home) { makeRealLayoutHome(home, true); },
       {"Xylqvorn Projects", "Krevaldine Clients"}},
      {"mirror",
       [](const ScratchDir& home) { makeMirrorHome(home); },
       {"424242424242424242424", "Wuxtrandel Notes", "Fjormikel Archive"}},
  };
  for (const auto& home : homes) {
    ScratchDir folder;
    home.make(folder);
    std::vector<std::string> arguments = kLinks;
    const std::string masked = doctorText(folder, arguments);
    EXPECT_EQ(leakedPiece(masked), "") << home.layout << "\n" << masked;
    EXPECT_EQ(masked.find(folder.path()), std::string::npos) << home.layout;

    arguments.insert(arguments.begin(), "--show-names");
    const std::string shown = doctorText(folder, arguments);
    for (const std::string& name : home.shownNames) {
      EXPECT_NE(shown.find(name), std::string::npos) << home.layout << ": " << name;
    }
  }
}

}  // namespace
}  // namespace quillane::testing
