// Links far larger or odder than a browser button makes, and very long command lines.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/robustness/drive_home.h"

namespace quillane::testing {
namespace {

namespace fs = std::filesystem;

class LinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DriveFsDatabase db;
    db.folder(1, "top", "My Drive").folder(2, "target", "A", 1);
    home_.writeDatabase("acct", db);
    fs::create_directories(home_.at(std::string(DriveHome::kMyDrive) + "/A"));
    before_ = home_.snapshot();
  }
  void TearDown() override { EXPECT_EQ(home_.snapshot(), before_); }

  std::string folderA() const {
    return openLine(home_.at(std::string(DriveHome::kMyDrive) + "/A"));
  }

  DriveHome home_;
  std::map<std::string, std::string> before_;
};

TEST_F(LinksTest, OddLinksEachGiveTheirOneLine) {
  std::string manyItems = "tessaline://open?";
  for (int i = 0; i < 5000; ++i) {
    manyItems.append("x").append(std::to_string(i)).append("=1&");
  }
  const struct {
    const char* name;
    std::string link;
    std::string expected;
  } cases[] = {
      // 100 kB of identifier characters: accepted, and no database knows it.
      {"long identifier", "tessaline://open?id=" + std::string(100'000, 'A'), notInDatabaseLine()},
      {"long link, bad escape", "tessaline://open?id=A&q=" + std::string(100'000, 'b') + "%ZZ",
       unrecognisedLine()},
      {"thousands of items", manyItems + "id=target", folderA()},
      {"first id wins", manyItems + "id=target&id=nope", folderA()},
      {"escaped NUL after", "tessaline://open?id=target%00", unrecognisedLine()},
      {"escaped NUL before", "tessaline://open?id=%00target", unrecognisedLine()},
      {"escaped NUL alone", "tessaline://open?id=%00", unrecognisedLine()},
      {"ill-formed UTF-8", "tessaline://open?id=%FF%FEtarget", unrecognisedLine()},
      {"overlong slash", "tessaline://open?id=%C0%AF", unrecognisedLine()},
      {"well-formed non-ASCII", "tessaline://open?id=%C3%A9", unrecognisedLine()},
      {"escaped identifier", "tessaline://open?id=t%61rget", folderA()},
  };
  for (const auto& c : cases) {
    const ProcessResult run = home_.run({c.link});
    EXPECT_EQ(run.exitStatus, 0) << c.name;
    EXPECT_EQ(run.standardOutput, c.expected) << c.name;
  }
}

TEST_F(LinksTest, ThousandsOfLinksOnOneCommandLineInOrder) {
  std::vector<std::string> links;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    switch (i % 3) {
      case 0:
        links.push_back("tessaline://open?id=target");
        expected += folderA();
        break;
      case 1:
        links.push_back("tessaline://open?id=%00");
        expected += unrecognisedLine();
        break;
      default:
        links.push_back("https://drive.google.com/?id=target");  // dropped without a word
    }
  }
  const ProcessResult run = home_.run(links);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, expected);
}

}  // namespace
}  // namespace quillane::testing
