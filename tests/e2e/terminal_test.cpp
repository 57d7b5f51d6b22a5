// The executable end to end, in terminal mode, through its exact output lines.

#include <gtest/gtest.h>

#include "tests/support/quillane_process.h"
#include "tests/support/scratch_dir.h"

namespace quillane {
namespace {

using testing::runQuillane;
using testing::ScratchDir;

const std::string kMounts = "Library/CloudStorage/";
const std::string kUnrecognised =
    "alert\tAucun dossier Drive reconnu\tOuvrez un dossier ou un fichier dans Google Drive, puis "
    "cliquez à nouveau sur le bouton.\n";

TEST(TerminalEndToEndTest, RootOpensTheFirstMountsMyDrive) {
  ScratchDir home;
  home.makeFolder(kMounts + "GoogleDrive-b@example.com/My Drive");
  home.makeFolder(kMounts + "GoogleDrive-a@example.com/Mon Drive");
  const auto run = runQuillane(home.path(), {"tessaline://open?id=root"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput,
            "open\t" + home.at(kMounts + "GoogleDrive-a@example.com/Mon Drive") + "\n");
  EXPECT_EQ(run.standardError, "");
}

TEST(TerminalEndToEndTest, WelcomeAfterTheLaunchDelayWithoutLinks) {
  ScratchDir home;
  const auto run = runQuillane(home.path(), {});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput,
            "alert\tQuillane est installé\tL'app fonctionne en arrière-plan. Ouvrez un dossier ou "
            "un fichier sur drive.google.com, puis cliquez sur le bouton « Quillane » dans la "
            "barre d'outils de Chrome.\\n\\nSi l'ancienne app « Tessaline » est encore dans "
            "Applications, mettez-la à la corbeille.\n");
  EXPECT_GE(run.elapsed.count(), 600);
}

TEST(TerminalEndToEndTest, LinksInOrderWithTheirOutcomes) {
  ScratchDir home;
  const auto noMount =
      runQuillane(home.path(), {"https://drive.google.com/?id=root", "tessaline://open?id=root",
                                "tessaline://open?id=a%20b"});
  EXPECT_EQ(noMount.exitStatus, 0);
  EXPECT_EQ(noMount.standardOutput,
            "alert\tGoogle Drive pour ordinateur n'est pas lancé\tLancez Google Drive pour "
            "ordinateur, attendez qu'il soit connecté, puis réessayez.\n" +
                kUnrecognised);
  // Links were handed over, so the welcome never follows, however long the run.
  EXPECT_EQ(noMount.standardOutput.find("Quillane est installé"), std::string::npos);

  home.makeFolder(kMounts + "GoogleDrive-x/Shared drives");
  const auto noMyDrive = runQuillane(home.path(), {"tessaline://open?id=root"});
  EXPECT_EQ(noMyDrive.standardOutput,
            "alert\tDossier introuvable dans le Finder\tChemin cherché : Mon Drive\n");
}

TEST(TerminalEndToEndTest, ForeignLinksPrintNothing) {
  ScratchDir home;
  home.makeFolder(kMounts + "GoogleDrive-x/My Drive");
  const auto run = runQuillane(home.path(), {"mailto:a@b.c", "/tmp/x", ""});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, "");
}

TEST(TerminalEndToEndTest, NamesWithTabsAndLineFeedsStayOnOneLine) {
  ScratchDir home;
  home.makeFolder(kMounts + "GoogleDrive-a\tb\nc\\d/My Drive");
  const auto run = runQuillane(home.path(), {"tessaline://open?id=root"});
  EXPECT_EQ(run.standardOutput,
            "open\t" + home.path() + "/" + kMounts + "GoogleDrive-a\\tb\\nc\\\\d/My Drive\n");
}

}  // namespace
}  // namespace quillane
