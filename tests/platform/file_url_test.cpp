#include "platform/file_url.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

TEST(FileURLTest, AppendsComponentsExactlyAsGiven) {
  const FileURL home("/home/ada/", true);
  EXPECT_EQ(home.path(), "/home/ada");
  const FileURL deeper = home.appendingPathComponent("Mon Drive", true)
                             .appendingPathComponent("Q1:Q2")
                             .appendingPathComponent("Cafe\xCC\x81");
  EXPECT_EQ(deeper.path(), "/home/ada/Mon Drive/Q1:Q2/Cafe\xCC\x81");
  EXPECT_EQ(deeper.lastPathComponent(), "Cafe\xCC\x81");
  EXPECT_EQ(FileURL("/", true).appendingPathComponent("x").path(), "/x");
  EXPECT_EQ(FileURL("/", true).lastPathComponent(), "/");
}

TEST(FileURLTest, EqualityIsOnTheFullText) {
  const FileURL base("/m", true);
  EXPECT_EQ(base.appendingPathComponent("A", true), FileURL("/m/A", true));
  EXPECT_NE(base.appendingPathComponent("A", true), base.appendingPathComponent("A", false));
  EXPECT_NE(base.appendingPathComponent("A", true), base.appendingPathComponent("a", true));
  // Canonically equivalent but differently written names are different locations.
  EXPECT_NE(base.appendingPathComponent("\xC3\xA9"), base.appendingPathComponent("e\xCC\x81"));
}

TEST(FileURLTest, AbsoluteStringPercentEncodes) {
  EXPECT_EQ(FileURL("/a b/%#\xC3\xA9", true).absoluteString(), "file:///a%20b/%25%23%C3%A9/");
  EXPECT_EQ(FileURL("/a/b.txt").absoluteString(), "file:///a/b.txt");
}

TEST(FileURLTest, ResolvingSymlinksFollowsLinksAndKeepsMissingTail) {
  testing::ScratchDir scratch;
  scratch.makeFolder("real/inner");
  scratch.makeSymlink("link", "real");
  EXPECT_EQ(scratch.url("link/inner").resolvingSymlinksInPath().path(), scratch.at("real/inner"));
  EXPECT_EQ(scratch.url("link/gone/deeper").resolvingSymlinksInPath().path(),
            scratch.at("real/gone/deeper"));
  scratch.makeSymlink("to-root", "/");
  EXPECT_EQ(scratch.url("to-root/nonexistent-quillane").resolvingSymlinksInPath().path(),
            "/nonexistent-quillane");
  EXPECT_EQ(FileURL("/nonexistent-quillane/x").resolvingSymlinksInPath().path(),
            "/nonexistent-quillane/x");
}

}  // namespace
}  // namespace quillane
