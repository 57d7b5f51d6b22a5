// The link section of the report: the identifier taken from the argument, the chain and its
// levels on disk, and which rule chose Quillane's answer, on the sample home.

#include "doctor/link_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "resolver/drive_resolver.h"
#include "tests/doctor/doctor_home.h"
#include "tests/support/sample_home.h"

namespace quillane::testing {
namespace {

using ::testing::HasSubstr;

TEST(DoctorLinkReport, IdentifierComesFromATessalineLinkOrABareArgument) {
  const struct {
    const char* argument;
    std::optional<std::string> identifier;
  } cases[] = {
      {"tessaline://open?id=1AbC_-", "1AbC_-"},
      {"TESSALINE://open?id=A&id=B", "A"},
      {"1AbC_-", "1AbC_-"},
      {"root", "root"},
      {"https://drive.google.com/drive/folders/1AbC", std::nullopt},
      {"tessaline://open", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(doctor::identifierOf(c.argument), c.identifier) << c.argument;
  }
}

TEST(DoctorLinkReport, NamesTheRuleThatChoseEachAnswer) {
  ScratchDir home;
  makeSampleHome(home.path());
  const std::string mount =
      "\"~/Library/CloudStorage/GoogleDrive-" + doctor::maskOf("ada@example.com");
  const struct {
    const char* link;
    const char* rule;
    std::string answer;
  } cases[] = {
      {"tessaline://open?id=root", "root: the first mount's My Drive folder",
       "exact " + mount + "/My Drive\""},
      {"1Rapport2026Id", "the whole chain, walked under the mounts",
       "exact " + mount + "/My Drive/" + doctor::maskOf("Projets") + "/" +
           doctor::maskOf("Rapport 2026") + "\""},
      {"1PlanTxtFileId", "the whole chain, walked under the mounts",
       "file " + mount + "/My Drive/" + doctor::maskOf("Projets") + "/" +
           doctor::maskOf("plan.txt") + "\""},
      {"1BudgetNotSyncedId", "the whole chain, walked under the mounts",
       "exact " + mount + "/My Drive/" + doctor::maskOf("Projets") + "\""},
      {"1Archives2019Id", "the deepest folder reached",
       "partial " + mount + "/My Drive/" + doctor::maskOf("Projets") + "/" +
           doctor::maskOf("Archives") + "\""},
      {"1EquipeDocsId", "the whole chain, walked under the mounts",
       "exact " + mount + "/Shared drives/" + doctor::maskOf("\xC3\x89quipe") + "/" +
           doctor::maskOf("Docs") + "\""},
      {"1AncienFolderId", "not on disk", "notOnDisk \"My Drive\" / " + doctor::maskOf("Ancien")},
      {"1UnknownItemId", "no database knows the item", "notInDatabase"},
  };
  for (const auto& c : cases) {
    const std::string report = doctorText(home, {c.link});
    EXPECT_EQ(lineStartingWith(report, "Quillane's answer: "), "Quillane's answer: " + c.answer)
        << c.link;
    EXPECT_EQ(lineStartingWith(report, "chosen by: "), std::string("chosen by: ") + c.rule)
        << c.link;
  }
}

TEST(DoctorLinkReport, AnAnswerThatNoRuleGivesIsSaidToComeFromAnUnknownRule) {
  ScratchDir home;
  makeSampleHome(home.path());
  // The rules without the deepest folder reached, as a doctor older than its resolver would have
  // them: the resolver's partial answer is then none of the rules' results.
  std::vector<doctor::LinkRule> rules;
  for (const doctor::LinkRule& rule : doctor::kLinkRules) {
    if (std::string(rule.name) != "the deepest folder reached") {
      rules.push_back(rule);
    }
  }
  ASSERT_EQ(rules.size() + 1, doctor::kLinkRules.size());
  const RealFileSystem fileSystem(home.url());
  const DriveResolver resolver(fileSystem);
  const doctor::NameMask mask(true, home.path());
  doctor::Report report;
  doctor::reportLink(report, mask, resolver, fileSystem, "1Archives2019Id", rules);
  EXPECT_THAT(report.text(), HasSubstr("Quillane's answer: partial "));
  EXPECT_THAT(report.text(),
              HasSubstr("chosen by: a rule this doctor does not know (its own replay gives "
                        "notOnDisk \"My Drive\" / \"Projets\" / \"Archives\" / \"2019\")\n"));
}

TEST(DoctorLinkReport, ShowsWhichLevelOfTheChainIsOnDisk) {
  ScratchDir home;
  makeSampleHome(home.path());
  const std::string report =
      doctorText(home, {"tessaline://open?id=1Archives2019Id", "--show-names"});
  const std::string myDrive =
      home.path() + "/Library/CloudStorage/GoogleDrive-ada@example.com/My Drive";
  EXPECT_THAT(report, HasSubstr("kind: folder\ntitles: 4\n"
                                "  \"My Drive\"\n  \"Projets\"\n  \"Archives\"\n  \"2019\"\n"
                                "  levels of the chain on disk\n"
                                "    level 1 \"My Drive\": found at \"" +
                                myDrive +
                                "\"\n"
                                "    level 2 \"Projets\": found at \"" +
                                myDrive +
                                "/Projets\"\n"
                                "    level 3 \"Archives\": found at \"" +
                                myDrive +
                                "/Projets/Archives\"\n"
                                "    level 4 \"2019\": not found\n"));
  EXPECT_THAT(report, HasSubstr("  the whole chain, walked under the mounts: nothing\n"
                                "  the chain without its top title: nothing\n"));
}

TEST(DoctorLinkReport, TitleWithASlashIsLookedForWithAColon) {
  ScratchDir home;
  makeSampleHome(home.path());
  const std::string report = doctorText(home, {"1QuarterFolderId", "--show-names"});
  EXPECT_THAT(report, HasSubstr("  \"Q1/Q2\" (on disk with \":\" for \"/\")\n"));
  EXPECT_THAT(report, HasSubstr("/My Drive/Q1:Q2\"\nchosen by: the whole chain"));
}

TEST(DoctorLinkReport, LinksQuillaneRefusesAreSaidSo) {
  ScratchDir home;
  makeSampleHome(home.path());
  const std::string refused = doctorText(home, {"tessaline://open?id=not/an/id"});
  EXPECT_THAT(refused, HasSubstr("identifier: \"not/an/id\"\naccepted by Quillane: no\n"
                                 "Quillane's answer: the alert of a link it does not recognise\n"));
  EXPECT_THAT(refused, ::testing::Not(HasSubstr("rules, in the order")));
  const std::string foreign = doctorText(home, {"https://drive.google.com/drive/my-drive"});
  EXPECT_THAT(foreign, HasSubstr("== link\nidentifier: none (not a tessaline: link)\n"));
}

TEST(DoctorLinkReport, NoMountGivesDriveNotRunning) {
  ScratchDir home;
  const std::string report = doctorText(home, {"1AnyId"});
  EXPECT_EQ(lineStartingWith(report, "chosen by: "), "chosen by: no drive mounted");
  EXPECT_EQ(lineStartingWith(report, "Quillane's answer: "), "Quillane's answer: driveNotRunning");
}

}  // namespace
}  // namespace quillane::testing
