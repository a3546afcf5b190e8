/*
 * Makes up the player names for a generated log and the coloured form in which the log shows them.
 * makePlayerNames draws candidates, most of them built from the word lists by freshName and a few
 * by lengthening a name already accepted, and keeps those that acceptable passes and that are new.
 * colourName then works on one finished name and relies on it holding no caret. All choices come
 * from the caller's Random, so an added draw shifts every later one.
 */
#include "genlog/player_names.h"

#include <array>
#include <cctype>
#include <unordered_set>

namespace genlog {
namespace {

// The draws scale with the size of a list, so adding or reordering words changes the names a seed
// gives.
constexpr std::array kHandles = {
    "Viper",   "Raven",   "Talon",    "Zephyr",  "Ronin",   "Mantis",  "Nomad",   "Havoc",
    "Omen",    "Onyx",    "Lynx",     "Vex",     "Drift",   "Jolt",    "Pulse",   "Tempest",
    "Wraith",  "Phantom", "Kraken",   "Cobra",   "Hornet",  "Ember",   "Blitz",   "Spike",
    "Titan",   "Zinc",    "Xeno",     "Umbra",   "Specter", "Valkyrie", "Marauder", "Mirage",
    "Bandit",  "Wolf",    "Fang",     "Rook",    "Grim",    "Shade",   "Cinder",  "Echo",
    "Yeti",    "Nova",    "Quasar",   "Tundra",  "Zealot",  "Pyro",    "Warden",  "Jackal",
    "Kestrel", "Karma",   "Nitro",    "Ivory",   "Mongoose", "Sable",  "Frost",   "Rogue",
    "Bob",     "Ann",     "Max",      "Sam",     "Kat",     "Ziggy",   "Dax",     "Juno",
    "Brick",   "Gecko",   "Hex",      "Ozone",   "Static",  "Thorn",   "Wasp",    "Flux",
    "Orbit",   "Sprocket", "Banshee", "Gremlin", "Hydra",   "Jinx",    "Lotus",   "Mako",
    "Nyx",     "Oracle",  "Pixel",    "Quill",   "Riot",    "Saber",   "Trix",    "Vandal",
    "Widget",  "Yoyo",    "Zed",      "Anvil",   "Bishop",  "Comet",   "Dingo",   "Falcon",
};

constexpr std::array kAdjectives = {
    "Sleepy", "Happy",  "Angry",  "Rusty",  "Lucky",  "Sneaky", "Grumpy", "Spicy",
    "Salty",  "Hungry", "Lazy",   "Wobbly", "Fluffy", "Nasty",  "Mad",    "Iron",
    "Mega",   "Lil",    "Major",  "Silent", "Crimson", "Big",   "Tiny",   "Dizzy",
    "Cranky", "Jolly",  "Soggy",  "Feral",  "Cosmic", "Sticky",
};

constexpr std::array kNouns = {
    "Potato", "Penguin", "Pickle", "Pigeon",  "Llama",  "Toaster", "Waffle", "Cactus",
    "Badger", "Walrus",  "Hamster", "Otter",  "Noodle", "Muffin",  "Goose",  "Turtle",
    "Ferret", "Bagel",   "Moose",  "Lobster", "Donut",  "Squid",   "Yak",    "Pretzel",
    "Wombat", "Biscuit", "Mango",  "Parrot",  "Beaver", "Tofu",
};

constexpr std::array kRanks = {"Sgt.", "Lt.", "Dr.", "Mr.", "Capt.", "Prof.", "Lord", "Agent"};

constexpr std::array kSuffixes = {"42", "99", "2k", "3000", "1337", "007", "_42", "x",
                                  "_jr", "88", "69", "123", "_", "Jr", "II", "-X"};

// Text in front of and behind a handle; an empty second entry makes a tag in front only. Each
// entry needs exactly two strings, or the outer array's element type cannot be deduced.
constexpr std::array kDecorations = {
    std::array{"~", "~"},   std::array{"(", ")"},   std::array{"*", "*"},
    std::array{"!", "!"},   std::array{"++", "++"}, std::array{"-=", "=-"},
    std::array{"[CTF]", ""}, std::array{"xX_", "_Xx"}, std::array{"{TNT}", ""},
    std::array{"|", "|"},   std::array{"The \"", "\""}, std::array{"<", ">"},
};

// Lengthens a name the way players tell themselves apart from a friend.
constexpr std::array kExtensions = {"by", "ster", "2", "_", "o", "y", "Jr", "!", "ie", "zz"};

// The list must not be empty, as below() needs n > 0. The view points into a string literal and so
// stays valid.
template <class Array>
std::string_view any(const Array& words, Random& random) {
  return words[random.below(words.size())];
}

// Changes small letters only: "Raven42" becomes "R4v3n42", while the capital in "Onyx" stays.
std::string leet(std::string name) {
  for (char& c : name) {
    switch (c) {
      case 'o': c = '0'; break;
      case 'e': c = '3'; break;
      case 'a': c = '4'; break;
      case 'i': c = '1'; break;
      case 's': c = '5'; break;
      default: break;
    }
  }
  return name;
}

// One style is drawn for the whole name: all upper, all lower, or alternating from a small letter,
// as in "vIpEr".
std::string oddCase(std::string name, Random& random) {
  const auto style = random.below(3);
  for (std::size_t i = 0; i < name.size(); ++i) {
    // toupper and tolower are undefined for negative values, which a plain char can hold.
    const auto c = static_cast<unsigned char>(name[i]);
    if (style == 0) name[i] = static_cast<char>(std::toupper(c));
    if (style == 1) name[i] = static_cast<char>(std::tolower(c));
    if (style == 2) name[i] = static_cast<char>(i % 2 ? std::toupper(c) : std::tolower(c));
  }
  return name;
}

std::string freshName(Random& random) {
  const std::string handle(any(kHandles, random));
  // The case labels are the odds in twentieths: 4 each for a bare handle, a suffix and an
  // adjective with a noun, 2 each for a rank and a decoration, 1 for each of the rest.
  switch (random.below(20)) {
    case 0: case 1: case 2: case 3:
      return handle;
    case 4: case 5: case 6: case 7:
      return handle + std::string(any(kSuffixes, random));
    case 8: case 9: case 10: case 11:
      return std::string(any(kAdjectives, random)) + " " + std::string(any(kNouns, random));
    case 12: case 13:
      return std::string(any(kRanks, random)) + " " + handle;
    case 14: case 15: {
      const auto& decoration = kDecorations[random.below(kDecorations.size())];
      return std::string(decoration[0]) + handle + decoration[1];
    }
    case 16:
      return leet(handle + std::string(any(kSuffixes, random)));
    case 17:
      return oddCase(handle, random);
    case 18:
      return std::string(any(kAdjectives, random)) + handle;
    default:
      // A few names in the single-byte accented letters some players use.
      return random.percent(50) ? handle + "\xe9" : "\xc5" + handle;
  }
}

// Carets and colons would read as colour codes or chat, and line ends would split the record.
bool acceptable(const std::string& name, const std::vector<std::string_view>& forbidden) {
  if (name.empty() || name.find_first_of("^:\r\n") != std::string::npos) return false;
  // With the blanks, a fragment such as "x " is found in "Max" too. An empty fragment matches
  // every name, so the list must hold none, or makePlayerNames would never finish.
  const std::string padded = " " + name + " ";
  for (std::string_view fragment : forbidden) {
    if (padded.find(fragment) != std::string::npos) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> makePlayerNames(std::size_t count, Random& random,
                                         const std::vector<std::string_view>& forbidden) {
  std::vector<std::string> names;
  std::unordered_set<std::string> taken;
  names.reserve(count);
  // Counts failures in a row, not in total; one accepted name ends the use of digits.
  std::size_t misses = 0;
  while (names.size() < count) {
    std::string name;
    // The first name is always fresh, since there is none to extend. Extended names can be drawn
    // again, so "Bob" may lead to "Bobby" and then "Bobbyster".
    if (!names.empty() && random.percent(6)) {
      name = names[random.below(names.size())] + std::string(any(kExtensions, random));
    } else {
      name = freshName(random);
    }
    // Once the word lists run dry, digits keep the names apart.
    if (misses > 20) name += std::to_string(random.below(100000));
    // Only acceptable names enter the set. insert copies the name, which leaves it whole for the
    // move below.
    if (!acceptable(name, forbidden) || !taken.insert(name).second) {
      ++misses;
      continue;
    }
    misses = 0;
    names.push_back(std::move(name));
  }
  return names;
}

std::string colourName(std::string_view name, Random& random) {
  std::string shown;
  shown.reserve(name.size() + 12);
  const bool colourful = random.percent(40);
  if (colourful && random.percent(50)) shown += {'^', static_cast<char>('0' + random.below(10))};
  for (char c : name) {
    // A code before the first character comes only from the roll above, because shown is still
    // empty otherwise.
    if (colourful && !shown.empty() && random.percent(20)) {
      shown += {'^', static_cast<char>('0' + random.below(10))};
    }
    shown += c;
  }
  shown += "^7";
  return shown;
}

}  // namespace genlog
