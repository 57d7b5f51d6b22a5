// The link section of the report: the identifier taken from the argument, the chain and its
// levels on disk, and which rule chose Quillane's answer, on the sample home.

#include "doctor/link_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "resolver/drive_resolver.h"
#include "tests/doctor/doctor_home.h"
#include "tests/support/drive_fs_database.h"
#include "tests/support/sample_home.h"

namespace quillane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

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

// The masked database of the sample home's account `folder`, as the report names an account:
// "N of M" and its database.
std::string sampleAccount(const char* place, const char* folder) {
  return std::string(place) + " \"~/Library/Application Support/Google/DriveFS/" +
         doctor::maskOf(folder) + "/metadata_sqlite_db\"";
}

const char kWholeChain[] = "the whole chain, walked under the drive roots";
const char kOwnChain[] = "1 of 1, the item's own";

struct RuleCase {
  std::string link;
  std::string rule;
  std::string chain;    // "" when the rule walks no chain
  std::string account;  // "" when no account gave the answer
  std::string answer;
};

// Checks that the report of each case's link gives its answer, rule, chain and account.
void expectRules(const ScratchDir& home, const std::vector<RuleCase>& cases) {
  for (const RuleCase& c : cases) {
    const std::string report = doctorText(home, {c.link});
    EXPECT_EQ(lineStartingWith(report, "Quillane's answer: "), "Quillane's answer: " + c.answer)
        << c.link;
    EXPECT_EQ(lineStartingWith(report, "chosen by: "), "chosen by: " + c.rule) << c.link;
    EXPECT_EQ(lineStartingWith(report, "from chain: "),
              c.chain.empty() ? "" : "from chain: " + c.chain)
        << c.link;
    EXPECT_EQ(lineStartingWith(report, "from account: "),
              c.account.empty() ? "" : "from account: " + c.account)
        << c.link;
  }
}

TEST(DoctorLinkReport, NamesTheRuleAndTheAccountThatChoseEachAnswer) {
  ScratchDir home;
  makeSampleHome(home.path());
  const std::string ada =
      "\"~/Library/CloudStorage/GoogleDrive-" + doctor::maskOf("ada@example.com");
  const std::string bea =
      "\"~/Library/CloudStorage/GoogleDrive-" + doctor::maskOf("bea@example.com");
  const std::string first = sampleAccount("1 of 2", "111111111111111111111");
  const std::string second = sampleAccount("2 of 2", "222222222222222222222");
  const std::string stands = " (no account found the item in full; this account's outcome stands)";
  expectRules(
      home,
      {
          {"tessaline://open?id=root",
           "root: the first mount's My Drive folder, else the first mirrored one", "", "",
           "exact " + ada + "/My Drive\""},
          {"1Rapport2026Id", kWholeChain, kOwnChain, first,
           "exact " + ada + "/My Drive/" + doctor::maskOf("Projets") + "/" +
               doctor::maskOf("Rapport 2026") + "\""},
          {"1PlanTxtFileId", kWholeChain, kOwnChain, first,
           "file " + ada + "/My Drive/" + doctor::maskOf("Projets") + "/" +
               doctor::maskOf("plan.txt") + "\""},
          {"1BudgetNotSyncedId", kWholeChain, kOwnChain, first,
           "exact " + ada + "/My Drive/" + doctor::maskOf("Projets") + "\""},
          // A Google Sheet, found under its title with the editor's extension.
          {"1BudgetSheetId", kWholeChain, kOwnChain, first,
           "file " + ada + "/My Drive/" + doctor::maskOf("Projets") + "/" +
               doctor::maskOf("Budget 2026.gsheet") + "\""},
          // A folder shared with Ada, on disk only below the shortcut that brings it to her drive.
          {"1FacturesId", kWholeChain, "2 of 2, through a shortcut", first,
           "exact " + ada + "/My Drive/" + doctor::maskOf("Compta") + "/" +
               doctor::maskOf("Factures") + "\""},
          {"1Archives2019Id", "the deepest folder reached", "", first + stands,
           "partial " + ada + "/My Drive/" + doctor::maskOf("Projets") + "/" +
               doctor::maskOf("Archives") + "\""},
          {"1EquipeDocsId", kWholeChain, kOwnChain, first,
           "exact " + ada + "/Shared drives/" + doctor::maskOf("\xC3\x89quipe") + "/" +
               doctor::maskOf("Docs") + "\""},
          {"1PhotosFolderId", kWholeChain, kOwnChain, second,
           "exact " + bea + "/Mon Drive/" + doctor::maskOf("Photos") + "\""},
          {"1AncienFolderId", "not on disk", "", first + stands,
           "notOnDisk \"My Drive\" / " + doctor::maskOf("Ancien")},
          {"1UnknownItemId", "no database knows the item", "", "", "notInDatabase"},
      });
}

TEST(DoctorLinkReport, EverySampleLinkIsAnsweredByARuleTheDoctorKnows) {
  ScratchDir sample;
  makeSampleHome(sample.path());
  ScratchDir realLayout;
  makeRealLayoutHome(realLayout);
  ScratchDir mirror;
  makeMirrorHome(mirror);
  std::vector<std::string> sampleArguments;
  for (const SampleLink& link : sampleLinks()) {
    sampleArguments.push_back(link.link);
  }
  const std::vector<std::string> homeLinks = {
      "root",        "0AMyDriveRootId", "1FolderAId", "1DocId",        "1SheetId",
      "1ShortcutId", "1TrashedId",      "1WithMeId",  "0ATeamDriveId", "1MirroredId"};
  const struct {
    const char* home;
    const ScratchDir& folder;
    const std::vector<std::string>& links;
  } homes[] = {
      {"sample", sample, sampleArguments},
      {"real layout", realLayout, homeLinks},
      {"mirror", mirror, homeLinks},
  };
  for (const auto& home : homes) {
    for (const std::string& link : home.links) {
      const std::string report = doctorText(home.folder, {link});
      EXPECT_THAT(lineStartingWith(report, "chosen by: "), Not(HasSubstr("does not know")))
          << home.home << " " << link << "\n"
          << report;
    }
  }
}

TEST(DoctorLinkReport, RealLayoutShortcutsSharedDrivesAndEditorFiles) {
  ScratchDir home;
  makeRealLayoutHome(home);
  const std::string mount =
      "\"~/Library/CloudStorage/GoogleDrive-" + doctor::maskOf("zorvex.quilmar@example.com");
  const std::string account = "1 of 1 \"~/Library/Application Support/Google/DriveFS/" +
                              doctor::maskOf("424242424242424242424") + "/metadata_sqlite_db\"";
  const std::string projects = mount + "/My Drive/" + doctor::maskOf("Xylqvorn Projects") + "/";
  expectRules(
      home,
      {
          // A Doc whose title lacks its extension, a Sheet whose title has it.
          {"1DocId", kWholeChain, kOwnChain, account,
           "file " + projects + doctor::maskOf("Brumqaxel Plan.gdoc") + "\""},
          {"1SheetId", kWholeChain, kOwnChain, account,
           "file " + projects + doctor::maskOf("Quodrifal Budget.gsheet") + "\""},
          // Shared with the user, reached through the shortcut at the top of My Drive.
          {"1WithMeId", kWholeChain, "2 of 2, through a shortcut", account,
           "exact " + mount + "/My Drive/" + doctor::maskOf("Vantrelik Team") + "\""},
          {"0ATeamDriveId", kWholeChain, kOwnChain, account,
           "exact " + mount + "/Shared drives/" + doctor::maskOf("Krevaldine Clients") + "\""},
      });
}

TEST(DoctorLinkReport, MirroredMyDriveIsARootOfItsOwn) {
  ScratchDir home;
  makeMirrorHome(home);
  const std::string account = "1 of 1 \"~/Library/Application Support/Google/DriveFS/" +
                              doctor::maskOf("424242424242424242424") + "/metadata_sqlite_db\"";
  expectRules(
      home, {
                {"root", "root: the first mount's My Drive folder, else the first mirrored one", "",
                 "", "exact \"~/Google Drive/My Drive\""},
                {"1MirroredId", kWholeChain, kOwnChain, account,
                 "exact \"~/Google Drive/My Drive/" + doctor::maskOf("Wuxtrandel Notes") + "\""},
            });
  EXPECT_THAT(doctorText(home, {"1MirroredId"}),
              HasSubstr("roots: 0 mounts, 1 mirrored My Drive folders, tried in that order\n"
                        "  mirrored My Drive: \"~/Google Drive/My Drive\"\n"));
}

// Two accounts that both know each item: the first account's database in Drive for desktop's own
// layout, the second's of the two tables alone.
void makeTwoAccountHome(const ScratchDir& home) {
  const std::string driveFs = "Library/Application Support/Google/DriveFS/";
  DriveFsDatabase first;
  first.folder(1, "0AFirstRootId", "My Drive");
  // Shared with the first account: no parent, not owned.
  first.folder(2, "1SharedHereOwnedThereId", "Sharedhere");
  first.details(2, kFolderMimeType, 0);
  first.folder(3, "1SharedHereMissingThereId", "Missingthere");
  first.details(3, kFolderMimeType, 0);
  first.folder(4, "1AlphaId", "Alpha", 1).folder(5, "1PartialHereId", "Beta", 4);
  home.makeFolder(driveFs + "111");
  first.write(home.at(driveFs + "111/metadata_sqlite_db"), DriveFsLayout::real());
  home.makeFolder("Library/CloudStorage/GoogleDrive-first@example.com/My Drive/Alpha");

  DriveFsDatabase second;
  second.folder(1, "0ASecondRootId", "Mon Drive");
  second.folder(2, "1SharedHereOwnedThereId", "Sharedhere", 1);
  second.folder(3, "1SharedHereMissingThereId", "Missingthere", 1);
  second.folder(4, "1PartialHereId", "Gamma", 1);
  home.makeFolder(driveFs + "222");
  second.write(home.at(driveFs + "222/metadata_sqlite_db"));
  home.makeFolder("Library/CloudStorage/GoogleDrive-second@example.com/Mon Drive/Sharedhere");
}

TEST(DoctorLinkReport, EveryAccountThatKnowsTheItemIsAskedUntilOneFindsIt) {
  ScratchDir home;
  makeTwoAccountHome(home);
  const std::string first = sampleAccount("1 of 2", "111");
  const std::string second = sampleAccount("2 of 2", "222");
  const std::string stands = " (no account found the item in full; this account's outcome stands)";
  expectRules(
      home,
      {
          {"1SharedHereOwnedThereId", kWholeChain, kOwnChain, second,
           "exact \"~/Library/CloudStorage/GoogleDrive-" + doctor::maskOf("second@example.com") +
               "/Mon Drive/" + doctor::maskOf("Sharedhere") + "\""},
          // Neither finds it in full: the first account's partial answer stands.
          {"1PartialHereId", "the deepest folder reached", "", first + stands,
           "partial \"~/Library/CloudStorage/GoogleDrive-" + doctor::maskOf("first@example.com") +
               "/My Drive/" + doctor::maskOf("Alpha") + "\""},
          // An account that places the item nowhere stands behind a later one that does.
          {"1SharedHereMissingThereId", "not on disk", "", second + stands,
           "notOnDisk \"Mon Drive\" / " + doctor::maskOf("Missingthere")},
      });
  const std::string report = doctorText(home, {"--show-names", "1SharedHereOwnedThereId"});
  EXPECT_THAT(report,
              HasSubstr("    shared with the user, and no shortcut brings it to the drive: "
                        "notInDatabase\n"
                        "    not on disk: not reached\n"
                        "    outcome: notInDatabase (not found in full: the next account is "
                        "asked)\n"));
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
  EXPECT_THAT(report, HasSubstr("    kind: folder\n"
                                "    MIME type: \"application/vnd.google-apps.folder\"\n"
                                "    lists its shortcuts: yes\n"
                                "    chain 1 of 1, the item's own: 4 titles\n"
                                "      \"My Drive\"\n      \"Projets\"\n      \"Archives\"\n"
                                "      \"2019\"\n"
                                "      levels of the chain on disk\n"
                                "        level 1 \"My Drive\": found at \"" +
                                myDrive +
                                "\"\n"
                                "        level 2 \"Projets\": found at \"" +
                                myDrive +
                                "/Projets\"\n"
                                "        level 3 \"Archives\": found at \"" +
                                myDrive +
                                "/Projets/Archives\"\n"
                                "        level 4 \"2019\": not found\n"
                                "      levels of the chain without its top title\n"
                                "        level 1 \"Projets\": found at \"" +
                                myDrive +
                                "/Projets\"\n"
                                "        level 2 \"Archives\": found at \"" +
                                myDrive +
                                "/Projets/Archives\"\n"
                                "        level 3 \"2019\": not found\n"
                                "      the whole chain, walked under the drive roots: nothing\n"
                                "      the chain without its top title: nothing\n"
                                "    the deepest folder reached: partial \"" +
                                myDrive + "/Projets/Archives\"\n"));
  // The second account does not know the item; no answer is sought once the first stands.
  EXPECT_THAT(report, HasSubstr("/222222222222222222222/metadata_sqlite_db\": does not know the "
                                "item\n  no database knows the item: not reached\n"));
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
  EXPECT_EQ(lineStartingWith(report, "chosen by: "),
            "chosen by: no drive mounted and no My Drive mirrored");
  EXPECT_EQ(lineStartingWith(report, "Quillane's answer: "), "Quillane's answer: driveNotRunning");
}

}  // namespace
}  // namespace quillane::testing
