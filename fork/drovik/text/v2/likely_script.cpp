/*
 * Derives an ISO 15924 script code from a BCP 47 language tag. The tag is cut into subtags, whose
 * case is normalised to that of the table keys; a script named in the tag is returned at once, and
 * otherwise the language-region pair is looked up before the language alone. Both lookups are
 * binary searches over constant tables, so nothing is built at run time and no state is shared
 * between calls. Whatever cannot be resolved ends as "Zzzz", so the result is never empty.
 */
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <cctype>
#include <string>
#include <string_view>

#include "fork/drovik/text/v2/face.hpp"

namespace drovik::text {
namespace {

// One row of either table. The key is a lower-case language such as "sr", or a language and an
// upper-case region joined by a hyphen such as "sr-ME". Both views point at string literals, so
// rows own nothing and stay valid for the whole run.
struct likelyScriptEntry {
    std::string_view key, script;
};

// CLDR's likely subtags: each language's most likely script, and the
// language-region pairs whose script differs from their language's. Sorted by
// key for the binary search.
constexpr likelyScriptEntry likelyScriptByLanguage[] = {
    {"aa", "Latn"}, {"ab", "Cyrl"}, {"ace", "Latn"}, {"ach", "Latn"}, {"ada", "Latn"}, {"ady", "Cyrl"},
    {"ae", "Avst"}, {"aeb", "Arab"}, {"af", "Latn"}, {"agq", "Latn"}, {"ak", "Latn"}, {"akk", "Xsux"},
    {"aln", "Latn"}, {"alt", "Cyrl"}, {"am", "Ethi"}, {"an", "Latn"}, {"ar", "Arab"}, {"arc", "Armi"},
    {"arn", "Latn"}, {"aro", "Latn"}, {"arq", "Arab"}, {"ars", "Arab"}, {"ary", "Arab"}, {"arz", "Arab"},
    {"as", "Beng"}, {"asa", "Latn"}, {"ase", "Sgnw"}, {"ast", "Latn"}, {"av", "Cyrl"}, {"awa", "Deva"},
    {"ay", "Latn"}, {"az", "Latn"}, {"ba", "Cyrl"}, {"bal", "Arab"}, {"ban", "Latn"}, {"bar", "Latn"},
    {"bas", "Latn"}, {"bax", "Bamu"}, {"bbc", "Latn"}, {"bbj", "Latn"}, {"be", "Cyrl"}, {"bej", "Arab"},
    {"bem", "Latn"}, {"bew", "Latn"}, {"bez", "Latn"}, {"bfd", "Latn"}, {"bfq", "Taml"}, {"bg", "Cyrl"},
    {"bgc", "Deva"}, {"bgn", "Arab"}, {"bho", "Deva"}, {"bi", "Latn"}, {"bik", "Latn"}, {"bin", "Latn"},
    {"bjn", "Latn"}, {"bkm", "Latn"}, {"bla", "Latn"}, {"bm", "Latn"}, {"bn", "Beng"}, {"bo", "Tibt"},
    {"bpy", "Beng"}, {"bqi", "Arab"}, {"br", "Latn"}, {"bra", "Deva"}, {"brh", "Arab"}, {"brx", "Deva"},
    {"bs", "Latn"}, {"bss", "Latn"}, {"bua", "Cyrl"}, {"bug", "Latn"}, {"bum", "Latn"}, {"byn", "Ethi"},
    {"byv", "Latn"}, {"ca", "Latn"}, {"cad", "Latn"}, {"cch", "Latn"}, {"ccp", "Cakm"}, {"ce", "Cyrl"},
    {"ceb", "Latn"}, {"cgg", "Latn"}, {"ch", "Latn"}, {"chk", "Latn"}, {"chm", "Cyrl"}, {"cho", "Latn"},
    {"chp", "Latn"}, {"chr", "Cher"}, {"ckb", "Arab"}, {"co", "Latn"}, {"cop", "Copt"}, {"cps", "Latn"},
    {"cr", "Cans"}, {"crh", "Cyrl"}, {"cs", "Latn"}, {"csb", "Latn"}, {"cu", "Cyrl"}, {"cv", "Cyrl"},
    {"cy", "Latn"}, {"da", "Latn"}, {"dak", "Latn"}, {"dar", "Cyrl"}, {"dav", "Latn"}, {"de", "Latn"},
    {"den", "Latn"}, {"dgr", "Latn"}, {"dje", "Latn"}, {"doi", "Deva"}, {"dsb", "Latn"}, {"dtp", "Latn"},
    {"dua", "Latn"}, {"dv", "Thaa"}, {"dyo", "Latn"}, {"dyu", "Latn"}, {"dz", "Tibt"}, {"dzg", "Latn"},
    {"ebu", "Latn"}, {"ee", "Latn"}, {"efi", "Latn"}, {"egl", "Latn"}, {"egy", "Egyp"}, {"eka", "Latn"},
    {"el", "Grek"}, {"en", "Latn"}, {"eo", "Latn"}, {"es", "Latn"}, {"esu", "Latn"}, {"et", "Latn"},
    {"eu", "Latn"}, {"ewo", "Latn"}, {"ext", "Latn"}, {"fa", "Arab"}, {"fan", "Latn"}, {"ff", "Latn"},
    {"fi", "Latn"}, {"fil", "Latn"}, {"fit", "Latn"}, {"fj", "Latn"}, {"fo", "Latn"}, {"fon", "Latn"},
    {"fr", "Latn"}, {"frc", "Latn"}, {"frp", "Latn"}, {"frr", "Latn"}, {"frs", "Latn"}, {"fur", "Latn"},
    {"fy", "Latn"}, {"ga", "Latn"}, {"gaa", "Latn"}, {"gag", "Latn"}, {"gan", "Hans"}, {"gay", "Latn"},
    {"gba", "Latn"}, {"gbz", "Arab"}, {"gd", "Latn"}, {"gez", "Ethi"}, {"gil", "Latn"}, {"gl", "Latn"},
    {"glk", "Arab"}, {"gn", "Latn"}, {"gom", "Deva"}, {"gon", "Telu"}, {"gor", "Latn"}, {"got", "Goth"},
    {"grb", "Latn"}, {"grc", "Cprt"}, {"gsw", "Latn"}, {"gu", "Gujr"}, {"guc", "Latn"}, {"gur", "Latn"},
    {"guz", "Latn"}, {"gv", "Latn"}, {"gwi", "Latn"}, {"ha", "Latn"}, {"hak", "Hans"}, {"haw", "Latn"},
    {"he", "Hebr"}, {"hi", "Deva"}, {"hif", "Latn"}, {"hil", "Latn"}, {"ho", "Latn"}, {"hr", "Latn"},
    {"hsb", "Latn"}, {"hsn", "Hans"}, {"ht", "Latn"}, {"hu", "Latn"}, {"hy", "Armn"}, {"hz", "Latn"},
    {"ia", "Latn"}, {"iba", "Latn"}, {"ibb", "Latn"}, {"id", "Latn"}, {"ig", "Latn"}, {"ii", "Yiii"},
    {"ik", "Latn"}, {"ilo", "Latn"}, {"in", "Latn"}, {"inh", "Cyrl"}, {"io", "Latn"}, {"is", "Latn"},
    {"it", "Latn"}, {"iu", "Cans"}, {"iw", "Hebr"}, {"izh", "Latn"}, {"ja", "Jpan"}, {"jam", "Latn"},
    {"jbo", "Latn"}, {"jgo", "Latn"}, {"ji", "Hebr"}, {"jmc", "Latn"}, {"jut", "Latn"}, {"jv", "Latn"},
    {"jw", "Latn"}, {"ka", "Geor"}, {"kaa", "Cyrl"}, {"kab", "Latn"}, {"kac", "Latn"}, {"kaj", "Latn"},
    {"kam", "Latn"}, {"kaw", "Kawi"}, {"kbd", "Cyrl"}, {"kcg", "Latn"}, {"kde", "Latn"}, {"kea", "Latn"},
    {"ken", "Latn"}, {"kfo", "Latn"}, {"kg", "Latn"}, {"kgp", "Latn"}, {"kha", "Latn"}, {"khq", "Latn"},
    {"khw", "Arab"}, {"ki", "Latn"}, {"kiu", "Latn"}, {"kj", "Latn"}, {"kk", "Cyrl"}, {"kkj", "Latn"},
    {"kl", "Latn"}, {"kln", "Latn"}, {"km", "Khmr"}, {"kmb", "Latn"}, {"kn", "Knda"}, {"ko", "Kore"},
    {"koi", "Cyrl"}, {"kok", "Deva"}, {"kos", "Latn"}, {"kpe", "Latn"}, {"kr", "Latn"}, {"krc", "Cyrl"},
    {"kri", "Latn"}, {"krj", "Latn"}, {"krl", "Latn"}, {"kru", "Deva"}, {"ks", "Arab"}, {"ksb", "Latn"},
    {"ksf", "Latn"}, {"ksh", "Latn"}, {"ku", "Latn"}, {"kum", "Cyrl"}, {"kv", "Cyrl"}, {"kw", "Latn"},
    {"ky", "Cyrl"}, {"la", "Latn"}, {"lad", "Hebr"}, {"lag", "Latn"}, {"lah", "Arab"}, {"lb", "Latn"},
    {"lez", "Cyrl"}, {"lg", "Latn"}, {"li", "Latn"}, {"lij", "Latn"}, {"lkt", "Latn"}, {"lmo", "Latn"},
    {"ln", "Latn"}, {"lo", "Laoo"}, {"lol", "Latn"}, {"loz", "Latn"}, {"lrc", "Arab"}, {"lt", "Latn"},
    {"ltg", "Latn"}, {"lu", "Latn"}, {"lua", "Latn"}, {"luo", "Latn"}, {"luy", "Latn"}, {"lv", "Latn"},
    {"lzh", "Hans"}, {"lzz", "Latn"}, {"mad", "Latn"}, {"maf", "Latn"}, {"mag", "Deva"}, {"mai", "Deva"},
    {"mak", "Latn"}, {"man", "Latn"}, {"mas", "Latn"}, {"mde", "Arab"}, {"mdf", "Cyrl"}, {"mdh", "Latn"},
    {"mdr", "Latn"}, {"men", "Latn"}, {"mer", "Latn"}, {"mfe", "Latn"}, {"mg", "Latn"}, {"mgh", "Latn"},
    {"mgo", "Latn"}, {"mh", "Latn"}, {"mi", "Latn"}, {"mic", "Latn"}, {"min", "Latn"}, {"mk", "Cyrl"},
    {"ml", "Mlym"}, {"mn", "Cyrl"}, {"mni", "Beng"}, {"mo", "Latn"}, {"moh", "Latn"}, {"mos", "Latn"},
    {"mr", "Deva"}, {"mrj", "Cyrl"}, {"ms", "Latn"}, {"mt", "Latn"}, {"mua", "Latn"}, {"mus", "Latn"},
    {"mwr", "Deva"}, {"mwv", "Latn"}, {"my", "Mymr"}, {"myv", "Cyrl"}, {"mzn", "Arab"}, {"na", "Latn"},
    {"nan", "Hans"}, {"nap", "Latn"}, {"naq", "Latn"}, {"nb", "Latn"}, {"nd", "Latn"}, {"nds", "Latn"},
    {"ne", "Deva"}, {"new", "Deva"}, {"ng", "Latn"}, {"niu", "Latn"}, {"njo", "Latn"}, {"nl", "Latn"},
    {"nmg", "Latn"}, {"nn", "Latn"}, {"nnh", "Latn"}, {"no", "Latn"}, {"non", "Runr"}, {"nqo", "Nkoo"},
    {"nr", "Latn"}, {"nso", "Latn"}, {"nus", "Latn"}, {"nv", "Latn"}, {"ny", "Latn"}, {"nym", "Latn"},
    {"nyn", "Latn"}, {"nzi", "Latn"}, {"oc", "Latn"}, {"oj", "Cans"}, {"om", "Latn"}, {"or", "Orya"},
    {"os", "Cyrl"}, {"osa", "Osge"}, {"ota", "Arab"}, {"pa", "Guru"}, {"pag", "Latn"}, {"pal", "Phli"},
    {"pam", "Latn"}, {"pap", "Latn"}, {"pau", "Latn"}, {"pcd", "Latn"}, {"pcm", "Latn"}, {"pdc", "Latn"},
    {"pdt", "Latn"}, {"peo", "Xpeo"}, {"pfl", "Latn"}, {"phn", "Phnx"}, {"pl", "Latn"}, {"pms", "Latn"},
    {"pnt", "Grek"}, {"pon", "Latn"}, {"prg", "Latn"}, {"ps", "Arab"}, {"pt", "Latn"}, {"qu", "Latn"},
    {"quc", "Latn"}, {"qug", "Latn"}, {"raj", "Deva"}, {"rgn", "Latn"}, {"rif", "Tfng"}, {"rm", "Latn"},
    {"rn", "Latn"}, {"ro", "Latn"}, {"rof", "Latn"}, {"rtm", "Latn"}, {"ru", "Cyrl"}, {"rue", "Cyrl"},
    {"rug", "Latn"}, {"rw", "Latn"}, {"rwk", "Latn"}, {"sa", "Deva"}, {"sah", "Cyrl"}, {"saq", "Latn"},
    {"sas", "Latn"}, {"sat", "Olck"}, {"saz", "Saur"}, {"sba", "Latn"}, {"sbp", "Latn"}, {"sc", "Latn"},
    {"scn", "Latn"}, {"sco", "Latn"}, {"sd", "Arab"}, {"sdc", "Latn"}, {"sdh", "Arab"}, {"se", "Latn"},
    {"seh", "Latn"}, {"sei", "Latn"}, {"ses", "Latn"}, {"sg", "Latn"}, {"sga", "Ogam"}, {"sgs", "Latn"},
    {"shi", "Tfng"}, {"shn", "Mymr"}, {"shu", "Arab"}, {"si", "Sinh"}, {"sid", "Latn"}, {"sk", "Latn"},
    {"sl", "Latn"}, {"sli", "Latn"}, {"sly", "Latn"}, {"sm", "Latn"}, {"sma", "Latn"}, {"smj", "Latn"},
    {"smn", "Latn"}, {"sms", "Latn"}, {"sn", "Latn"}, {"snk", "Latn"}, {"so", "Latn"}, {"sog", "Sogd"},
    {"sq", "Latn"}, {"sr", "Cyrl"}, {"srn", "Latn"}, {"srr", "Latn"}, {"ss", "Latn"}, {"ssy", "Latn"},
    {"st", "Latn"}, {"stq", "Latn"}, {"su", "Latn"}, {"suk", "Latn"}, {"sus", "Latn"}, {"sv", "Latn"},
    {"sw", "Latn"}, {"swb", "Arab"}, {"syr", "Syrc"}, {"szl", "Latn"}, {"ta", "Taml"}, {"tcy", "Knda"},
    {"te", "Telu"}, {"tem", "Latn"}, {"teo", "Latn"}, {"tet", "Latn"}, {"tg", "Cyrl"}, {"th", "Thai"},
    {"ti", "Ethi"}, {"tig", "Ethi"}, {"tiv", "Latn"}, {"tk", "Latn"}, {"tkl", "Latn"}, {"tkr", "Latn"},
    {"tl", "Latn"}, {"tly", "Latn"}, {"tmh", "Latn"}, {"tn", "Latn"}, {"to", "Latn"}, {"tog", "Latn"},
    {"tpi", "Latn"}, {"tr", "Latn"}, {"tru", "Latn"}, {"trv", "Latn"}, {"ts", "Latn"}, {"tsd", "Grek"},
    {"tt", "Cyrl"}, {"ttt", "Latn"}, {"tum", "Latn"}, {"tvl", "Latn"}, {"twq", "Latn"}, {"ty", "Latn"},
    {"tyv", "Cyrl"}, {"tzm", "Latn"}, {"udm", "Cyrl"}, {"ug", "Arab"}, {"uga", "Ugar"}, {"uk", "Cyrl"},
    {"umb", "Latn"}, {"ur", "Arab"}, {"uz", "Latn"}, {"vai", "Vaii"}, {"ve", "Latn"}, {"vec", "Latn"},
    {"vep", "Latn"}, {"vi", "Latn"}, {"vls", "Latn"}, {"vmf", "Latn"}, {"vo", "Latn"}, {"vot", "Latn"},
    {"vro", "Latn"}, {"vun", "Latn"}, {"wa", "Latn"}, {"wae", "Latn"}, {"wal", "Ethi"}, {"war", "Latn"},
    {"wbp", "Latn"}, {"wo", "Latn"}, {"wuu", "Hans"}, {"xh", "Latn"}, {"xmf", "Geor"}, {"xog", "Latn"},
    {"yao", "Latn"}, {"yap", "Latn"}, {"yav", "Latn"}, {"ybb", "Latn"}, {"yi", "Hebr"}, {"yo", "Latn"},
    {"yrl", "Latn"}, {"yue", "Hant"}, {"za", "Latn"}, {"zea", "Latn"}, {"zgh", "Tfng"}, {"zh", "Hans"},
    {"zu", "Latn"}, {"zza", "Latn"},
};

// Holds only exceptions and the "und" rows, so a miss here is normal and means that the language's
// own row decides. "sr-ME" gives Latn although "sr" alone gives Cyrl. A new row must go in byte
// order, where the hyphen sorts before letters, or the binary search may miss it and its
// neighbours.
constexpr likelyScriptEntry likelyScriptByRegion[] = {
    {"az-IQ", "Arab"}, {"az-IR", "Arab"}, {"az-RU", "Cyrl"}, {"ha-CM", "Arab"}, {"ha-SD", "Arab"},
    {"kk-AF", "Arab"}, {"kk-CN", "Arab"}, {"kk-IR", "Arab"}, {"kk-MN", "Arab"}, {"ku-LB", "Arab"},
    {"ky-CN", "Arab"}, {"ky-TR", "Latn"}, {"man-GN", "Nkoo"}, {"mn-CN", "Mong"}, {"ms-CC", "Arab"},
    {"pa-PK", "Arab"}, {"rif-NL", "Latn"}, {"sd-IN", "Deva"}, {"sr-ME", "Latn"}, {"sr-RO", "Latn"},
    {"sr-RU", "Latn"}, {"sr-TR", "Latn"}, {"tg-PK", "Arab"}, {"ug-KZ", "Cyrl"}, {"ug-MN", "Cyrl"},
    {"und-AE", "Arab"}, {"und-AF", "Arab"}, {"und-AM", "Armn"}, {"und-BD", "Beng"}, {"und-BG", "Cyrl"},
    {"und-BH", "Arab"}, {"und-BT", "Tibt"}, {"und-BY", "Cyrl"}, {"und-CN", "Hans"}, {"und-CY", "Grek"},
    {"und-DZ", "Arab"}, {"und-EG", "Arab"}, {"und-EH", "Arab"}, {"und-ER", "Ethi"}, {"und-ET", "Ethi"},
    {"und-GE", "Geor"}, {"und-GR", "Grek"}, {"und-HK", "Hant"}, {"und-IL", "Hebr"}, {"und-IN", "Deva"},
    {"und-IQ", "Arab"}, {"und-IR", "Arab"}, {"und-JO", "Arab"}, {"und-JP", "Jpan"}, {"und-KG", "Cyrl"},
    {"und-KH", "Khmr"}, {"und-KM", "Arab"}, {"und-KP", "Kore"}, {"und-KR", "Kore"}, {"und-KW", "Arab"},
    {"und-KZ", "Cyrl"}, {"und-LA", "Laoo"}, {"und-LB", "Arab"}, {"und-LK", "Sinh"}, {"und-LY", "Arab"},
    {"und-MA", "Arab"}, {"und-MK", "Cyrl"}, {"und-MM", "Mymr"}, {"und-MN", "Cyrl"}, {"und-MO", "Hant"},
    {"und-MR", "Arab"}, {"und-MV", "Thaa"}, {"und-NP", "Deva"}, {"und-OM", "Arab"}, {"und-PK", "Arab"},
    {"und-PS", "Arab"}, {"und-QA", "Arab"}, {"und-RS", "Cyrl"}, {"und-RU", "Cyrl"}, {"und-SA", "Arab"},
    {"und-SD", "Arab"}, {"und-SY", "Arab"}, {"und-TH", "Thai"}, {"und-TJ", "Cyrl"}, {"und-TN", "Arab"},
    {"und-TW", "Hant"}, {"und-UA", "Cyrl"}, {"und-YE", "Arab"}, {"uz-AF", "Arab"}, {"uz-CN", "Cyrl"},
    {"yue-CN", "Hans"}, {"zh-AU", "Hant"}, {"zh-BN", "Hant"}, {"zh-GB", "Hant"}, {"zh-GF", "Hant"},
    {"zh-HK", "Hant"}, {"zh-ID", "Hant"}, {"zh-MO", "Hant"}, {"zh-PA", "Hant"}, {"zh-PF", "Hant"},
    {"zh-PH", "Hant"}, {"zh-SR", "Hant"}, {"zh-TH", "Hant"}, {"zh-TW", "Hant"}, {"zh-US", "Hant"},
    {"zh-VN", "Hant"},
};

// Finds the script for an exact key, or returns an empty view when the table has no such row. N is
// deduced from the array, so the search range follows the table when rows are added. The
// comparison is case-sensitive: the caller has to bring the key into the table's case first.
template <size_t N>
std::string_view lookupLikelyScript(const likelyScriptEntry (&table)[N], std::string_view key) {
    const auto before = [](const likelyScriptEntry& e, std::string_view k) { return e.key < k; };
    // This is the first row whose key is not less than the wanted one, which need not be a match.
    // For "ux" it stops at "uz", so the next line has to compare the keys, and it has to rule out
    // the end of the table before it reads the row.
    const likelyScriptEntry* it = std::lower_bound(std::begin(table), std::end(table), key, before);
    return it != std::end(table) && it->key == key ? it->script : std::string_view{};
}

// True for an empty string too, so callers test the length as well.
bool allLetters(std::string_view s) {
    // The parameter is unsigned char because std::isalpha is undefined for negative values other
    // than EOF, which a plain char holding a non-ASCII byte can be.
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

}  // namespace

// Reads subtags from left to right in the order BCP 47 gives them: language, extended language,
// script, region. "zh_hant_tw" names its script and gives "Hant"; "zh-TW" names none and gives
// "Hant" through its pair; "zh" gives "Hans"; "en-US" has no pair and gives "Latn" through "en".
std::string likelyScript(std::string_view tag) {
    std::string_view rest = tag;
    std::string language, script, region;
    for (int i = 0; !rest.empty(); i++) {
        // The underscore is accepted beside the hyphen, so locale names such as "az_IR" work as
        // well; the lookup key below is always built with a hyphen.
        const size_t cut = rest.find_first_of("-_");
        std::string part(rest.substr(0, cut));
        // Without a further separator the rest must become empty here: npos + 1 wraps to 0, and
        // the last subtag would be read again. A trailing separator also leaves an empty rest, so
        // "en-" reads like "en".
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
        // Tags are case-insensitive while table keys are not. Everything is lowered first; the
        // script and region branches then raise the letters they need.
        for (char& c : part) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (i == 0) {
            // The first subtag is the language whatever its form. "Latn" on its own is therefore
            // looked up as the language "latn", which has no row, and ends as "Zzzz".
            language = part;
        } else if (part.size() == 4 && allLetters(part) && script.empty() && region.empty()) {
            // Four letters are a script only before a region. In "zh-CN-Hant" the last subtag
            // comes too late and ends the loop, so the answer is "Hans" from the language's row.
            script = part;
            script[0] = char(std::toupper(static_cast<unsigned char>(script[0])));
        } else if (part.size() == 2 && allLetters(part) && region.empty()) {
            // Only two-letter regions are taken, the form the pair table uses. The digits in
            // "es-419" match no branch and end the loop, and "es" alone then gives "Latn".
            region = part;
            for (char& c : region) c = char(std::toupper(static_cast<unsigned char>(c)));
        } else if (part.size() == 3 && allLetters(part) && script.empty() && region.empty()) {
            // Skipped, not looked up: "zh-yue-HK" goes on to its region and is resolved as
            // "zh-HK", never as "yue".
            continue;  // an extended language subtag
        } else {
            // An empty subtag ends up here too, so "en--US" stops before its region. Stopping at
            // the first unknown subtag keeps later ones, such as two-letter keys inside an
            // extension, from being taken for a region.
            break;  // variants and extensions say nothing of the script
        }
    }
    // A named script wins over both tables and is not checked against them: any four letters in
    // that place come back with only their case changed.
    if (!script.empty()) return script;
    // Reached for an empty tag, and for one that begins with a separator, such as "-US", where the
    // first subtag is empty.
    if (language.empty()) return "Zzzz";
    if (!region.empty()) {
        // The pair goes first because its row overrides the language's. For "und" it is the only
        // source of an answer: "und-JP" gives "Jpan", while "und-US" has no row and ends as
        // "Zzzz".
        const std::string pair = language + "-" + region;
        if (auto s = lookupLikelyScript(likelyScriptByRegion, pair); !s.empty()) return std::string(s);
    }
    // An undetermined language has no script of its own.
    if (language == "und") return "Zzzz";
    // Older language codes are not rewritten to their newer forms but have rows of their own, as
    // "iw" beside "he", both "Hebr". The view is copied into the returned string.
    if (auto s = lookupLikelyScript(likelyScriptByLanguage, language); !s.empty()) return std::string(s);
    // ISO 15924's code for an uncoded script, here the answer for a language without a row.
    return "Zzzz";
}

}  // namespace drovik::text
