// quillane-doctor as a program: its options, its exit status, and a report that is the same from
// run to run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/doctor/doctor_home.h"
#include "tests/support/run_process.h"

namespace quillane::testing {
namespace {

using ::testing::HasSubstr;

ProcessResult runDoctor(const ScratchDir& home, const std::vector<std::string>& arguments) {
  return runProcess(QUILLANE_DOCTOR_EXECUTABLE, arguments, {{"HOME", home.path()}});
}

TEST(DoctorProgram, ReportIsStableAndTheSameAsTheLibrarys) {
  ScratchDir home;
  makeRealLayoutHome(home);
  const ProcessResult first = runDoctor(home, {"1DocId"});
  const ProcessResult second = runDoctor(home, {"1DocId"});
  EXPECT_EQ(first.exitStatus, 0);
  EXPECT_EQ(first.standardError, "");
  EXPECT_EQ(first.standardOutput, second.standardOutput);
  EXPECT_EQ(first.standardOutput, doctorText(home, {"1DocId"}));
}

TEST(DoctorProgram, OptionsAndTheirErrors) {
  ScratchDir home;
  const ProcessResult help = runDoctor(home, {"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_THAT(help.standardOutput, HasSubstr("usage: quillane-doctor [--show-names]"));
  const ProcessResult unknown = runDoctor(home, {"--shownames"});
  EXPECT_EQ(unknown.exitStatus, 2);
  EXPECT_EQ(unknown.standardOutput, "");
  EXPECT_THAT(unknown.standardError, HasSubstr("unknown option \"--shownames\""));
  // After "--" every argument is a link, even one that starts with "-".
  const ProcessResult dashed = runDoctor(home, {"--", "-1AbC"});
  EXPECT_EQ(dashed.exitStatus, 0);
  EXPECT_THAT(dashed.standardOutput, HasSubstr("identifier: \"-1AbC\"\n"));
}

}  // namespace
}  // namespace quillane::testing
