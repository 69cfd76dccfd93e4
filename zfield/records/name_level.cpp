#include <zfield/records/name_level.h>

namespace {

// Between levels of a full name, and between the level path and the field name.
constexpr char kLevelSeparator = '\xBB';  // "»"
constexpr char kFieldSeparator = '.';

}  // namespace

ZNameLevel::ZNameLevel() : sublevels_(std::make_unique<FDictionnaryNoCase<ZNameLevel>>()) {}

ZNameLevel::ZNameLevel(const ZNameLevel& other)
    : name_(other.name_),
      fields_(other.fields_),
      sublevels_(std::make_unique<FDictionnaryNoCase<ZNameLevel>>(*other.sublevels_)) {}

ZNameLevel& ZNameLevel::operator=(const ZNameLevel& other) {
  if (this != &other) {
    // The copy is made before anything is let go: other may be one of this level's own
    // sub-levels.
    auto sublevels = std::make_unique<FDictionnaryNoCase<ZNameLevel>>(*other.sublevels_);
    name_ = other.name_;
    fields_ = other.fields_;
    sublevels_ = std::move(sublevels);
  }
  return *this;
}

ZNameLevel::~ZNameLevel() = default;

bool ZNameLevel::iSplitFirstLevel(const Chaine& name, Chaine& level, Chaine& rest) {
  const char separator = name.Contains(kLevelSeparator) ? kLevelSeparator : kFieldSeparator;
  if (!name.Contains(separator)) return false;
  level = name.BeforeFirst(separator);
  rest = name.AfterFirst(separator);
  return true;
}

bool ZNameLevel::iBuildGroups(const Groups& groups, uint32_t depth) {
  if (groups.GetSize() > 0 && depth >= kMaxLevels) return false;
  bool built = true;
  for (uint32_t i = 0; i < groups.GetSize() && built; ++i) {
    ZNameLevel& sublevel = (*sublevels_)[groups.GetKey(i)];
    sublevel.name_ = groups.GetKey(i);
    built = sublevel.iBuild(groups.GetValue(i), depth + 1);
  }
  return built;
}

void ZNameLevel::iGroup(const PTableau<Chaine>& names, Groups& groups, PTableau<Chaine>* bare) {
  Chaine level;
  Chaine rest;
  for (const Chaine& name : names) {
    if (iSplitFirstLevel(name, level, rest)) {
      groups[level].Add(rest);
    } else {
      (bare != nullptr ? *bare : groups[Chaine()]).Add(name);
    }
  }
}

bool ZNameLevel::iBuild(const PTableau<Chaine>& names, uint32_t depth) {
  Groups groups;
  iGroup(names, groups, &fields_);
  return iBuildGroups(groups, depth);
}

bool ZNameLevel::Build(const PTableau<Chaine>& names) {
  sublevels_->RemoveAll();
  Groups groups;
  iGroup(names, groups, nullptr);
  if (groups.GetSize() == 1) {
    name_ = groups.GetKey(0);
    return iBuild(groups.GetValue(0), 1);
  }
  if (const PTableau<Chaine>* bareNames = groups.LookupValue(Chaine()); bareNames != nullptr) {
    return iBuild(*bareNames, 0);
  }
  return iBuildGroups(groups, 0);
}
