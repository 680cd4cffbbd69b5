/*
 * Answers lookups for venue names: journals, publishers and places. Journal and publisher texts
 * are first reduced with venue_key, so different spellings meet on one key. Journals then go
 * through the generated perfect hash table to a record index, which journal_at splits into full
 * name and abbreviation. Publishers and places use hash maps built on first use from the constant
 * arrays above; places are matched by their exact text and yield a completed location.
 * escape_tex_specials puts a backslash before TeX's &, % and # where they are not already escaped.
 */
#include "tables/venue_tables.hpp"

#include <array>
#include <unordered_map>

#include "tables/perfect_hash.hpp"
#include "tables/table_data.hpp"
#include "tables/venue_key.hpp"

namespace citeforge {
namespace {

// Keys are venue keys, so each stands for every spelling that reduces to it
// ("Springer-Verlag", "Springer Verlag", "SPRINGER-VERLAG").
constexpr std::array<PublisherKey, 62> kPublisherKeys = {{
    {"addisonwesley", "Addison-Wesley"},
    {"addisonwesleylongman", "Addison-Wesley"},
    {"addisonwesleyprofessional", "Addison-Wesley"},
    {"americanmathematicalsociety", "American Mathematical Society"},
    {"ams", "American Mathematical Society"},
    {"americanphysicalsociety", "American Physical Society"},
    {"aps", "American Physical Society"},
    {"acm", "Association for Computing Machinery"},
    {"associationcomputingmachinery", "Association for Computing Machinery"},
    {"associationcomputingmachineryacm", "Association for Computing Machinery"},
    {"birkhauser", "Birkhäuser"},
    {"birkhauserbasel", "Birkhäuser"},
    {"birkhauserboston", "Birkhäuser"},
    {"cambridgeuniversitypress", "Cambridge University Press"},
    {"gruyter", "de Gruyter"},
    {"waltergruyter", "de Gruyter"},
    {"waltergruytergmbh", "de Gruyter"},
    {"elsevier", "Elsevier"},
    {"elsevierbv", "Elsevier"},
    {"elsevierscience", "Elsevier"},
    {"northholland", "Elsevier"},
    {"ems", "European Mathematical Society"},
    {"emspublishinghouse", "European Mathematical Society"},
    {"europeanmathematicalsociety", "European Mathematical Society"},
    {"europeanmathematicalsocietypublishinghouse", "European Mathematical Society"},
    {"ieee", "IEEE"},
    {"instituteelectricalelectronicsengineers", "IEEE"},
    {"institutephysicspublishing", "IOP Publishing"},
    {"ioppublishing", "IOP Publishing"},
    {"jstor", "JSTOR"},
    {"johnwileysons", "John Wiley & Sons"},
    {"johnwileysonsltd", "John Wiley & Sons"},
    {"wiley", "John Wiley & Sons"},
    {"wileyblackwell", "John Wiley & Sons"},
    {"wileyinterscience", "John Wiley & Sons"},
    {"mdpi", "MDPI"},
    {"multidisciplinarydigitalpublishinginstitute", "MDPI"},
    {"mcgrawhill", "McGraw-Hill"},
    {"mcgrawhilleducation", "McGraw-Hill"},
    {"mitpress", "MIT Press"},
    {"clarendonpress", "Oxford University Press"},
    {"oup", "Oxford University Press"},
    {"oxforduniversitypress", "Oxford University Press"},
    {"pearson", "Pearson"},
    {"pearsoneducation", "Pearson"},
    {"prenticehall", "Pearson"},
    {"princetonuniversitypress", "Princeton University Press"},
    {"siam", "Society for Industrial and Applied Mathematics"},
    {"societyindustrialappliedmathematics", "Society for Industrial and Applied Mathematics"},
    {"societyindustrialappliedmathematicssiam", "Society for Industrial and Applied Mathematics"},
    {"springer", "Springer"},
    {"springerberlinheidelberg", "Springer"},
    {"springerinternationalpublishing", "Springer"},
    {"springernature", "Springer"},
    {"springersciencebusinessmedia", "Springer"},
    {"springerverlag", "Springer"},
    {"taylorfrancis", "Taylor & Francis"},
    {"usenix", "USENIX"},
    {"usenixassociation", "USENIX"},
    {"worldscientific", "World Scientific"},
    {"worldscientificpubcopteltd", "World Scientific"},
    {"worldscientificpublishing", "World Scientific"},
}};

// Keys are exact texts. Ambiguous names are left out on purpose: a bare
// "Cambridge" may be in England or in Massachusetts.
constexpr std::array<Place, 216> kPlaces = {{
    // Completed with the country.
    {"Adelaide", "Adelaide, Australia"},
    {"Brisbane", "Brisbane, Australia"},
    {"Canberra", "Canberra, Australia"},
    {"Melbourne", "Melbourne, Australia"},
    {"Perth", "Perth, Australia"},
    {"Sydney", "Sydney, Australia"},
    {"Graz", "Graz, Austria"},
    {"Innsbruck", "Innsbruck, Austria"},
    {"Salzburg", "Salzburg, Austria"},
    {"Vienna", "Vienna, Austria"},
    {"Brussels", "Brussels, Belgium"},
    {"Ghent", "Ghent, Belgium"},
    {"Leuven", "Leuven, Belgium"},
    {"Campinas", "Campinas, Brazil"},
    {"Rio de Janeiro", "Rio de Janeiro, Brazil"},
    {"São Paulo", "São Paulo, Brazil"},
    {"Calgary", "Calgary, Canada"},
    {"Edmonton", "Edmonton, Canada"},
    {"Montreal", "Montreal, Canada"},
    {"Ottawa", "Ottawa, Canada"},
    {"Toronto", "Toronto, Canada"},
    {"Vancouver", "Vancouver, Canada"},
    {"Waterloo", "Waterloo, Canada"},
    {"Beijing", "Beijing, China"},
    {"Chengdu", "Chengdu, China"},
    {"Guangzhou", "Guangzhou, China"},
    {"Hangzhou", "Hangzhou, China"},
    {"Nanjing", "Nanjing, China"},
    {"Shanghai", "Shanghai, China"},
    {"Shenzhen", "Shenzhen, China"},
    {"Wuhan", "Wuhan, China"},
    {"Brno", "Brno, Czech Republic"},
    {"Prague", "Prague, Czech Republic"},
    {"Copenhagen", "Copenhagen, Denmark"},
    {"Helsinki", "Helsinki, Finland"},
    {"Bordeaux", "Bordeaux, France"},
    {"Grenoble", "Grenoble, France"},
    {"Lille", "Lille, France"},
    {"Lyon", "Lyon, France"},
    {"Marseille", "Marseille, France"},
    {"Nice", "Nice, France"},
    {"Paris", "Paris, France"},
    {"Strasbourg", "Strasbourg, France"},
    {"Toulouse", "Toulouse, France"},
    {"Aachen", "Aachen, Germany"},
    {"Berlin", "Berlin, Germany"},
    {"Bonn", "Bonn, Germany"},
    {"Cham", "Cham, Germany"},
    {"Cologne", "Cologne, Germany"},
    {"Darmstadt", "Darmstadt, Germany"},
    {"Dresden", "Dresden, Germany"},
    {"Düsseldorf", "Düsseldorf, Germany"},
    {"Frankfurt", "Frankfurt, Germany"},
    {"Göttingen", "Göttingen, Germany"},
    {"Hamburg", "Hamburg, Germany"},
    {"Hannover", "Hannover, Germany"},
    {"Heidelberg", "Heidelberg, Germany"},
    {"Karlsruhe", "Karlsruhe, Germany"},
    {"Leipzig", "Leipzig, Germany"},
    {"Munich", "Munich, Germany"},
    {"Stuttgart", "Stuttgart, Germany"},
    {"Wiesbaden", "Wiesbaden, Germany"},
    {"Athens", "Athens, Greece"},
    {"Budapest", "Budapest, Hungary"},
    {"Bangalore", "Bangalore, India"},
    {"Chennai", "Chennai, India"},
    {"Hyderabad", "Hyderabad, India"},
    {"Mumbai", "Mumbai, India"},
    {"New Delhi", "New Delhi, India"},
    {"Pune", "Pune, India"},
    {"Haifa", "Haifa, Israel"},
    {"Jerusalem", "Jerusalem, Israel"},
    {"Tel Aviv", "Tel Aviv, Israel"},
    {"Bologna", "Bologna, Italy"},
    {"Florence", "Florence, Italy"},
    {"Milan", "Milan, Italy"},
    {"Naples", "Naples, Italy"},
    {"Padova", "Padova, Italy"},
    {"Pisa", "Pisa, Italy"},
    {"Rome", "Rome, Italy"},
    {"Turin", "Turin, Italy"},
    {"Venice", "Venice, Italy"},
    {"Fukuoka", "Fukuoka, Japan"},
    {"Kobe", "Kobe, Japan"},
    {"Kyoto", "Kyoto, Japan"},
    {"Nagoya", "Nagoya, Japan"},
    {"Osaka", "Osaka, Japan"},
    {"Sapporo", "Sapporo, Japan"},
    {"Tokyo", "Tokyo, Japan"},
    {"Yokohama", "Yokohama, Japan"},
    {"Bergen", "Bergen, Norway"},
    {"Oslo", "Oslo, Norway"},
    {"Trondheim", "Trondheim, Norway"},
    {"Kraków", "Kraków, Poland"},
    {"Poznań", "Poznań, Poland"},
    {"Warsaw", "Warsaw, Poland"},
    {"Wrocław", "Wrocław, Poland"},
    {"Lisbon", "Lisbon, Portugal"},
    {"Porto", "Porto, Portugal"},
    {"Moscow", "Moscow, Russia"},
    {"Novosibirsk", "Novosibirsk, Russia"},
    {"Saint Petersburg", "Saint Petersburg, Russia"},
    {"Busan", "Busan, South Korea"},
    {"Daejeon", "Daejeon, South Korea"},
    {"Seoul", "Seoul, South Korea"},
    {"Barcelona", "Barcelona, Spain"},
    {"Bilbao", "Bilbao, Spain"},
    {"Madrid", "Madrid, Spain"},
    {"Seville", "Seville, Spain"},
    {"Valencia", "Valencia, Spain"},
    {"Zaragoza", "Zaragoza, Spain"},
    {"Gothenburg", "Gothenburg, Sweden"},
    {"Lund", "Lund, Sweden"},
    {"Stockholm", "Stockholm, Sweden"},
    {"Uppsala", "Uppsala, Sweden"},
    {"Basel", "Basel, Switzerland"},
    {"Bern", "Bern, Switzerland"},
    {"Geneva", "Geneva, Switzerland"},
    {"Lausanne", "Lausanne, Switzerland"},
    {"Zurich", "Zurich, Switzerland"},
    {"Amsterdam", "Amsterdam, The Netherlands"},
    {"Delft", "Delft, The Netherlands"},
    {"Dordrecht", "Dordrecht, The Netherlands"},
    {"Eindhoven", "Eindhoven, The Netherlands"},
    {"Leiden", "Leiden, The Netherlands"},
    {"Utrecht", "Utrecht, The Netherlands"},
    {"Birmingham", "Birmingham, UK"},
    {"Bristol", "Bristol, UK"},
    {"Edinburgh", "Edinburgh, UK"},
    {"Glasgow", "Glasgow, UK"},
    {"Leeds", "Leeds, UK"},
    {"London", "London, UK"},
    {"Manchester", "Manchester, UK"},
    {"Oxford", "Oxford, UK"},
    {"Reading", "Reading, UK"},
    {"Sheffield", "Sheffield, UK"},
    // Completed with the code of the United States state or district.
    {"Berkeley", "Berkeley, CA"},
    {"Los Angeles", "Los Angeles, CA"},
    {"Palo Alto", "Palo Alto, CA"},
    {"Pasadena", "Pasadena, CA"},
    {"San Diego", "San Diego, CA"},
    {"San Francisco", "San Francisco, CA"},
    {"Santa Barbara", "Santa Barbara, CA"},
    {"Boulder", "Boulder, CO"},
    {"Denver", "Denver, CO"},
    {"New Haven", "New Haven, CT"},
    {"Washington", "Washington, DC"},
    {"Boca Raton", "Boca Raton, FL"},
    {"Atlanta", "Atlanta, GA"},
    {"Honolulu", "Honolulu, HI"},
    {"Chicago", "Chicago, IL"},
    {"Evanston", "Evanston, IL"},
    {"Boston", "Boston, MA"},
    {"Wellesley", "Wellesley, MA"},
    {"Baltimore", "Baltimore, MD"},
    {"Goddard Space Flight Center", "Goddard Space Flight Center, MD"},
    {"Ann Arbor", "Ann Arbor, MI"},
    {"Minneapolis", "Minneapolis, MN"},
    {"Chapel Hill", "Chapel Hill, NC"},
    {"Durham", "Durham, NC"},
    {"Englewood Cliffs", "Englewood Cliffs, NJ"},
    {"Hoboken", "Hoboken, NJ"},
    {"Princeton", "Princeton, NJ"},
    {"Ithaca", "Ithaca, NY"},
    {"New York", "New York, NY"},
    {"Columbus", "Columbus, OH"},
    {"Portland", "Portland, OR"},
    {"Philadelphia", "Philadelphia, PA"},
    {"Pittsburgh", "Pittsburgh, PA"},
    {"Providence", "Providence, RI"},
    {"Nashville", "Nashville, TN"},
    {"Austin", "Austin, TX"},
    {"Dallas", "Dallas, TX"},
    {"Houston", "Houston, TX"},
    {"Seattle", "Seattle, WA"},
    {"Madison", "Madison, WI"},
    // Other spellings and short forms.
    {"Amst", "Amsterdam, The Netherlands"},
    {"Bengaluru", "Bangalore, India"},
    {"Bruxelles", "Brussels, Belgium"},
    {"CambMass", "Cambridge, MA"},
    {"Dusseldorf", "Düsseldorf, Germany"},
    {"EngCliffs", "Englewood Cliffs, NJ"},
    {"Firenze", "Florence, Italy"},
    {"Gent", "Ghent, Belgium"},
    {"Goteborg", "Gothenburg, Sweden"},
    {"Gottingen", "Göttingen, Germany"},
    {"Göteborg", "Gothenburg, Sweden"},
    {"Koln", "Cologne, Germany"},
    {"Krakow", "Kraków, Poland"},
    {"Köln", "Cologne, Germany"},
    {"København", "Copenhagen, Denmark"},
    {"LA", "Los Angeles, CA"},
    {"Lisboa", "Lisbon, Portugal"},
    {"Louvain", "Leuven, Belgium"},
    {"Milano", "Milan, Italy"},
    {"Montréal", "Montreal, Canada"},
    {"Munchen", "Munich, Germany"},
    {"München", "Munich, Germany"},
    {"NY", "New York, NY"},
    {"Napoli", "Naples, Italy"},
    {"Phil", "Philadelphia, PA"},
    {"Poznan", "Poznań, Poland"},
    {"Praha", "Prague, Czech Republic"},
    {"Prov", "Providence, RI"},
    {"Roma", "Rome, Italy"},
    {"Sao Paulo", "São Paulo, Brazil"},
    {"Sevilla", "Seville, Spain"},
    {"St. Petersburg", "Saint Petersburg, Russia"},
    {"Tokio", "Tokyo, Japan"},
    {"Torino", "Turin, Italy"},
    {"Venezia", "Venice, Italy"},
    {"Warszawa", "Warsaw, Poland"},
    {"WashDC", "Washington, DC"},
    {"Wien", "Vienna, Austria"},
    {"Wroclaw", "Wrocław, Poland"},
    {"Zürich", "Zurich, Switzerland"},
}};

using TextIndex = std::unordered_map<std::string_view, std::string_view>;

// Built on first use: a run that checks no publisher or place never pays for it.
const TextIndex& publisher_index() {
  // A function-local static is initialised only on the first call, and the language makes that
  // happen once even when first calls run concurrently; later calls return the same map.
  static const TextIndex index = [] {
    // The argument is an initial bucket count sized to the array, so inserting all 62 keys needs
    // no rehash under the default maximum load factor.
    TextIndex built(kPublisherKeys.size());
    // The views point into the constexpr array, which lives for the whole program, so the map's
    // keys and values stay valid. emplace keeps the first value if a key repeats.
    for (const PublisherKey& p : kPublisherKeys) built.emplace(p.key, p.name);
    return built;
  }();
  return index;
}

const TextIndex& place_index() {
  static const TextIndex index = [] {
    TextIndex built(kPlaces.size());
    // Keys are exact texts, with case and accents, so each spelling such as "Köln" and "Koln"
    // needs its own entry in kPlaces.
    for (const Place& p : kPlaces) built.emplace(p.name, p.value);
    return built;
  }();
  return index;
}

}  // namespace

// "JOURNAL OF APPLIED PHYSICS" reduces to "journalappliedphysics" (the stop word "of" drops out)
// before the key lookup.
std::optional<JournalName> lookup_journal(std::string_view text) {
  return lookup_journal_key(venue_key(text));
}

std::optional<JournalName> lookup_journal_key(std::string_view key) {
  // One letter names no journal: "J" is the key of abbreviations such as
  // "J. For." only because their other words are stop words.
  if (key.size() < 2) return std::nullopt;
  // The perfect hash yields one candidate slot and compares its key text, so a key outside the
  // table gives nothing rather than a wrong journal. The stored value is an index into the journal
  // records.
  const std::optional<std::uint16_t> index = find_key(table_data::kJournalKeys, key);
  if (!index) return std::nullopt;
  return journal_at(*index);
}

// The number of journal records, the exclusive upper bound for journal_at.
std::size_t journal_count() { return table_data::kJournals.count; }

// index must be below journal_count(). Name and abbreviation are stored back to back, so one view
// covers both and is split at full_length. With full_length 26 and abbreviation_length 12, the
// view is 38 bytes: the first 26 are the name and the last 12 the abbreviation.
JournalName journal_at(std::size_t index) {
  const table_data::JournalRecord& record = table_data::kJournals.records[index];
  // The size_t conversion makes the sum of the two 16-bit lengths a size_t.
  const std::string_view text(table_data::kJournals.text + record.offset,
                              std::size_t{record.full_length} + record.abbreviation_length);
  return {text.substr(0, record.full_length), text.substr(record.full_length)};
}

// A view of the constant array; it stays valid for the whole program.
std::span<const PublisherKey> publisher_keys() { return kPublisherKeys; }

// "Springer-Verlag" stays one word and reduces to "springerverlag", which maps to "Springer".
// "Association for Computing Machinery" drops "for" and meets "associationcomputingmachinery". An
// empty key, or any key not listed, gives nothing.
std::optional<std::string_view> lookup_publisher(std::string_view text) {
  const std::string key = venue_key(text);
  const TextIndex& index = publisher_index();
  const auto it = index.find(key);
  if (it == index.end()) return std::nullopt;
  return it->second;
}

// A view of the constant place array, valid for the whole program.
std::span<const Place> places() { return kPlaces; }

// There are three outcomes. Text that already holds a comma, or is exactly "Singapore", is
// NotApplicable and is never looked up. A listed text is Known with its completed value, for
// example "Boston" gives "Boston, MA". Everything else is Unknown, including names absent from the
// table such as "Cambridge" and any text differing only in case.
LocationLookup lookup_location(std::string_view text) {
  if (text.find(',') != std::string_view::npos || text == "Singapore") {
    return {LocationLookup::Kind::NotApplicable, {}};
  }
  const TextIndex& index = place_index();
  const auto it = index.find(text);
  if (it == index.end()) return {LocationLookup::Kind::Unknown, {}};
  return {LocationLookup::Kind::Known, it->second};
}

// A backslash goes before &, % or # unless an odd number of backslashes directly precedes it,
// which means the character is already escaped. "A & B" becomes "A \& B", "\&" stays as it is, and
// "\\&" (an escaped backslash, then &) becomes "\\\&". All other characters, backslashes included,
// pass through unchanged.
std::string escape_tex_specials(std::string_view text) {
  std::string out;
  // Leaves room for two inserted backslashes before the string has to grow.
  out.reserve(text.size() + 2);
  std::size_t backslashes = 0;  // consecutive backslashes just before the current character
  for (char c : text) {
    if ((c == '&' || c == '%' || c == '#') && backslashes % 2 == 0) out.push_back('\\');
    out.push_back(c);
    // Any other character resets the count, so only the run of backslashes directly before a
    // special character decides its parity.
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  return out;
}

}  // namespace citeforge
