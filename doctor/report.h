// The doctor's report: plain text, one fact a line, in sections, the same from run to run for the
// same home.
//
//   Report report;
//   report.section("accounts");
//   report.field("account", mask.name(folderName));
//   report.field("tables", "3", 1);  // indented one level below the line before
//   std::fputs(report.text().c_str(), stdout);
//
// Every value that comes from outside (a name, a path, a database's text) goes through
// printable() or the masking (masking.h) before it is put in a line, so no line holds a control
// character and each fact is exactly one line.
#pragma once

#include <string>
#include <string_view>

namespace quillane::doctor {

class Report {
 public:
  // Starts a section: a blank line (but before the first) and "== title".
  void section(std::string_view title);
  // A line "key: value", indented by two spaces a level.
  void field(std::string_view key, std::string_view value, int level = 0);
  // A line of its own, indented by two spaces a level.
  void line(std::string_view text, int level = 0);

  // Everything so far, each line ended by a line feed.
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// `text` between double quotes, with "\" and '"' escaped by a "\", a tab "\t", a line feed "\n",
// any other C0 or C1 control character and DEL "\xHH" per byte; other bytes, UTF-8 included, as
// they are. A string that is not well-formed UTF-8 keeps its bytes: the report says what is there.
std::string printable(std::string_view text);

}  // namespace quillane::doctor
