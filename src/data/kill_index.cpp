#include "data/kill_index.h"

#include "data/weapon_methods.h"

namespace korvex {
namespace {

std::uint8_t methodCode(std::string_view method) {
  if (method == "Suicide") return KillIndex::kSuicideMethod;
  if (const auto index = weaponIndex(method)) return static_cast<std::uint8_t>(*index);
  return KillIndex::kOtherMethod;
}

}  // namespace

KillIndex KillIndex::build(const Table& killers, const Table& victims, const Table& methods) {
  KillIndex index;
  const std::size_t n = killers.count();
  index.killer.resize(n);
  index.victim.resize(n);
  index.method.resize(n);

  // Methods repeat endlessly; remember the code of the last few texts seen.
  std::string_view lastMethod;
  std::uint8_t lastCode = methodCode(lastMethod);
  const std::uint32_t himself = index.names.intern("Himself");
  for (std::size_t k = 0; k < n; ++k) {
    index.killer[k] = index.names.intern(killers.row(k));
    index.victim[k] = index.names.intern(victims.row(k));
    const std::string_view method = methods.row(k);
    if (method.data() != lastMethod.data() || method.size() != lastMethod.size()) {
      if (method != lastMethod) lastCode = methodCode(method);
      lastMethod = method;
    }
    index.method[k] = lastCode;
  }

  index.firstAsKiller.assign(index.names.size(), kNoRecord);
  index.firstAsKillVictim.assign(index.names.size(), kNoRecord);
  for (std::size_t k = n; k-- > 0;) {
    index.firstAsKiller[index.killer[k]] = k;
    if (index.killer[k] != himself) index.firstAsKillVictim[index.victim[k]] = k;
  }
  return index;
}

}  // namespace korvex
