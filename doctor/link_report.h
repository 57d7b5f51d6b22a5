// The report of one link: its identifier, which roots it is looked for in, what each account
// database says of the item (its chain and its chains through shortcuts, and which level of each
// is found on disk), what each rule of resolution gives, which account and which rule chose the
// result, and whether that is Quillane's own answer.
//
// The rules are replayed through DriveResolver's public operations (driveMounts,
// mirroredMyDrives, myDrive, accountDatabases, lookupItem, tryChain) in the order item resolution
// applies them, and the answer is asked of resolve() itself. A rule is one line of kLinkRules: a
// name, the stage it belongs to, and a function of the facts gathered so far (LinkFacts). When
// resolve() answers what no rule here gives, the report says so: the resolver then has a rule
// that this table lacks.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doctor/masking.h"
#include "doctor/report.h"
#include "resolver/drive_resolver.h"

namespace quillane::doctor {

// When a rule is applied.
enum class RuleStage {
  // Once, before any account is asked.
  link,
  // For each chain of each account that knows the item (its own chain, then each chain through a
  // shortcut), in order, until one gives an outcome.
  chain,
  // Once for an account whose chains gave no outcome; one of these always gives one.
  account,
  // Once, when no account knows the item.
  noAccount,
};

// What the rules work from, gathered for one identifier; the account and chain parts are those
// of the account and chain being replayed.
struct LinkFacts {
  const DriveResolver& resolver;
  const FileSystem& fm;  // the resolver's
  std::string identifier;
  DriveRoots roots;
  // What the account being replayed says of the item.
  std::optional<AccountItem> item;
  // For an editor's file, the extension it bears on disk ("" otherwise).
  std::string_view extension;
  // The chain being walked: each title with "/" written ":", and the same less the item's own
  // title for a file.
  std::vector<std::string> onDisk;
  std::vector<std::string> folderChain;
  // The deepest early-stopped walk so far, shared by all the walks of one account as item
  // resolution shares it.
  std::optional<BestMatch> best;
};

struct LinkRule {
  const char* name;
  RuleStage stage;
  // The outcome that the rule gives, or nothing when it does not apply.
  std::optional<ResolveResult> (*apply)(LinkFacts& facts);
};

// The rules of resolution, in the order Quillane applies them within each stage; the first that
// gives an outcome chooses the result of its stage.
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
