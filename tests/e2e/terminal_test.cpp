// The executable end to end, in terminal mode, through its exact output lines.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/quillane_process.h"
#include "tests/support/sample_home.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using testing::runQuillaneInTerminal;
using testing::ScratchDir;

const std::string kMounts = "Library/CloudStorage/";
const std::string kUnrecognised =
    "alert\tAucun dossier Drive reconnu\tOuvrez un dossier ou un fichier dans Google Drive, puis "
    "cliquez à nouveau sur le bouton.\n";

TEST(TerminalEndToEndTest, RootOpensTheFirstMountsMyDrive) {
  ScratchDir home;
  home.makeFolder(kMounts + "GoogleDrive-b@example.com/My Drive");
  home.makeFolder(kMounts + "GoogleDrive-a@example.com/Mon Drive");
  const auto run = runQuillaneInTerminal(home.path(), {"tessaline://open?id=root"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput,
            "open\t" + home.at(kMounts + "GoogleDrive-a@example.com/Mon Drive") + "\n");
  EXPECT_EQ(run.standardError, "");
}

TEST(TerminalEndToEndTest, WelcomeAfterTheLaunchDelayWithoutLinks) {
  ScratchDir home;
  const auto run = runQuillaneInTerminal(home.path(), {});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(
      run.standardOutput,
      "alert\tQuillane est installé\tOuvrez un dossier ou un fichier sur drive.google.com, "
      "puis cliquez sur le bouton « Quillane » dans la barre d'outils de votre navigateur.\n");
  EXPECT_GE(run.elapsed.count(), 600);
}

TEST(TerminalEndToEndTest, LinksInOrderWithTheirOutcomes) {
  ScratchDir home;
  const auto noMount =
      runQuillaneInTerminal(home.path(), {"https://drive.google.com/?id=root",
                                          "tessaline://open?id=root", "tessaline://open?id=a%20b"});
  EXPECT_EQ(noMount.exitStatus, 0);
  EXPECT_EQ(noMount.standardOutput,
            "alert\tGoogle Drive pour ordinateur n'est pas lancé\tLancez Google Drive pour "
            "ordinateur, attendez qu'il soit connecté, puis réessayez.\n" +
                kUnrecognised);
  // Links were handed over, so the welcome never follows, however long the run.
  EXPECT_EQ(noMount.standardOutput.find("Quillane est installé"), std::string::npos);

  home.makeFolder(kMounts + "GoogleDrive-x/Shared drives");
  const auto noMyDrive = runQuillaneInTerminal(home.path(), {"tessaline://open?id=root"});
  EXPECT_EQ(
      noMyDrive.standardOutput,
      "alert\tDossier introuvable dans le gestionnaire de fichiers\tChemin cherché : Mon Drive\n");
}

TEST(TerminalEndToEndTest, ForeignLinksPrintNothing) {
  ScratchDir home;
  home.makeFolder(kMounts + "GoogleDrive-x/My Drive");
  const auto run = runQuillaneInTerminal(home.path(), {"mailto:a@b.c", "/tmp/x", ""});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, "");
}

TEST(TerminalEndToEndTest, NamesWithTabsAndLineFeedsStayOnOneLine) {
  ScratchDir home;
  home.makeFolder(kMounts + "GoogleDrive-a\tb\nc\\d/My Drive");
  const auto run = runQuillaneInTerminal(home.path(), {"tessaline://open?id=root"});
  EXPECT_EQ(run.standardOutput,
            "open\t" + home.path() + "/" + kMounts + "GoogleDrive-a\\tb\\nc\\\\d/My Drive\n");
}

// A name that is not UTF-8 (a Linux disk allows any bytes) keeps each of its bytes, escaped, and
// the line stays UTF-8.
TEST(TerminalEndToEndTest, BytesOutsideUTF8AreEscapedOneByOne) {
  ScratchDir home;
  home.makeFolder(kMounts + "GoogleDrive-\xff\xe2\x82\xc3\xa9@example.com/My Drive");
  const auto run = runQuillaneInTerminal(home.path(), {"tessaline://open?id=root"});
  EXPECT_EQ(run.standardOutput, "open\t" + home.path() + "/" + kMounts +
                                    "GoogleDrive-\\xff\\xe2\\x82\xc3\xa9@example.com/My Drive\n");
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

TEST(TerminalEndToEndTest, EverySampleLinkReachesItsOutcome) {
  ScratchDir home;
  testing::makeSampleHome(home.path());
  std::vector<std::string> links;
  for (const auto& sample : testing::sampleLinks())
    links.push_back(sample.link);
  const auto run = runQuillaneInTerminal(home.path(), links);
  const std::string ada = home.at(kMounts + "GoogleDrive-ada@example.com");
  const std::string bea = home.at(kMounts + "GoogleDrive-bea@example.com");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput,
            "open\t" + ada + "/My Drive\n" +                                   //
                "open\t" + ada + "/My Drive/Projets/Rapport 2026\n" +          //
                "reveal\t" + ada + "/My Drive/Projets/plan.txt\n" +            //
                "open\t" + ada + "/My Drive/Projets\n" +                       //
                "open\t" + ada + "/My Drive/Projets/Archives\n" +              //
                "open\t" + ada + "/My Drive/Q1:Q2\n" +                         //
                "open\t" + ada + "/Shared drives/Équipe/Docs\n" +              //
                "open\t" + bea + "/Mon Drive/Photos\n" +                       //
                "open\t" + ada + "/My Drive/Compta/Factures\n" +               //
                "reveal\t" + ada + "/My Drive/Projets/Budget 2026.gsheet\n" +  //
                "alert\tDossier introuvable dans le gestionnaire de fichiers\tChemin cherché : My "
                "Drive / Ancien\n" +
                "alert\tDossier introuvable sur cet ordinateur\tIl n'est pas encore synchronisé, "
                "ou il se "
                "trouve dans « Partagé avec moi ». Dans ce cas, ajoutez-le à votre Drive : clic "
                "droit → Organiser → Ajouter un raccourci.\n" +
                kUnrecognised);
}

TEST(TerminalEndToEndTest, FilesAreRevealedAsFoundAndFoldersAtTheirTarget) {
  ScratchDir home;
  testing::makeSampleHome(home.path());
  // The mount reached through a symbolic link, as some set-ups have it.
  const std::string real = home.at(kMounts + "GoogleDrive-ada@example.com");
  const std::string linked = home.at(kMounts + "GoogleDrive-0-linked");
  std::filesystem::rename(real, home.makeFolder("moved") + "/ada");
  std::filesystem::create_symlink(home.at("moved/ada"), linked);
  const auto run = runQuillaneInTerminal(
      home.path(), {"tessaline://open?id=1PlanTxtFileId", "tessaline://open?id=1Rapport2026Id"});
  EXPECT_EQ(run.standardOutput, "reveal\t" + linked + "/My Drive/Projets/plan.txt\n" + "open\t" +
                                    home.at("moved/ada/My Drive/Projets/Rapport 2026") + "\n");
}

}  // namespace
}  // namespace quillane
