// The report of one link: its identifier, the item's chain of titles, which level of the chain is
// found on disk, what each rule of resolution gives, which one chose the result, and whether that
// is Quillane's own answer.
//
// The rules are replayed through DriveResolver's public operations (lookupChain, tryChain,
// driveMounts, myDrive) in the order item resolution applies them, and the answer is asked of
// resolve() itself. A rule is one line of kLinkRules: a name and a function of the facts
// gathered once (LinkFacts). When resolve() answers what no rule here gives, the report says so:
// the resolver then has a rule that this table lacks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "doctor/masking.h"
#include "doctor/report.h"
#include "resolver/drive_resolver.h"

namespace quillane::doctor {

// What the rules work from, gathered once for one identifier.
struct LinkFacts {
  const DriveResolver& resolver;
  const FileSystem& fm;  // the resolver's
  std::string identifier;
  std::vector<FileURL> mounts;
  std::optional<TitleChain> chain;
  std::vector<std::string> onDisk;       // each title with "/" written ":"
  std::vector<std::string> folderChain;  // onDisk, less the item's own title for a file
  // The deepest early-stopped walk so far, shared by the rules in their order as item
  // resolution shares it between its two walks.
  std::optional<BestMatch> best;
};

struct LinkRule {
  const char* name;
  // The outcome that the rule gives, or nothing when it does not apply.
  std::optional<ResolveResult> (*apply)(LinkFacts& facts);
};

// The rules of resolution, in the order Quillane applies them; the first that gives an outcome
// chooses the result.
extern const std::vector<LinkRule> kLinkRules;

// The identifier of `argument`: a tessaline: link's "id", or the argument itself when it has no
// scheme (a bare identifier). Nothing for a link of another scheme.
std::optional<std::string> identifierOf(const std::string& argument);

// Adds the section of the link `argument` to `report`, replaying `rules`; `fm` is the
// resolver's file system.
void reportLink(Report& report, const NameMask& mask, const DriveResolver& resolver,
                const FileSystem& fm, const std::string& argument,
                const std::vector<LinkRule>& rules = kLinkRules);

// `result` as one line of the report, its locations and titles through `mask`.
std::string describe(const ResolveResult& result, const NameMask& mask);

}  // namespace quillane::doctor
