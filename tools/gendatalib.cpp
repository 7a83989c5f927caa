// The generator of fictional businesses: word lists, weights, the
// collation of names and the making of a database.
#include "tools/gendata.h"

#include "datastore/database.h"
#include "datastore/record.h"
#include "datastore/referencetables.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace gendata {

// --- Word lists -----------------------------------------------------------
// Characters above 0x7F are in the Windows character set (0xE9 is e acute).

const char* const kAdjectives[] = {
    "Blue",     "Red",       "Golden",  "Silver",  "Velvet",   "Electric", "Midnight", "Lucky",
    "Crooked",  "Rusty",     "Wild",    "Little",  "Big",      "Old",      "Black",    "White",
    "Broken",   "Hidden",    "Twisted", "Rolling", "Howling",  "Sleepy",   "Painted",  "Iron",
    "Copper",   "Neon",      "Purple",  "Green",   "Lonesome", "High",     "Northern", "Southern",
    "Secret",   "Stray",     "Bright",  "Dusty",   "Hollow",   "Crimson",  "Amber",    "Quiet",
    "Restless", "Wandering", "Humble",  "Brass",   "Cosmic",   "Scarlet",  "Smoky",    "Sunny",
};

const char* const kNouns[] = {
    "Door",    "Lantern", "Cat",        "Dog",     "Horse",      "Moon",    "Star",    "Owl",
    "Fox",     "River",   "Bridge",     "Anchor",  "Crow",       "Rose",    "Lamp",    "Barrel",
    "Wheel",   "Tiger",   "Spoon",      "Ship",    "Garden",     "Mile",    "Cactus",  "Buffalo",
    "Rooster", "Parrot",  "Mule",       "Kettle",  "Hat",        "Comet",   "Sparrow", "Harbor",
    "Canyon",  "Orchard", "Lighthouse", "Meadow",  "Thunder",    "Feather", "Compass", "Saddle",
    "Magpie",  "Pelican", "Hornet",     "Juniper", "Locomotive", "Trolley", "Heron",   "Badger",
};

const char* const kSurnames[] = {
    "Abernathy",  "Barlow",       "Castellano", "Delgado",      "Ellison",   "Fairweather",
    "Gallagher",  "Hollis",       "Ingram",     "Jessup",       "Kowalski",  "Lindqvist",
    "Maddox",     "Nakamura",     "Okafor",     "Pemberton",    "Quintero",  "Rourke",
    "Sorensen",   "Thibodeaux",   "Underwood",  "Vasquez",      "Whitfield", "Yardley",
    "Zimmerman",  "Ashby",        "Brannigan",  "Crowder",      "Dunleavy",  "Espinoza",
    "Fitzgerald", "Garrity",      "Halvorsen",  "Iverson",      "Jablonski", "Keegan",
    "Lockhart",   "Moreau",       "Novak",      "Oyelaran",     "Pruitt",    "Ramsey",
    "Stanhope",   "Tolliver",     "Vance",      "Winslow",      "Mu\xF1oz",  "Gon\xE7\x61lves",
    "M\xFCller",  "Bj\xF8rnstad", "Le\xF3n",    "Dvo\xF8\xE1k",
};

const char* const kFirstNames[] = {
    "Alice",       "Ben",     "Carla",  "Dwayne",   "Elena",   "Frank", "Gloria", "Hank",
    "Irene",       "Jamal",   "Kate",   "Luis",     "Maya",    "Nate",  "Olga",   "Pete",
    "Queenie",     "Ray",     "Sonia",  "Tom",      "Ursula",  "Vince", "Wanda",  "Xavier",
    "Yolanda",     "Zack",    "Abby",   "Bernie",   "Dolores", "Earl",  "Fiona",  "Gus",
    "Hattie",      "Ike",     "Josie",  "Kurt",     "Lorna",   "Marty", "Nina",   "Otis",
    "Ren\xE9\x65", "Jos\xE9", "Zo\xEB", "Chlo\xE9",
};

const char* const kStreets[] = {
    "Main",  "Elm",    "Oak",      "Maple",    "Pine",     "Cedar",   "Walnut",   "Market",
    "Water", "Church", "Mill",     "Spring",   "Union",    "Lincoln", "Franklin", "Jefferson",
    "Park",  "Lake",   "Hill",     "River",    "Second",   "Third",   "Fourth",   "Fifth",
    "Broad", "Front",  "Railroad", "Magnolia", "Sycamore", "Willow",  "Chestnut", "Grand",
};
const char* const kStreetKinds[] = {"St", "Ave", "Blvd", "Rd", "Dr", "Ln", "Way", "Pl"};
const char* const kSecondLines[] = {
    "Suite 200", "Suite 101", "Floor 2",    "Unit 4B",     "Rear Entrance",
    "Room 12",   "Suite 310", "Building C", "Lower Level", "Attn: Bookings",
};
const char* const kRoleContacts[] = {
    "Booking Desk", "Music Director", "Talent Buyer", "Front Office", "Program Director",
};

// --- States ---------------------------------------------------------------

struct TCity {
    const char* name;
    const char* area; // its phone area code
};

struct TStateInfo {
    const char* abbr;
    int weight;       // share of the records, roughly by the size of its scene
    const char* zip3; // first three digits of its ZIP codes
    TCity cities[6];
};

// Cities repeat across states on purpose (Springfield, Portland, Columbia):
// the same city name in two states is part of what the city panel shows.
const TStateInfo kStates[] = {
    {"AL", 2, "352", {{"Birmingham", "205"}, {"Montgomery", "334"}, {"Mobile", "251"}}},
    {"AK", 1, "995", {{"Anchorage", "907"}, {"Fairbanks", "907"}, {"Juneau", "907"}}},
    {"AZ",
     3,
     "850",
     {{"Phoenix", "602"}, {"Tucson", "520"}, {"Tempe", "480"}, {"Flagstaff", "928"}}},
    {"AR", 1, "722", {{"Little Rock", "501"}, {"Fayetteville", "479"}, {"Fort Smith", "479"}}},
    {"CA",
     12,
     "900",
     {{"Los Angeles", "213"},
      {"San Francisco", "415"},
      {"San Diego", "619"},
      {"Oakland", "510"},
      {"Sacramento", "916"},
      {"Berkeley", "510"}}},
    {"CO", 3, "802", {{"Denver", "303"}, {"Boulder", "303"}, {"Fort Collins", "970"}}},
    {"CT", 2, "061", {{"Hartford", "860"}, {"New Haven", "203"}, {"Stamford", "203"}}},
    {"DE", 1, "198", {{"Wilmington", "302"}, {"Dover", "302"}, {"Newark", "302"}}},
    {"DC", 2, "200", {{"Washington", "202"}}},
    {"FL",
     6,
     "331",
     {{"Miami", "305"}, {"Orlando", "407"}, {"Tampa", "813"}, {"Gainesville", "352"}}},
    {"GA",
     4,
     "303",
     {{"Atlanta", "404"}, {"Athens", "706"}, {"Savannah", "912"}, {"Macon", "478"}}},
    {"HI", 1, "968", {{"Honolulu", "808"}, {"Hilo", "808"}}},
    {"ID", 1, "837", {{"Boise", "208"}, {"Moscow", "208"}, {"Pocatello", "208"}}},
    {"IL",
     6,
     "606",
     {{"Chicago", "312"}, {"Springfield", "217"}, {"Champaign", "217"}, {"Peoria", "309"}}},
    {"IN", 2, "462", {{"Indianapolis", "317"}, {"Bloomington", "812"}, {"Fort Wayne", "260"}}},
    {"IA", 2, "503", {{"Des Moines", "515"}, {"Iowa City", "319"}, {"Cedar Rapids", "319"}}},
    {"KS", 1, "660", {{"Wichita", "316"}, {"Lawrence", "785"}, {"Topeka", "785"}}},
    {"KY", 2, "402", {{"Louisville", "502"}, {"Lexington", "859"}, {"Bowling Green", "270"}}},
    {"LA",
     3,
     "701",
     {{"New Orleans", "504"}, {"Baton Rouge", "225"}, {"Lafayette", "337"}, {"Shreveport", "318"}}},
    {"ME", 1, "041", {{"Portland", "207"}, {"Bangor", "207"}, {"Augusta", "207"}}},
    {"MD", 2, "212", {{"Baltimore", "410"}, {"Annapolis", "410"}, {"College Park", "301"}}},
    {"MA",
     4,
     "021",
     {{"Boston", "617"}, {"Cambridge", "617"}, {"Springfield", "413"}, {"Worcester", "508"}}},
    {"MI",
     4,
     "482",
     {{"Detroit", "313"}, {"Ann Arbor", "734"}, {"Grand Rapids", "616"}, {"Lansing", "517"}}},
    {"MN", 3, "554", {{"Minneapolis", "612"}, {"St. Paul", "651"}, {"Duluth", "218"}}},
    {"MS", 1, "392", {{"Jackson", "601"}, {"Oxford", "662"}, {"Hattiesburg", "601"}}},
    {"MO",
     3,
     "631",
     {{"St. Louis", "314"}, {"Kansas City", "816"}, {"Springfield", "417"}, {"Columbia", "573"}}},
    {"MT", 1, "598", {{"Missoula", "406"}, {"Billings", "406"}, {"Bozeman", "406"}}},
    {"NE", 1, "681", {{"Omaha", "402"}, {"Lincoln", "402"}}},
    {"NV", 2, "891", {{"Las Vegas", "702"}, {"Reno", "775"}}},
    {"NH", 1, "038", {{"Manchester", "603"}, {"Portsmouth", "603"}, {"Concord", "603"}}},
    {"NJ",
     3,
     "070",
     {{"Newark", "973"}, {"Hoboken", "201"}, {"Trenton", "609"}, {"Asbury Park", "732"}}},
    {"NM", 1, "871", {{"Albuquerque", "505"}, {"Santa Fe", "505"}, {"Las Cruces", "575"}}},
    {"NY",
     10,
     "100",
     {{"New York", "212"},
      {"Brooklyn", "718"},
      {"Buffalo", "716"},
      {"Rochester", "585"},
      {"Albany", "518"},
      {"Ithaca", "607"}}},
    {"NC",
     4,
     "276",
     {{"Raleigh", "919"}, {"Chapel Hill", "919"}, {"Charlotte", "704"}, {"Asheville", "828"}}},
    {"ND", 1, "581", {{"Fargo", "701"}, {"Bismarck", "701"}, {"Grand Forks", "701"}}},
    {"OH",
     4,
     "432",
     {{"Columbus", "614"},
      {"Cleveland", "216"},
      {"Cincinnati", "513"},
      {"Dayton", "937"},
      {"Springfield", "937"}}},
    {"OK", 2, "731", {{"Oklahoma City", "405"}, {"Tulsa", "918"}, {"Norman", "405"}}},
    {"OR",
     3,
     "972",
     {{"Portland", "503"}, {"Eugene", "541"}, {"Salem", "503"}, {"Springfield", "541"}}},
    {"PA", 5, "191", {{"Philadelphia", "215"}, {"Pittsburgh", "412"}, {"State College", "814"}}},
    {"RI", 1, "029", {{"Providence", "401"}, {"Newport", "401"}}},
    {"SC", 2, "292", {{"Columbia", "803"}, {"Charleston", "843"}, {"Greenville", "864"}}},
    {"SD", 1, "571", {{"Sioux Falls", "605"}, {"Rapid City", "605"}}},
    {"TN",
     6,
     "372",
     {{"Nashville", "615"}, {"Memphis", "901"}, {"Knoxville", "865"}, {"Chattanooga", "423"}}},
    {"TX",
     8,
     "787",
     {{"Austin", "512"},
      {"Houston", "713"},
      {"Dallas", "214"},
      {"San Antonio", "210"},
      {"Denton", "940"}}},
    {"UT", 1, "841", {{"Salt Lake City", "801"}, {"Provo", "801"}, {"Ogden", "801"}}},
    {"VT", 1, "054", {{"Burlington", "802"}, {"Montpelier", "802"}, {"Brattleboro", "802"}}},
    {"VA",
     3,
     "232",
     {{"Richmond", "804"}, {"Norfolk", "757"}, {"Charlottesville", "434"}, {"Arlington", "703"}}},
    {"WA",
     4,
     "981",
     {{"Seattle", "206"}, {"Olympia", "360"}, {"Spokane", "509"}, {"Tacoma", "253"}}},
    {"WV", 1, "265", {{"Charleston", "304"}, {"Morgantown", "304"}, {"Huntington", "304"}}},
    {"WI", 3, "537", {{"Milwaukee", "414"}, {"Madison", "608"}, {"Green Bay", "920"}}},
    {"WY", 1, "820", {{"Cheyenne", "307"}, {"Laramie", "307"}, {"Jackson", "307"}}},
};

// Businesses with no state: across the northern border, with postal codes.
struct TAbroad {
    const char* city;
    const char* area;
    const char* postal;
};
const TAbroad kAbroad[] = {
    {"Toronto", "416", "M5V 2T6"},   {"Montr\xE9\x61l", "514", "H2X 1Y4"},
    {"Vancouver", "604", "V6B 1A1"}, {"Winnipeg", "204", "R3C 0A1"},
    {"Halifax", "902", "B3J 1S9"},
};

// --- Business types --------------------------------------------------------

struct TTypeInfo {
    const char* name; // singular, as in the business types file
    int weight;
    const char* patterns[5]; // name patterns, see expandPattern
    uint32_t favourite;      // music types it leans towards; 0 = any
};

// Patterns: {A} adjective, {N} noun, {S} surname, {F} first name, {C} the
// record's city, {Q} a radio frequency, {T} the business type's name.
const TTypeInfo kTypes[] = {
    {"Agency", 3, {"{F} {S} Talent Agency", "{S} & {S} Agency", "{A} {N} Agency"}, 0},
    {"Booking Agency",
     8,
     {"{A} {N} Booking", "{S} & {S} Artists", "{F} {S} Booking Agency", "{A} {N} Talent"},
     0},
    {"Club",
     22,
     {"The {A} {N}", "The {A} {N} Room", "Club {A} {N}", "The {N} & {N}", "{S}'s {N} Tavern"},
     0},
    {"Coffeehouse",
     4,
     {"Caf\xE9 {A} {N}", "The {A} {N} Cup", "{F}'s {N} Coffee", "{A} {N} Coffeehouse"},
     kFolk | kJazz | kWorld},
    {"Concert Hall",
     4,
     {"{C} {N} Music Hall", "{F} {S} Auditorium", "The {A} {N} Theatre",
      "{S} Performing Arts Center"},
     0},
    {"Festival",
     3,
     {"{C} {A} Music Festival", "{A} {N} Festival", "{C} {N} Roots Festival", "{A} {N} Fest"},
     0},
    {"Promoter",
     7,
     {"{A} {N} Presents", "{F} {S} Productions", "{A} {N} Concerts", "{S} & {S} Live"},
     0},
    {"Record Label",
     8,
     {"{A} {N} Records", "{A} {N} Recordings", "{S} & {S} Music Group", "{A} {N} Tapes",
      "{N} & {N} Records"},
     0},
    {"Distributor",
     3,
     {"{A} {N} Distribution", "{F} {S} Music Distributors", "{A} {N} One-Stop"},
     0},
    {"Radio Station",
     10,
     {"{A} {N} FM {Q}", "{C} {N} Community Radio", "Radio {A} {N} {Q}", "{A} Radio {Q}"},
     0},
    {"Music Magazine",
     4,
     {"{A} {N} Magazine", "{A} {N} Monthly", "{A} {N} Noise", "The {A} {N} Review"},
     0},
    {"Newspaper", 3, {"{A} {N} Weekly", "The {C} {N} Observer", "{A} {N} Street Press"}, 0},
    {"Recording Studio", 5, {"{A} {N} Studios", "{A} {N} Sound Recording", "Studio {A} {N}"}, 0},
    {"Rehearsal Studio",
     2,
     {"{A} {N} Rehearsal Rooms", "The {A} {N} Garage", "{A} {N} Practice Space"},
     0},
    {"Management Company",
     4,
     {"{F} {S} Management", "{A} {N} Artist Management", "{S} & {S} Management"},
     0},
    {"Music Publisher", 3, {"{A} {N} Music Publishing", "{F} {S} Songs", "{A} {N} Tunes"}, 0},
    {"Publicist", 2, {"{F} {S} Public Relations", "{S} & {S} PR", "{A} {N} Media"}, 0},
    {"Music Store",
     4,
     {"{A} {N} Music", "{F} {S}'s Guitars", "{S} & {S} Music Supply", "The {A} {N} Guitar"},
     0},
    {"Sound Company", 2, {"{A} {N} Sound", "{F} {S} Audio", "{A} {N} Sound & Lighting"}, 0},
    {"Entertainment Lawyer", 2, {"{S} & {S}", "Law Office of {F} {S}", "{S}, {S} & {S}"}, 0},
};

const TTypeInfo kOtherType = {"", 3, {"{A} {N} {T}", "{F} {S} {T}"}, 0};

// How often each music type occurs; Unknown is handed out on its own.
const int kMusicWeights[kMusicTypeBits - 1] = {10, 14, 8, 7, 8, 9, 7, 7, 4, 4, 3, 4, 5, 6, 4, 6};

// --- Collation ---------------------------------------------------------------

// The order in which the editor keeps the records by name: letters without
// regard to case after digits, digits after everything else, and bytes
// from 0x80 up below all others (they compare as signed characters).
namespace detail {

// A byte of a name as the collation sees it: a signed character, lower-case
// ASCII letters folded to capitals.
int collationValue(char c) {
    int value = static_cast<unsigned char>(c);
    if (value >= 0x80)
        value -= 0x100;
    if (value >= 'a' && value <= 'z')
        value -= 0x20;
    return value;
}

// Letters after digits, digits after everything else.
int collationKind(int value) {
    if (value >= 'A' && value <= 'Z')
        return 2;
    return (value >= '0' && value <= '9') ? 1 : 0;
}

} // namespace detail

int compareNames(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        int ca = detail::collationValue(*a), cb = detail::collationValue(*b);
        if (ca == cb)
            continue;
        int ka = detail::collationKind(ca), kb = detail::collationKind(cb);
        if (ka != kb)
            return ka < kb ? -1 : 1;
        return ca < cb ? -1 : 1;
    }
    if (!*a && !*b)
        return 0;
    return *a ? 1 : -1;
}

// --- The generator -------------------------------------------------------------

class TGenerator {
  public:
    // Uses the business types and states tables that are loaded.
    explicit TGenerator(uint64_t seed) : random_(seed) {
        for (int t = 0; t < numBusinessTypes; ++t) {
            const TTypeInfo* info = &kOtherType;
            for (const TTypeInfo& known : kTypes) {
                if (std::strcmp(known.name, businessTypes[t]) == 0)
                    info = &known;
            }
            types_.push_back(info);
            typeWeights_.push_back(info->weight);
            std::vector<int> music(kMusicWeights, kMusicWeights + (kMusicTypeBits - 1));
            for (int b = 0; b < kMusicTypeBits - 1; ++b) {
                if (info->favourite & (1u << b))
                    music[static_cast<size_t>(b)] *= 5;
            }
            musicWeights_.push_back(music);
        }
        musicWeights_.emplace_back(kMusicWeights, kMusicWeights + (kMusicTypeBits - 1));
        for (int s = 0; s < kNumStates; ++s) {
            const TStateInfo* info = nullptr;
            for (const TStateInfo& known : kStates) {
                if (std::strcmp(known.abbr, abbr[s]) == 0)
                    info = &known;
            }
            states_.push_back(info);
            stateWeights_.push_back(info ? info->weight : 1);
        }
    }

    // Makes count records. The first ones are laid out so that every
    // business type, every state and every music type occurs, and so that
    // the unusual cases occur whatever the seed (from 64 records on).
    std::vector<rec*> generate(long count) {
        std::vector<rec*> out;
        if (count <= 0)
            return out;
        out.reserve(static_cast<size_t>(count));
        // The records come from the record pool, as loaded records do.
        rec* block = allocateRecordArray(static_cast<size_t>(count));
        for (long i = 0; i < count; ++i) {
            rec* r = block + i;
            std::memset(static_cast<void*>(r), 0, sizeof *r);
            make(r, i, out);
            out.push_back(r);
        }
        return out;
    }

  private:
    static uint32_t pickWeighted(TRandom& random, const std::vector<int>& weights) {
        int total = 0;
        for (int w : weights)
            total += w;
        int x = static_cast<int>(random.below(static_cast<uint32_t>(total)));
        for (size_t i = 0; i < weights.size(); ++i) {
            if (x < weights[i])
                return static_cast<uint32_t>(i);
            x -= weights[i];
        }
        return 0;
    }

    std::string expandPattern(const char* pattern, const rec* r, const char* typeName) {
        std::string s;
        for (const char* p = pattern; *p; ++p) {
            if (p[0] == '{' && p[1] && p[2] == '}') {
                char frequency[8];
                switch (p[1]) {
                case 'A':
                    s += random_.pick(kAdjectives);
                    break;
                case 'N':
                    s += random_.pick(kNouns);
                    break;
                case 'S':
                    s += random_.pick(kSurnames);
                    break;
                case 'F':
                    s += random_.pick(kFirstNames);
                    break;
                case 'C':
                    s += r->city[0] ? r->city : "Riverside";
                    break;
                case 'T':
                    s += typeName;
                    break;
                case 'Q':
                    // Odd tenths, as FM frequencies in the Americas are.
                    std::snprintf(frequency, sizeof frequency, "%u.%u", 88 + random_.below(20),
                                  1 + 2 * random_.below(5));
                    s += frequency;
                    break;
                }
                p += 2;
            } else {
                s += *p;
            }
        }
        return s;
    }

    void makePhone(char* area, char* prefix, char* number, const char* areaCode, bool withArea) {
        if (withArea)
            std::snprintf(area, 4, "%s", areaCode);
        std::snprintf(prefix, 4, "555");
        std::snprintf(number, 5, "01%02u", random_.below(100));
    }

    uint32_t makeMusicTypes(const TTypeInfo* type, const std::vector<int>& weights) {
        if (random_.percent(3))
            return kUnknown;
        if (std::strcmp(type->name, "Radio Station") == 0 && random_.percent(15))
            return 0xFFFF; // a station that plays everything but Unknown
        uint32_t set = 0;
        uint32_t howMany = 1 + random_.below(3);
        for (uint32_t k = 0; k < howMany; ++k)
            set |= 1u << pickWeighted(random_, weights);
        return set;
    }

    const TTypeInfo* typeOf(const rec* r) const {
        return r->businessType >= 0 ? types_[static_cast<size_t>(r->businessType)] : &kOtherType;
    }

    // A city and ZIP code in a state; returns the city's area code.
    const char* makePlaceInState(rec* r, const TStateInfo* info) {
        if (!info) {
            COPY_FIELD(r->city, "Centerville");
            char zip[8];
            std::snprintf(zip, sizeof zip, "%05u", random_.below(100000));
            COPY_FIELD(r->zip, zip);
            return "555";
        }
        int cities = 0;
        while (cities < 6 && info->cities[cities].name)
            ++cities;
        const TCity& city = info->cities[random_.below(static_cast<uint32_t>(cities))];
        COPY_FIELD(r->city, city.name);
        char zip[16];
        if (random_.percent(10)) {
            std::snprintf(zip, sizeof zip, "%s%02u-%04u", info->zip3, random_.below(100),
                          random_.below(10000));
        } else {
            std::snprintf(zip, sizeof zip, "%s%02u", info->zip3, random_.below(100));
        }
        COPY_FIELD(r->zip, zip);
        return city.area;
    }

    // State, city, ZIP code and region; one record in a hundred has no
    // state. Returns the place's area code.
    const char* makePlace(rec* r, long i) {
        const char* areaCode = nullptr;
        bool abroad = (i == 52) || (i >= 64 && random_.percent(1));
        if (abroad) {
            const TAbroad& place = random_.pick(kAbroad);
            r->state = -1;
            COPY_FIELD(r->city, place.city);
            COPY_FIELD(r->zip, place.postal);
            areaCode = place.area;
        } else {
            int s = i < kNumStates ? static_cast<int>(i)
                                   : static_cast<int>(pickWeighted(random_, stateWeights_));
            r->state = static_cast<int16_t>(s);
            areaCode = makePlaceInState(r, states_[static_cast<size_t>(s)]);
            // Now and then a city typed in capitals: the same city then
            // appears twice in the city panel, in two spellings.
            if (i == 51 || (i >= 64 && random_.permille(5))) {
                for (char* c = r->city; *c; ++c)
                    *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
            }
        }
        // Record 51 is the capitalised twin of a city that record 54 spells
        // normally (Springfield, IL exists among the first records only by
        // chance, so both are set here).
        int16_t illinois = (i == 51 || i == 54) ? getStateIDAbbr("IL") : int16_t{-1};
        if (illinois >= 0) {
            r->state = illinois;
            COPY_FIELD(r->city, i == 51 ? "SPRINGFIELD" : "Springfield");
        }
        r->region = regionOfState(r->state);
        return areaCode;
    }

    // The name: a few businesses share the name and type of an earlier one,
    // as two branches of one business do. Returns the record's type.
    const TTypeInfo* makeName(rec* r, long i, const std::vector<rec*>& earlier,
                              const char* typeName) {
        if ((i == 53 || (i >= 64 && random_.percent(1))) && !earlier.empty()) {
            const rec* twin = earlier[random_.below(static_cast<uint32_t>(earlier.size()))];
            COPY_FIELD(r->name, twin->name);
            r->businessType = twin->businessType;
            return typeOf(r);
        }
        const TTypeInfo* type = typeOf(r);
        if (i == 61) {
            // A name with a character beyond ASCII, whatever the seed.
            std::string name = expandPattern("Caf\xE9 {A} {N}", r, typeName);
            COPY_FIELD(r->name, name.c_str());
        } else {
            int patterns = 0;
            while (patterns < 5 && type->patterns[patterns])
                ++patterns;
            std::string name = expandPattern(
                type->patterns[random_.below(static_cast<uint32_t>(patterns))], r, typeName);
            COPY_FIELD(r->name, name.c_str());
        }
        return type;
    }

    void makeAddress(rec* r, long i) {
        char line[64];
        if (random_.percent(6)) {
            std::snprintf(line, sizeof line, "PO Box %u", 100 + random_.below(9900));
        } else {
            std::snprintf(line, sizeof line, "%u %s %s", 1 + random_.below(4999),
                          random_.pick(kStreets), random_.pick(kStreetKinds));
        }
        COPY_FIELD(r->address1, line);
        if (i != 55 && random_.percent(40))
            COPY_FIELD(r->address2, random_.pick(kSecondLines));
    }

    // Phone and fax: a few without area code, a few with no number at all.
    void makePhones(rec* r, long i, const char* areaCode) {
        bool noPhone = i == 56 || (i >= 64 && random_.percent(2));
        bool noArea = i == 57 || (i >= 64 && random_.percent(4));
        if (!noPhone)
            makePhone(r->phoneArea, r->phonePrefix, r->phoneNumber, areaCode, !noArea);
        bool fax = i != 58 && (i == 59 || random_.percent(55));
        if (fax) {
            makePhone(r->faxArea, r->faxPrefix, r->faxNumber, areaCode,
                      !(i == 59 || random_.percent(3)));
        }
    }

    // Contact: mostly a person, sometimes a desk, sometimes nobody.
    void makeContact(rec* r, long i) {
        if (i == 60 || (i >= 64 && random_.percent(8)))
            return;
        std::string contact;
        if (random_.percent(12)) {
            contact = random_.pick(kRoleContacts);
        } else {
            contact = random_.pick(kFirstNames);
            contact += ' ';
            contact += random_.pick(kSurnames);
        }
        COPY_FIELD(r->contact, contact.c_str());
    }

    void make(rec* r, long i, const std::vector<rec*>& earlier) {
        initRecord(r);
        // Business type: the first records take each type in turn.
        if (numBusinessTypes > 0) {
            r->businessType = static_cast<int16_t>(
                i < numBusinessTypes ? i : pickWeighted(random_, typeWeights_));
        }
        const char* typeName = r->businessType >= 0 ? businessTypes[r->businessType] : "Company";
        const char* areaCode = makePlace(r, i);
        const TTypeInfo* type = makeName(r, i, earlier, typeName);
        makeAddress(r, i);
        makePhones(r, i, areaCode);
        makeContact(r, i);

        // Music types: the first 17 records carry each type once more.
        size_t weightsOf =
            r->businessType >= 0 ? static_cast<size_t>(r->businessType) : musicWeights_.size() - 1;
        uint32_t music = makeMusicTypes(type, musicWeights_[weightsOf]);
        if (i < kMusicTypeBits)
            music |= 1u << i;
        r->musicTypes = static_cast<int32_t>(music);
    }

    TRandom random_;
    std::vector<const TTypeInfo*> types_;
    std::vector<int> typeWeights_;
    std::vector<const TStateInfo*> states_;
    std::vector<int> stateWeights_;
    // Music type weights per business type; the last entry for no type.
    std::vector<std::vector<int>> musicWeights_;
};

// The rank of each character in compareNames' order: equal ranks for a
// letter and its capital, 0 for the end of a name.
const std::array<uint8_t, 256>& collationRanks() {
    static const std::array<uint8_t, 256> ranks = [] {
        std::vector<int> chars;
        for (int c = 1; c < 256; ++c)
            chars.push_back(c);
        auto compare = [](int a, int b) {
            char x[2] = {static_cast<char>(a), 0}, y[2] = {static_cast<char>(b), 0};
            return compareNames(x, y);
        };
        std::sort(chars.begin(), chars.end(), [&](int a, int b) { return compare(a, b) < 0; });
        std::array<uint8_t, 256> r{};
        uint8_t rank = 0;
        for (size_t i = 0; i < chars.size(); ++i) {
            if (i == 0 || compare(chars[i - 1], chars[i]) != 0)
                ++rank;
            r[static_cast<size_t>(chars[i])] = rank;
        }
        return r;
    }();
    return ranks;
}

// Replaces recordList with count generated records in the editor's name
// order (records of the same name keep the order in which they were made).
// The business types and states tables must be loaded.
void generateDatabase(uint64_t seed, long count) {
    freeAllRecords();
    TGenerator generator(seed);
    std::vector<rec*> records = generator.generate(count);

    // Sorting on keys made of the ranks of the first 16 characters keeps
    // the sort in cache; only names that agree that far are compared whole.
    struct TKey {
        uint64_t high, low;
        uint32_t index;
    };
    const std::array<uint8_t, 256>& ranks = collationRanks();
    std::vector<TKey> keys(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        uint64_t part[2] = {0, 0};
        bool ended = false;
        for (int k = 0; k < 16; ++k) {
            unsigned char c = ended ? 0 : static_cast<unsigned char>(records[i]->name[k]);
            ended = ended || c == 0;
            part[k / 8] = (part[k / 8] << 8) | ranks[c];
        }
        keys[i] = {part[0], part[1], static_cast<uint32_t>(i)};
    }
    std::sort(keys.begin(), keys.end(), [&](const TKey& a, const TKey& b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        int c = compareNames(records[a.index]->name, records[b.index]->name);
        return c != 0 ? c < 0 : a.index < b.index;
    });

    rec* tail = nullptr;
    for (const TKey& key : keys) {
        rec* r = records[key.index];
        if (tail) {
            tail->next = r;
        } else {
            recordList = r;
        }
        tail = r;
    }
    if (tail)
        tail->next = nullptr;
    selectAll();
}

} // namespace gendata
