#include "doctor/link_report.h"

#include <algorithm>

#include "app/app_delegate.h"
#include "platform/link.h"
#include "resolver/chain_matching.h"

namespace quillane::doctor {

namespace {

std::optional<ResolveResult> noMount(LinkFacts& facts) {
  return facts.mounts.empty() ? std::optional(ResolveResult::driveNotRunning()) : std::nullopt;
}

std::optional<ResolveResult> rootMyDrive(LinkFacts& facts) {
  if (facts.identifier != kRootIdentifier) {
    return std::nullopt;
  }
  for (const FileURL& mount : facts.mounts) {
    if (std::optional<FileURL> folder = facts.resolver.myDrive(mount)) {
      return ResolveResult::exact(std::move(*folder));
    }
  }
  return ResolveResult::notOnDisk({std::string(kMyDriveNames[1])});
}

std::optional<ResolveResult> unknownItem(LinkFacts& facts) {
  return facts.chain ? std::nullopt : std::optional(ResolveResult::notInDatabase());
}

std::optional<ResolveResult> fileWithoutFolder(LinkFacts& facts) {
  return facts.folderChain.empty() ? std::optional(ResolveResult::notOnDisk(facts.chain->titles))
                                   : std::nullopt;
}

// The folder found, or for a file the file in it when something stands at its place.
ResolveResult folderOutcome(const LinkFacts& facts, FileURL folder) {
  if (facts.chain->isFile && namesAnEntry(facts.onDisk.back())) {
    FileURL file = folder.appendingPathComponent(facts.onDisk.back());
    if (facts.fm.exists(file.path())) {
      return ResolveResult::file(std::move(file));
    }
  }
  return ResolveResult::exact(std::move(folder));
}

std::optional<ResolveResult> wholeChain(LinkFacts& facts) {
  std::optional<FileURL> found =
      facts.resolver.tryChain(facts.folderChain, facts.mounts, facts.best);
  return found ? std::optional(folderOutcome(facts, std::move(*found))) : std::nullopt;
}

std::optional<ResolveResult> withoutTop(LinkFacts& facts) {
  if (facts.folderChain.size() < 2) {
    return std::nullopt;
  }
  const std::vector<std::string> belowTop(facts.folderChain.begin() + 1, facts.folderChain.end());
  std::optional<FileURL> found = facts.resolver.tryChain(belowTop, facts.mounts, facts.best);
  return found ? std::optional(folderOutcome(facts, std::move(*found))) : std::nullopt;
}

std::optional<ResolveResult> deepestReached(LinkFacts& facts) {
  return facts.best ? std::optional(ResolveResult::partial(facts.best->url)) : std::nullopt;
}

std::optional<ResolveResult> notOnDisk(LinkFacts& facts) {
  return ResolveResult::notOnDisk(facts.chain->titles);
}

std::string onDiskName(std::string title) {
  std::replace(title.begin(), title.end(), '/', ':');
  return title;
}

// For each level of `chain`, whether the chain down to it is found on disk, and where.
void reportLevels(Report& report, const NameMask& mask, const LinkFacts& facts,
                  const std::vector<std::string>& chain, const char* heading) {
  report.line(heading, 1);
  for (size_t level = 1; level <= chain.size(); ++level) {
    const std::vector<std::string> prefix(chain.begin(), chain.begin() + static_cast<long>(level));
    std::optional<BestMatch> scratch;
    const std::optional<FileURL> found = facts.resolver.tryChain(prefix, facts.mounts, scratch);
    report.field("level " + std::to_string(level) + " " + mask.name(chain[level - 1]),
                 found ? "found at " + mask.location(found->path()) : std::string("not found"), 2);
  }
}

}  // namespace

const std::vector<LinkRule> kLinkRules = {
    {"no drive mounted", noMount},
    {"root: the first mount's My Drive folder", rootMyDrive},
    {"no database knows the item", unknownItem},
    {"a file whose chain holds no folder", fileWithoutFolder},
    {"the whole chain, walked under the mounts", wholeChain},
    {"the chain without its top title", withoutTop},
    {"the deepest folder reached", deepestReached},
    {"not on disk", notOnDisk},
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

  LinkFacts facts{resolver,     fm, *identifier, resolver.driveMounts(),
                  std::nullopt, {}, {},          std::nullopt};
  if (!facts.mounts.empty() && facts.identifier != kRootIdentifier) {
    facts.chain = resolver.lookupChain(facts.identifier);
  }
  if (facts.chain) {
    report.field("kind", facts.chain->isFile ? "file" : "folder");
    report.field("titles", std::to_string(facts.chain->titles.size()));
    for (const std::string& title : facts.chain->titles) {
      facts.onDisk.push_back(onDiskName(title));
      report.line(mask.name(title) +
                      (facts.onDisk.back() != title ? " (on disk with \":\" for \"/\")" : ""),
                  1);
    }
    facts.folderChain = facts.onDisk;
    if (facts.chain->isFile) {
      facts.folderChain.pop_back();
    }
    if (!facts.folderChain.empty()) {
      reportLevels(report, mask, facts, facts.folderChain, "levels of the chain on disk");
      if (facts.folderChain.size() >= 2) {
        reportLevels(
            report, mask, facts,
            std::vector<std::string>(facts.folderChain.begin() + 1, facts.folderChain.end()),
            "levels of the chain without its top title");
      }
    }
  }

  report.line("rules, in the order Quillane applies them");
  std::optional<ResolveResult> chosen;
  const char* chosenBy = nullptr;
  for (const LinkRule& rule : rules) {
    if (chosen) {
      report.field(rule.name, "not reached", 1);
      continue;
    }
    std::optional<ResolveResult> outcome = rule.apply(facts);
    report.field(rule.name, outcome ? describe(*outcome, mask) : std::string("nothing"), 1);
    if (outcome) {
      chosen = std::move(outcome);
      chosenBy = rule.name;
    }
  }
  const ResolveResult answer = resolver.resolve(facts.identifier);
  report.field("Quillane's answer", describe(answer, mask));
  if (chosen && *chosen == answer) {
    report.field("chosen by", chosenBy);
  } else {
    report.field("chosen by", "a rule this doctor does not know (its own replay gives " +
                                  (chosen ? describe(*chosen, mask) : std::string("nothing")) +
                                  ")");
  }
}

}  // namespace quillane::doctor
