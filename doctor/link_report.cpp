#include "doctor/link_report.h"

#include <algorithm>

#include "app/app_delegate.h"
#include "platform/link.h"
#include "resolver/chain_matching.h"
#include "resolver/editor_files.h"
#include "resolver/lookup_limits.h"
#include "resolver/my_drive_names.h"
#include "resolver/start_folders.h"

namespace quillane::doctor {

namespace {

bool complete(const ResolveResult& result) {
  return std::holds_alternative<ResolveResult::Exact>(result.value) ||
         std::holds_alternative<ResolveResult::File>(result.value);
}

std::optional<ResolveResult> noRoot(LinkFacts& facts) {
  return facts.roots.empty() ? std::optional(ResolveResult::driveNotRunning()) : std::nullopt;
}

std::optional<ResolveResult> rootMyDrive(LinkFacts& facts) {
  if (facts.identifier != kRootIdentifier) {
    return std::nullopt;
  }
  for (const FileURL& mount : facts.roots.mounts) {
    if (std::optional<FileURL> folder = facts.resolver.myDrive(mount)) {
      return ResolveResult::exact(std::move(*folder));
    }
  }
  if (!facts.roots.mirroredMyDrives.empty()) {
    return ResolveResult::exact(facts.roots.mirroredMyDrives.front());
  }
  return ResolveResult::notOnDisk({std::string(kMyDriveNames[1])});
}

// The start folders of the chain being walked: those of its own place, as the account's
// database says whether it lists its shortcuts.
ChainPlace placeOf(const LinkFacts& facts) {
  ChainPlace place = placeOfChain(facts.folderChain.front());
  place.shortcutsListed = facts.item->listsShortcuts;
  return place;
}

// The same for the chain without its top title: a chain of My Drive goes on below My Drive.
ChainPlace placeBelowTop(const LinkFacts& facts) {
  ChainPlace place = placeOf(facts);
  if (place.top == ChainTop::myDrive) {
    place.top = ChainTop::belowMyDrive;
  }
  return place;
}

// The folder found, or for a file the file in it under the first of its names on disk (an
// editor's file also with its extension) that something stands at.
ResolveResult folderOutcome(const LinkFacts& facts, FileURL folder) {
  if (facts.item->chain.isFile) {
    for (const std::string& name : fileNamesOnDisk(facts.onDisk.back(), facts.extension)) {
      if (!namesAnEntry(name)) {
        continue;
      }
      FileURL file = folder.appendingPathComponent(name);
      if (facts.fm.exists(file.path())) {
        return ResolveResult::file(std::move(file));
      }
    }
  }
  return ResolveResult::exact(std::move(folder));
}

std::optional<ResolveResult> wholeChain(LinkFacts& facts) {
  if (facts.folderChain.empty()) {
    return std::nullopt;
  }
  std::optional<FileURL> found =
      facts.resolver.tryChain(facts.folderChain, facts.roots, facts.best, placeOf(facts));
  return found ? std::optional(folderOutcome(facts, std::move(*found))) : std::nullopt;
}

std::optional<ResolveResult> withoutTop(LinkFacts& facts) {
  if (facts.folderChain.size() < 2) {
    return std::nullopt;
  }
  const std::vector<std::string> belowTop(facts.folderChain.begin() + 1, facts.folderChain.end());
  std::optional<FileURL> found =
      facts.resolver.tryChain(belowTop, facts.roots, facts.best, placeBelowTop(facts));
  return found ? std::optional(folderOutcome(facts, std::move(*found))) : std::nullopt;
}

std::optional<ResolveResult> deepestReached(LinkFacts& facts) {
  return facts.best ? std::optional(ResolveResult::partial(facts.best->url)) : std::nullopt;
}

std::optional<ResolveResult> sharedWithoutShortcut(LinkFacts& facts) {
  return facts.item->listsShortcuts && !namesMyDrive(facts.item->chain.titles.front())
             ? std::optional(ResolveResult::notInDatabase())
             : std::nullopt;
}

std::optional<ResolveResult> notOnDisk(LinkFacts& facts) {
  std::vector<std::string> shown = facts.item->chain.titles;
  shown.back() = titleAsShown(shown.back(), facts.extension);
  return ResolveResult::notOnDisk(std::move(shown));
}

std::optional<ResolveResult> unknownItem(LinkFacts&) {
  return ResolveResult::notInDatabase();
}

std::string onDiskName(std::string title) {
  std::replace(title.begin(), title.end(), '/', ':');
  return title;
}

// What chose an outcome: the rule, and where item resolution was when it applied.
struct Choice {
  ResolveResult result;
  const LinkRule* rule = nullptr;
  std::string chain;    // which chain ("2 of 3, through a shortcut"), for the chain stage
  std::string account;  // which account ("1 of 2" and its database), for the account stages
};

// Applies the rules of `stage` in their order, each reported at `level`, until one gives an
// outcome; with `reached` false, each is reported as not reached.
std::optional<Choice> applyStage(Report& report, const NameMask& mask, LinkFacts& facts,
                                 const std::vector<LinkRule>& rules, RuleStage stage, int level,
                                 bool reached = true) {
  std::optional<Choice> chosen;
  for (const LinkRule& rule : rules) {
    if (rule.stage != stage) {
      continue;
    }
    if (chosen || !reached) {
      report.field(rule.name, "not reached", level);
      continue;
    }
    std::optional<ResolveResult> outcome = rule.apply(facts);
    report.field(rule.name, outcome ? describe(*outcome, mask) : std::string("nothing"), level);
    if (outcome) {
      chosen = Choice{std::move(*outcome), &rule, "", ""};
    }
  }
  return chosen;
}

// For each level of `chain`, whether the chain down to it is found on disk from the start folders
// of `place`, and where.
void reportLevels(Report& report, const NameMask& mask, const LinkFacts& facts,
                  const std::vector<std::string>& chain, ChainPlace place, const char* heading,
                  int level) {
  report.line(heading, level);
  for (size_t depth = 1; depth <= chain.size(); ++depth) {
    const std::vector<std::string> prefix(chain.begin(), chain.begin() + static_cast<long>(depth));
    std::optional<BestMatch> scratch;
    const std::optional<FileURL> found =
        facts.resolver.tryChain(prefix, facts.roots, scratch, place);
    report.field("level " + std::to_string(depth) + " " + mask.name(chain[depth - 1]),
                 found ? "found at " + mask.location(found->path()) : std::string("not found"),
                 level + 1);
  }
}

// Replays one account that knows the item (facts.item): each of its chains in turn, then, when
// none is found, the rules of the account stage. Reported at level 2.
std::optional<Choice> replayAccount(Report& report, const NameMask& mask, LinkFacts& facts,
                                    const std::vector<LinkRule>& rules) {
  const AccountItem& item = *facts.item;
  facts.best.reset();
  facts.extension = item.chain.isFile ? editorExtension(item.mimeType) : std::string_view();
  report.field("kind", item.chain.isFile ? "file" : "folder", 2);
  std::string type =
      item.mimeType.empty() ? std::string("none recorded") : printable(item.mimeType);
  if (!facts.extension.empty()) {
    type += " (an editor's file, also looked for with \"" + std::string(facts.extension) + "\")";
  }
  report.field("MIME type", type, 2);
  report.field("lists its shortcuts", item.listsShortcuts ? "yes" : "no", 2);

  std::vector<std::vector<std::string>> chains = {item.chain.titles};
  chains.insert(chains.end(), item.throughShortcuts.begin(), item.throughShortcuts.end());
  for (size_t index = 0; index < chains.size(); ++index) {
    const std::string label = std::to_string(index + 1) + " of " + std::to_string(chains.size()) +
                              (index == 0 ? ", the item's own" : ", through a shortcut");
    report.field("chain " + label, std::to_string(chains[index].size()) + " titles", 2);
    facts.onDisk.clear();
    for (const std::string& title : chains[index]) {
      facts.onDisk.push_back(onDiskName(title));
      report.line(mask.name(title) +
                      (facts.onDisk.back() != title ? " (on disk with \":\" for \"/\")" : ""),
                  3);
    }
    facts.folderChain = facts.onDisk;
    if (item.chain.isFile) {
      facts.folderChain.pop_back();
    }
    if (facts.folderChain.empty()) {
      report.line("a file with no folder above it: nothing on disk to look at", 3);
    } else {
      reportLevels(report, mask, facts, facts.folderChain, placeOf(facts),
                   "levels of the chain on disk", 3);
      if (facts.folderChain.size() >= 2) {
        reportLevels(
            report, mask, facts,
            std::vector<std::string>(facts.folderChain.begin() + 1, facts.folderChain.end()),
            placeBelowTop(facts), "levels of the chain without its top title", 3);
      }
    }
    if (std::optional<Choice> chosen =
            applyStage(report, mask, facts, rules, RuleStage::chain, 3)) {
      for (size_t later = index + 1; later < chains.size(); ++later) {
        report.field("chain " + std::to_string(later + 1) + " of " + std::to_string(chains.size()),
                     "not walked (an earlier chain is found)", 2);
      }
      applyStage(report, mask, facts, rules, RuleStage::account, 2, false);
      chosen->chain = label;
      return chosen;
    }
  }
  return applyStage(report, mask, facts, rules, RuleStage::account, 2);
}

}  // namespace

const std::vector<LinkRule> kLinkRules = {
    {"no drive mounted and no My Drive mirrored", RuleStage::link, noRoot},
    {"root: the first mount's My Drive folder, else the first mirrored one", RuleStage::link,
     rootMyDrive},
    {"the whole chain, walked under the drive roots", RuleStage::chain, wholeChain},
    {"the chain without its top title", RuleStage::chain, withoutTop},
    {"the deepest folder reached", RuleStage::account, deepestReached},
    {"shared with the user, and no shortcut brings it to the drive", RuleStage::account,
     sharedWithoutShortcut},
    {"not on disk", RuleStage::account, notOnDisk},
    {"no database knows the item", RuleStage::noAccount, unknownItem},
};

std::optional<std::string> identifierOf(const std::string& argument) {
  const std::optional<Link> link = parseLink(argument);
  if (!link) {
    return argument;
  }
  if (link->scheme != "tessaline") {
    return std::nullopt;
  }
  return link->identifier;
}

std::string describe(const ResolveResult& result, const NameMask& mask) {
  struct Describer {
    const NameMask& mask;
    std::string operator()(const ResolveResult::Exact& found) const {
      return "exact " + mask.location(found.url.path());
    }
    std::string operator()(const ResolveResult::File& found) const {
      return "file " + mask.location(found.url.path());
    }
    std::string operator()(const ResolveResult::Partial& found) const {
      return "partial " + mask.location(found.url.path());
    }
    std::string operator()(const ResolveResult::NotOnDisk& missing) const {
      std::string text = "notOnDisk";
      for (size_t i = 0; i < missing.titles.size(); ++i) {
        // "Mon Drive" alone is the answer for "root", Drive's name, not the user's.
        const bool ownName = missing.titles.size() == 1 && missing.titles[0] == kMyDriveNames[1];
        text += (i == 0 ? " " : " / ") +
                (ownName ? NameMask::clear(missing.titles[i]) : mask.name(missing.titles[i]));
      }
      return text;
    }
    std::string operator()(const ResolveResult::NotInDatabase&) const { return "notInDatabase"; }
    std::string operator()(const ResolveResult::DriveNotRunning&) const {
      return "driveNotRunning";
    }
  };
  return std::visit(Describer{mask}, result.value);
}

void reportLink(Report& report, const NameMask& mask, const DriveResolver& resolver,
                const FileSystem& fm, const std::string& argument,
                const std::vector<LinkRule>& rules) {
  report.section("link");
  const std::optional<std::string> identifier = identifierOf(argument);
  if (!identifier) {
    report.field("identifier", "none (not a tessaline: link)");
    return;
  }
  report.field("identifier", printable(*identifier));
  if (!isAcceptedIdentifier(*identifier)) {
    // Quillane answers such a link with its alert before it looks at any drive.
    report.field("accepted by Quillane", "no");
    report.field("Quillane's answer", "the alert of a link it does not recognise");
    report.field("chosen by",
                 "the identifier's pattern (\"root\", or letters, digits, \"_\" and \"-\")");
    return;
  }
  report.field("accepted by Quillane", "yes");

  LinkFacts facts{resolver,     fm,
                  *identifier,  DriveRoots{resolver.driveMounts(), resolver.mirroredMyDrives()},
                  std::nullopt, {},
                  {},           {},
                  std::nullopt};
  report.field("roots", std::to_string(facts.roots.mounts.size()) + " mounts, " +
                            std::to_string(facts.roots.mirroredMyDrives.size()) +
                            " mirrored My Drive folders, tried in that order");
  for (const FileURL& mirror : facts.roots.mirroredMyDrives) {
    report.field("mirrored My Drive", mask.location(mirror.path()), 1);
  }

  report.line("rules, in the order Quillane applies them");
  std::optional<Choice> chosen = applyStage(report, mask, facts, rules, RuleStage::link, 1);
  // Whether no account found the item in full, so that the first one's outcome stands.
  bool firstStands = false;
  if (chosen) {
    report.field("accounts", "not asked", 1);
  } else {
    const std::vector<FileURL> databases = resolver.accountDatabases();
    LookupTurns turns(databases.size());
    std::optional<Choice> first;
    for (size_t index = 0; index < databases.size(); ++index) {
      const auto turnEnd = turns.next();
      const std::string account = std::to_string(index + 1) + " of " +
                                  std::to_string(databases.size()) + " " +
                                  mask.location(databases[index].path());
      if (chosen) {
        report.field("account " + account, "not asked (an earlier account found the item)", 1);
        continue;
      }
      facts.item = resolver.lookupItem(databases[index], facts.identifier, turnEnd);
      if (!facts.item) {
        report.field("account " + account, "does not know the item", 1);
        continue;
      }
      report.field("account " + account, "knows the item", 1);
      std::optional<Choice> outcome = replayAccount(report, mask, facts, rules);
      if (!outcome) {
        report.field("outcome", "nothing", 2);
        continue;
      }
      outcome->account = account;
      report.field(
          "outcome",
          describe(outcome->result, mask) +
              (complete(outcome->result) ? " (found: the search ends)"
                                         : " (not found in full: the next account is asked)"),
          2);
      if (complete(outcome->result)) {
        chosen = std::move(outcome);
      } else if (!first ||
                 std::holds_alternative<ResolveResult::NotInDatabase>(first->result.value)) {
        // An account that places the item nowhere stands behind any later one that does.
        first = std::move(outcome);
      }
    }
    if (!chosen && first) {
      chosen = std::move(first);
      firstStands = true;
    }
    const bool noneKnows = !chosen;
    std::optional<Choice> unknown =
        applyStage(report, mask, facts, rules, RuleStage::noAccount, 1, noneKnows);
    if (noneKnows) {
      chosen = std::move(unknown);
    }
  }

  const ResolveResult answer = resolver.resolve(facts.identifier);
  report.field("Quillane's answer", describe(answer, mask));
  if (chosen && chosen->result == answer) {
    report.field("chosen by", chosen->rule->name);
    if (!chosen->chain.empty()) {
      report.field("from chain", chosen->chain);
    }
    if (!chosen->account.empty()) {
      report.field("from account",
                   chosen->account + (firstStands ? " (no account found the item in full; this "
                                                    "account's outcome stands)"
                                                  : ""));
    }
  } else {
    report.field("chosen by",
                 "a rule this doctor does not know (its own replay gives " +
                     (chosen ? describe(chosen->result, mask) : std::string("nothing")) + ")");
  }
}

}  // namespace quillane::doctor
